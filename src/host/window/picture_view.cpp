/*
 * Shows one QImage inside a scroll area, either fitted to the viewport or at a chosen zoom, and
 * turns wheel, key and mouse input into zooming, scrolling and panning. The inner Canvas only
 * paints; PictureView holds the image, zoom and fitting flag, and Canvas reads them back on every
 * paint. layoutCanvas is the one place that switches between the fitted layout, where the canvas
 * stretches to the viewport, and the zoomed one, where the canvas takes the scaled picture's size
 * so scroll bars can appear. It runs after every change of image size, zoom or fitting, and
 * zoomChanged follows whenever the shown zoom may have moved.
 */
#include "host/window/picture_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace wex::host {

// The picture at the view's zoom. It takes no mouse events, so that they
// reach the scroll area, which pans and zooms.
class PictureView::Canvas : public QWidget {
  public:
    // The canvas starts without a parent; setWidget in the PictureView constructor reparents it
    // into the scroll area.
    explicit Canvas(PictureView& view) : QWidget(nullptr), view_(view) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        // The exposed rect is cleared first, which also paints the margins around a picture
        // smaller than the canvas and lets the canvas be marked opaque.
        p.fillRect(event->rect(), QColor(0x2b, 0x2b, 0x30));
        const QImage& image = view_.image();
        if (image.isNull()) {
            p.setPen(QColor(160, 160, 170));
            p.drawText(rect(), Qt::AlignCenter, "nothing here yet");
            return;
        }
        const double zoom = view_.zoom();
        const QSizeF shown = QSizeF(image.size()) * zoom;
        // The picture is centred in the canvas: when fitted the canvas is the viewport's size, so
        // the margins fall on the long sides; when zoomed the canvas is the scaled size rounded
        // up, so the origin is within half a pixel of zero.
        const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
        // Only the exposed part is scaled: at high zooms the whole would be huge.
        const QRectF target = QRectF(event->rect()).intersected(QRectF(origin, shown));
        if (target.isEmpty()) return;
        // Maps the target back into picture pixels: at zoom 2 with the origin at (10, 0), a target
        // 20 wide starting at x = 30 reads picture x 10, 10 pixels wide.
        const QRectF source((target.left() - origin.x()) / zoom, (target.top() - origin.y()) / zoom,
                            target.width() / zoom, target.height() / zoom);
        // Enlarged pixels stay sharp squares, as a paint program shows them.
        p.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 1);
        p.drawImage(target, image, source);
    }

  private:
    PictureView& view_;
};

PictureView::PictureView(QWidget* parent) : QScrollArea(parent), canvas_(new Canvas(*this)) {
    setWidget(canvas_);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The view starts fitted, so this lays the canvas out resizable with no scroll bars.
    layoutCanvas();
}

void PictureView::setImage(const QImage& image) {
    // Only a change of size needs a new layout; an image of the same size is just repainted.
    const bool resized = image.size() != image_.size();
    image_ = image;
    if (resized) {
        layoutCanvas();
        emit zoomChanged();  // a fitted zoom follows the picture's size
    }
    canvas_->update();
}

double PictureView::fitZoom() const {
    // The fit zoom is the smaller of the two ratios, so the whole picture shows: 1600×900 in an
    // 800×600 area gives min(0.5, 0.667) = 0.5. A null image reports 1.
    if (image_.isNull()) return 1.0;
    const QSize area = maximumViewportSize();
    return std::min(static_cast<double>(area.width()) / image_.width(),
                    static_cast<double>(area.height()) / image_.height());
}

double PictureView::zoom() const {
    return fitting_ ? fitZoom() : zoom_;
}

QString PictureView::zoomText() const {
    // Rounded to a whole percent: a fit of 0.733 reads "Fit (73 %)".
    const QString percent = QString::number(std::round(zoom() * 100)) + " %";
    return fitting_ ? "Fit (" + percent + ")" : percent;
}

void PictureView::layoutCanvas() {
    // Fitted or empty, the canvas follows the viewport's size and nothing can overflow, so scroll
    // bars stay off.
    if (fitting_ || image_.isNull()) {
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidgetResizable(false);
        // Rounded up so the last, partly covered row and column fit: a 3-pixel-wide picture at
        // 1.25 is 3.75, so the canvas is 4 wide.
        const QSize shown(static_cast<int>(std::ceil(image_.width() * zoom_)),
                          static_cast<int>(std::ceil(image_.height() * zoom_)));
        canvas_->resize(shown);
    }
    canvas_->update();
}

void PictureView::fit() {
    fitting_ = true;
    layoutCanvas();
    emit zoomChanged();
}

void PictureView::setZoom(double zoom, QPointF anchor) {
    // With no image there is nothing to anchor to, and the zoom and fitting flag stay as they
    // were.
    if (image_.isNull()) return;
    // While fitting, this is the fit zoom rather than zoom_, matching what was on screen.
    const double before = this->zoom();
    const double after = std::clamp(zoom, kMinZoom, kMaxZoom);
    // The picture point under the anchor, in picture pixels, before zooming.
    const QPointF onCanvas = anchor + QPointF(canvas_->pos()) * -1.0;
    const QPointF shownBefore = QPointF(image_.width(), image_.height()) * before;
    const QPointF originBefore((canvas_->width() - shownBefore.x()) / 2,
                               (canvas_->height() - shownBefore.y()) / 2);
    const QPointF point = (onCanvas - originBefore) / before;

    fitting_ = false;
    zoom_ = after;
    layoutCanvas();
    // Once laid out, scroll so that the same point lands under the anchor.
    const QPointF shownAfter = QPointF(image_.width(), image_.height()) * after;
    // Example: a 400-wide picture at zoom 1 scrolled 200 across, anchor x = 100, is picture x 300;
    // at zoom 2 the canvas is 800 wide with origin 0, so the bar goes to 600 − 100 = 500 and
    // picture x 300 stays under x = 100.
    const QPointF originAfter(std::max(0.0, (canvas_->width() - shownAfter.x()) / 2),
                              std::max(0.0, (canvas_->height() - shownAfter.y()) / 2));
    const QPointF wanted = originAfter + point * after - anchor;
    // Scroll bars clamp to their range, so near an edge the point can end up off the anchor.
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(wanted.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(wanted.y())));
    emit zoomChanged();
}

void PictureView::setZoom(double zoom) {
    setZoom(zoom, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void PictureView::zoomIn() {
    // Each step multiplies or divides by 1.25: from 100 %, zoom in gives 125 % and zoom out 80 %.
    setZoom(zoom() * kZoomStep);
}

void PictureView::zoomOut() {
    setZoom(zoom() / kZoomStep);
}

void PictureView::wheelEvent(QWheelEvent* event) {
    // Only Shift alone with a purely vertical wheel scrolls sideways; a touchpad's own horizontal
    // motion falls through to default scrolling.
    if (event->modifiers() == Qt::ShiftModifier && event->angleDelta().x() == 0) {
        // Sideways, as paint programs scroll with Shift held.
        QScrollBar* bar = horizontalScrollBar();
        // With 3 lines per notch, one notch of 120 moves 3 single steps; a positive delta (wheel
        // up) moves left.
        const int lines = QApplication::wheelScrollLines() * event->angleDelta().y() / 120;
        bar->setValue(bar->value() - lines * bar->singleStep());
        event->accept();
        return;
    }
    // Any combination holding Ctrl zooms, Ctrl+Shift included, since the branch above needs Shift
    // alone.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // A notch is 120; touchpads send smaller steps that add up to the same.
    const double notches = event->angleDelta().y() / 120.0;
    // Fractional powers let partial steps add up: two deltas of 60 give 1.25^0.5 twice, the same
    // 1.25 as one notch.
    if (notches != 0) setZoom(zoom() * std::pow(kZoomStep, notches), event->position());
    event->accept();
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    // The canvas ignores mouse events, so presses anywhere over the picture arrive here in
    // viewport coordinates.
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && spaceHeld_)) {
        panning_ = true;
        panFrom_ = event->position().toPoint();
        updatePanCursor();
        event->accept();
        return;
    }
    QScrollArea::mousePressEvent(event);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    if (!panning_) {
        QScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // panFrom_ moves on each event so deltas don't accumulate; dragging 5 pixels right lowers the
    // bar by 5 and the picture follows the pointer.
    const QPoint moved = at - panFrom_;
    panFrom_ = at;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
    event->accept();
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    // buttons() no longer holds the released button, so panning ends only when neither middle nor
    // left is still down.
    if (panning_ && !(event->buttons() & (Qt::MiddleButton | Qt::LeftButton))) {
        panning_ = false;
        updatePanCursor();
        event->accept();
        return;
    }
    QScrollArea::mouseReleaseEvent(event);
}

bool PictureView::spaceKey(QKeyEvent* event, bool held) {
    if (event->key() != Qt::Key_Space) return false;
    // Auto-repeats of a held space bar leave spaceHeld_ alone but are still accepted, so the
    // scroll area never acts on them.
    if (!event->isAutoRepeat()) {
        spaceHeld_ = held;
        updatePanCursor();
    }
    event->accept();
    return true;
}

void PictureView::keyPressEvent(QKeyEvent* event) {
    if (!spaceKey(event, true)) QScrollArea::keyPressEvent(event);
}

void PictureView::keyReleaseEvent(QKeyEvent* event) {
    if (!spaceKey(event, false)) QScrollArea::keyReleaseEvent(event);
}

void PictureView::focusOutEvent(QFocusEvent* event) {
    // The release of a space held while focus left would never arrive.
    spaceHeld_ = false;
    updatePanCursor();
    QScrollArea::focusOutEvent(event);
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The fit zoom depends on the viewport's size, so every resize while fitted changes the shown
    // zoom.
    if (fitting_) emit zoomChanged();
}

void PictureView::updatePanCursor() {
    // A closed hand while dragging, an open hand while the space bar arms panning, the default
    // cursor otherwise.
    if (panning_)
        viewport()->setCursor(Qt::ClosedHandCursor);
    else if (spaceHeld_)
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

}  // namespace wex::host
