/*
 * Paints and drives flat Qt widgets with a bevelled look. Free functions draw a vertical gradient
 * face and a one-pixel bevel edge, and pick a readable caption colour, all from integer colours
 * converted by colourFromBgr. BevelledWidget holds those colours and the gradient. BevelledButton
 * adds mouse, key, hover and focus handling that ends in click(). Setters act only on a new value:
 * they request a repaint and emit the matching signal.
 */
#include "forms/bevelled.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "forms/colour.h"
#include "pixels/rounding.h"

namespace wex {

namespace {

QColor scaled(int32_t bgr, float factor) {
    const QColor c = colourFromBgr(bgr);
    return QColor(roundClampByte(c.red() * factor), roundClampByte(c.green() * factor),
                  roundClampByte(c.blue() * factor));
}

}  // namespace

void paintFace(QPainter& painter, const QRect& rect, int32_t backColor, float gradient,
               bool sunken) {
    // With gradient 1.2 on a grey of 100, the top is 120 and the bottom 80; gradient 1 gives a
    // flat face, and sunken swaps the two ends.
    QColor top = scaled(backColor, gradient);
    QColor bottom = scaled(backColor, 2.0f - gradient);
    if (sunken) std::swap(top, bottom);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.fillRect(rect, fill);
}

void paintBevel(QPainter& painter, const QRect& rect, int32_t light, int32_t dark) {
    const QColor lightColour = colourFromBgr(light);
    const QColor darkColour = colourFromBgr(dark);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), lightColour);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), lightColour);
    // The dark edges are drawn last, so the top-right and bottom-left corner pixels come out dark.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), darkColour);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), darkColour);
}

QColor captionColourOn(int32_t backColor) {
    const QColor c = colourFromBgr(backColor);
    // The weights are 0.299, 0.587 and 0.114 in thousandths; pure blue gives 28 and gets a light
    // caption, while white gives 255 and a dark one.
    const int luma = (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
    return luma < 128 ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x10, 0x10, 0x10);
}

BevelledWidget::BevelledWidget(QWidget* parent) : QWidget(parent) {
    // Declares that paint events cover the whole widget, so Qt does not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BevelledWidget::setBackColor(int32_t colour) {
    // Only the low 24 bits are kept, so values that differ only above them count as equal and emit
    // nothing.
    colour &= 0xFFFFFF;
    if (colour == backColor_) return;
    backColor_ = colour;
    update();
    emit backColorChanged(colour);
}

void BevelledWidget::setHighlight(int32_t colour) {
    colour &= 0xFFFFFF;
    if (colour == highlight_) return;
    highlight_ = colour;
    update();
    emit highlightChanged(colour);
}

void BevelledWidget::setShadow(int32_t colour) {
    colour &= 0xFFFFFF;
    if (colour == shadow_) return;
    shadow_ = colour;
    update();
    emit shadowChanged(colour);
}

void BevelledWidget::setGradient(float gradient) {
    // NaN or infinity falls back to 1, the flat face.
    if (!std::isfinite(gradient)) gradient = 1.0f;
    if (gradient == gradient_) return;
    gradient_ = gradient;
    update();
    emit gradientChanged(gradient);
}

void BevelledWidget::Refresh() {
    // repaint paints at once, whereas update only schedules a paint.
    repaint();
}

BevelledButton::BevelledButton(QWidget* parent) : BevelledWidget(parent) {
    // StrongFocus lets the click keys reach keyPressEvent; WA_Hover has Qt repaint when the mouse
    // enters or leaves.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void BevelledButton::setToggle(bool toggle) {
    if (toggle == toggle_) return;
    toggle_ = toggle;
    // No repaint is requested here, only the signal.
    emit toggleChanged(toggle);
}

void BevelledButton::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
    emit valueChanged();
}

void BevelledButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    underMouse_ = true;
    update();
}

void BevelledButton::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    // Tracked only during a left-button press, so the pressed look follows the mouse out of the
    // widget and back in.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside == underMouse_) return;
    underMouse_ = inside;
    update();
}

void BevelledButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    update();
    // A press released outside the widget is dropped without a click.
    if (rect().contains(event->position().toPoint())) click();
}

namespace {
bool isClickKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Space || event.key() == Qt::Key_Return ||
           event.key() == Qt::Key_Enter;
}
}  // namespace

// A key clicks when it is let go, and only if it went down here: a key held
// down repeats, and when a click opens a window (or closes one) the focus
// moves under the held key, whose repeats would click the next window's
// button, then the first one's again, for as long as it is held. X servers
// send a repeat as a release and a press with the same time, which Qt does
// not always mark as repeated (not under every window manager), so the
// times tell as well.
void BevelledButton::keyPressEvent(QKeyEvent* event) {
    if (!isClickKey(*event)) {
        BevelledWidget::keyPressEvent(event);
        return;
    }
    const bool repeated =
        event->isAutoRepeat() || (event->timestamp() != 0 && event->key() == lastRelease_.key &&
                                  event->timestamp() == lastRelease_.time);
    if (!repeated) keyDown_ = event->key();
}

void BevelledButton::keyReleaseEvent(QKeyEvent* event) {
    if (!isClickKey(*event)) {
        BevelledWidget::keyReleaseEvent(event);
        return;
    }
    // Recorded before any early return, so the next press can be compared with this release.
    lastRelease_ = {event->key(), event->timestamp()};
    if (event->isAutoRepeat() || event->key() != keyDown_) return;
    keyDown_ = 0;
    click();
}

void BevelledButton::focusOutEvent(QFocusEvent* event) {
    // A key that went down here and is released after focus leaves must not click later.
    keyDown_ = 0;
    BevelledWidget::focusOutEvent(event);
}

void BevelledButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    BevelledWidget::enterEvent(event);
}

void BevelledButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    BevelledWidget::leaveEvent(event);
}

void BevelledButton::click() {
    // The toggle flips first, so a Click handler reads the new on state.
    if (toggle_) setOn(!on_);
    emit Click();
}

}  // namespace wex
