/*
 * Implements a horizontal slider whose thumb position maps linearly onto the range between Min and
 * Max, in whichever order they are given. Program calls go through setValue and commit, which
 * clamp, store and raise Change. Dragging goes through dragTo, which raises Scroll on each move
 * and leaves a single Change for the release. The requested value is kept apart from the stored
 * one, so widening the range later can restore it.
 */
#include "forms/hprop.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "forms/colour.h"
#include "pixels/rounding.h"

namespace wex {

namespace {

constexpr int kThumbWidth = 9;

}  // namespace

HProp::HProp(QWidget* parent) : BevelledWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    Relayout();
}

void HProp::setValue(int value) {
    // With a range of 0..100, setValue(150) stores 100; a later setMax(200) re-clamps the kept 150
    // and stores 150.
    requested_ = value;
    commit(clamped(value));
}

void HProp::setMin(int min) {
    if (min == min_) return;
    min_ = min;
    emit minChanged(min);
    commit(clamped(requested_));
    update();
}

void HProp::setMax(int max) {
    if (max == max_) return;
    max_ = max;
    emit maxChanged(max);
    commit(clamped(requested_));
    update();
}

void HProp::setForeColor(int32_t colour) {
    // Only the low 24 bits count, so colours that differ only in the top byte are the same and
    // raise nothing.
    colour &= 0xFFFFFF;
    if (colour == foreColor_) return;
    foreColor_ = colour;
    update();
    emit foreColorChanged(colour);
}

void HProp::Relayout() {
    // The track runs between the thumb's centre positions: for a width of 109, from 4.5 to 104.5
    // (trackWidth_ 100).
    trackLeft_ = kThumbWidth / 2.0;
    trackWidth_ = std::max(0, width() - kThumbWidth);
    update();
}

int HProp::low() const {
    // low and high let Min exceed Max without breaking the clamping.
    return std::min(min_, max_);
}
int HProp::high() const {
    return std::max(min_, max_);
}
int HProp::clamped(int value) const {
    return std::clamp(value, low(), high());
}

bool HProp::store(int value) {
    if (value == value_) return false;
    value_ = value;
    update();
    emit valueChanged(value);
    return true;
}

void HProp::commit(int value) {
    if (store(value)) emit Change();
}

double HProp::thumbCentre() const {
    const double span = static_cast<double>(high()) - low();
    // An empty range (Min equal to Max) puts the thumb at the track's left end.
    const double fraction = span > 0 ? (static_cast<double>(value_) - low()) / span : 0.0;
    return trackLeft_ + fraction * trackWidth_;
}

int HProp::valueAt(double x) const {
    const double span = static_cast<double>(high()) - low();
    const double fraction =
        trackWidth_ > 0 ? std::clamp((x - trackLeft_) / trackWidth_, 0.0, 1.0) : 0.0;
    // With track 4.5 to 104.5 and range 0..10, x = 54.5 gives fraction 0.5 and value 5; points
    // outside the track clamp to the ends.
    return clamped(roundEven(low() + fraction * span));
}

QRect HProp::thumbRect() const {
    const int left = roundEven(thumbCentre() - kThumbWidth / 2.0);
    return {left, 1, kThumbWidth, std::max(0, height() - 2)};
}

void HProp::stepBy(int64_t delta) {
    // The sum is taken in 64 bits so that a step near INT_MAX cannot overflow before the clamp.
    setValue(static_cast<int>(std::clamp<int64_t>(value_ + delta, low(), high())));
}

void HProp::dragTo(double x) {
    const int value = valueAt(x - grabOffset_);
    // A drag also becomes the requested value, so a later range change starts from where the user
    // left the thumb.
    requested_ = value;
    if (store(value)) emit Scroll();
}

void HProp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFace(painter, rect(), backColor(), gradient(), true);
    const QRect thumb = thumbRect();
    QColor bar = colourFromBgr(foreColor_);
    bar.setAlpha(90);
    // A translucent fill from the left edge up to the thumb's centre shows how far along the value
    // is.
    painter.fillRect(QRect(QPoint(2, 3), QPoint(thumb.center().x(), height() - 4)), bar);
    paintBevel(painter, rect(), shadow(), highlight());
    paintFace(painter, thumb, foreColor_, gradient(), false);
    paintBevel(painter, thumb, highlight(), shadow());
    if (hasFocus()) {
        painter.setPen(QPen(captionColourOn(foreColor_), 1, Qt::DotLine));
        painter.drawLine(thumb.center().x(), thumb.top() + 3, thumb.center().x(),
                         thumb.bottom() - 3);
    }
    if (!isEnabled()) painter.fillRect(rect(), QColor(128, 128, 128, 90));
}

void HProp::resizeEvent(QResizeEvent*) {
    Relayout();
}

// A press on the thumb keeps the grip where it was taken; a press elsewhere
// brings the thumb under the pointer.
void HProp::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    valueAtPress_ = value_;
    const double x = event->position().x();
    grabOffset_ = thumbRect().contains(event->position().toPoint()) ? x - thumbCentre() : 0.0;
    dragTo(x);
}

void HProp::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) dragTo(event->position().x());
}

void HProp::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    // One Change for the whole drag, and only if it ended on a value other than the one at the
    // press.
    if (value_ != valueAtPress_) emit Change();
}

void HProp::keyPressEvent(QKeyEvent* event) {
    // A page is a tenth of the range, at least 1: 10 for 0..100 and 1 for 0..5.
    const int64_t page = std::max<int64_t>(1, (int64_t{high()} - low()) / 10);
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            stepBy(-1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            stepBy(1);
            break;
        case Qt::Key_PageDown:
            stepBy(-page);
            break;
        case Qt::Key_PageUp:
            stepBy(page);
            break;
        case Qt::Key_Home:
            setValue(low());
            break;
        case Qt::Key_End:
            setValue(high());
            break;
        default:
            BevelledWidget::keyPressEvent(event);
    }
}

void HProp::wheelEvent(QWheelEvent* event) {
    // One step per 120 units of wheel angle; a smaller delta from a fine-grained wheel truncates
    // to 0 and is dropped.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) stepBy(steps);
    // Accepted even when no step is taken, so the wheel event does not reach the parent.
    event->accept();
}

}  // namespace wex
