#include "forms/canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "forms/colour.h"
#include "pixels/rounding.h"

namespace wex {

namespace {

// Coordinates are limited to this distance from the origin before rounding,
// which keeps the 64-bit arithmetic of the rasterisers far from overflow and
// is still far outside any surface.
constexpr double kFarAway = 1 << 28;

bool toPixel(double v, int64_t& pixel) {
    if (!std::isfinite(v)) return false;
    pixel = roundEven(std::clamp(v, -kFarAway, kFarAway));
    return true;
}

// The pixel corners of a box given by any two opposite corners.
struct PixelBox {
    int64_t left, top, right, bottom;
};

std::optional<PixelBox> toPixelBox(double x1, double y1, double x2, double y2) {
    PixelBox box;
    if (!toPixel(x1, box.left) || !toPixel(y1, box.top) || !toPixel(x2, box.right) ||
        !toPixel(y2, box.bottom))
        return std::nullopt;
    if (box.left > box.right) std::swap(box.left, box.right);
    if (box.top > box.bottom) std::swap(box.top, box.bottom);
    return box;
}

// Nearest whole number of a / n for n > 0, halves rounded up.
int64_t roundedQuotient(int64_t a, int64_t n) {
    const int64_t twice = 2 * a + n;
    const int64_t d = 2 * n;
    return twice >= 0 ? twice / d : -((-twice + d - 1) / d);
}

}  // namespace

Canvas::Canvas(QWidget* parent)
    : QWidget(parent), backColor_(bgrFromColour(palette().color(QPalette::Window))) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void Canvas::setBackColor(int32_t colour) {
    colour &= 0xFFFFFF;
    if (colour == backColor_) return;
    backColor_ = colour;
    clear();
    emit backColorChanged(colour);
}

void Canvas::setForeColor(int32_t colour) {
    colour &= 0xFFFFFF;
    if (colour == foreColor_) return;
    foreColor_ = colour;
    emit foreColorChanged(colour);
}

void Canvas::setPicture(const QImage& picture) {
    picture_ = picture;
    clear();
}

void Canvas::clear() {
    syncImageSize();
    image_.fill(rgbFromBgr(backColor_));
    if (!picture_.isNull() && !image_.isNull()) {
        QPainter painter(&image_);
        painter.drawImage(0, 0, picture_);
    }
    changed();
}

void Canvas::setPixel(double x, double y, int32_t colour) {
    int64_t px, py;
    if (!toPixel(x, px) || !toPixel(y, py)) return;
    syncImageSize();
    plot(px, py, rgbFromBgr(colour), drawMode_ == DrawMode::Xor);
    changed();
}

void Canvas::line(double x1, double y1, double x2, double y2, int32_t colour) {
    int64_t ax, ay, bx, by;
    if (!toPixel(x1, ax) || !toPixel(y1, ay) || !toPixel(x2, bx) || !toPixel(y2, by)) return;
    syncImageSize();
    rasterLine(ax, ay, bx, by, rgbFromBgr(colour));
    changed();
}

void Canvas::box(double x1, double y1, double x2, double y2, int32_t colour) {
    const std::optional<PixelBox> corners = toPixelBox(x1, y1, x2, y2);
    if (!corners) return;
    const auto [left, top, right, bottom] = *corners;
    syncImageSize();
    // Four edges that share no pixel, so XOR leaves no corner drawn twice.
    const QRgb rgb = rgbFromBgr(colour);
    rasterLine(left, top, right, top, rgb);
    if (bottom > top) rasterLine(left, bottom, right, bottom, rgb);
    if (bottom - top >= 2) {
        rasterLine(left, top + 1, left, bottom - 1, rgb);
        if (right > left) rasterLine(right, top + 1, right, bottom - 1, rgb);
    }
    changed();
}

void Canvas::filledBox(double x1, double y1, double x2, double y2, int32_t colour) {
    const std::optional<PixelBox> corners = toPixelBox(x1, y1, x2, y2);
    if (!corners) return;
    syncImageSize();
    const int64_t left = std::max<int64_t>(corners->left, 0);
    const int64_t top = std::max<int64_t>(corners->top, 0);
    const int64_t right = std::min<int64_t>(corners->right, image_.width() - 1);
    const int64_t bottom = std::min<int64_t>(corners->bottom, image_.height() - 1);
    const QRgb rgb = rgbFromBgr(colour);
    const bool xorPen = drawMode_ == DrawMode::Xor;
    for (int64_t y = top; y <= bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(y)));
        for (int64_t x = left; x <= right; ++x)
            row[x] = xorPen ? row[x] ^ (rgb & 0xFFFFFF) : rgb;
    }
    changed();
}

void Canvas::circle(double centreX, double centreY, double radius, int32_t colour) {
    int64_t cx, cy, r;
    if (!toPixel(centreX, cx) || !toPixel(centreY, cy) || !(radius >= 0) || !toPixel(radius, r))
        return;
    syncImageSize();
    // One octant (a <= b) mirrored eight ways. Only offsets a that put a
    // column cx +- a or a row cy +- a on the surface can give a visible pixel,
    // so a huge circle costs no more than the surface is wide and high.
    std::vector<std::pair<int64_t, int64_t>> pixels;
    const auto visit = [&](int64_t first, int64_t last) {
        for (int64_t a = std::max<int64_t>(first, 0); a <= std::min(last, r); ++a) {
            const int64_t b = roundEven(std::sqrt(static_cast<double>(r * r - a * a)));
            if (a > b) continue;
            for (const auto& [dx, dy] : {std::pair{a, b}, std::pair{b, a}})
                for (int64_t sx : {-1, 1})
                    for (int64_t sy : {-1, 1})
                        pixels.emplace_back(cx + sx * dx, cy + sy * dy);
        }
    };
    for (const auto& [centre, extent] : {std::pair<int64_t, int64_t>{cx, image_.width()},
                                         std::pair<int64_t, int64_t>{cy, image_.height()}}) {
        visit(centre - extent + 1, centre);
        visit(-centre, extent - 1 - centre);
    }
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    const QRgb rgb = rgbFromBgr(colour);
    for (const auto& [x, y] : pixels)
        plot(x, y, rgb, drawMode_ == DrawMode::Xor);
    changed();
}

void Canvas::paintPicture(const QImage& picture, double x, double y) {
    int64_t px, py;
    if (picture.isNull() || !toPixel(x, px) || !toPixel(y, py)) return;
    syncImageSize();
    if (image_.isNull()) return;
    QPainter painter(&image_);
    painter.drawImage(static_cast<int>(px), static_cast<int>(py), picture);
    painter.end();
    changed();
}

int32_t Canvas::point(double x, double y) const {
    int64_t px, py;
    if (!toPixel(x, px) || !toPixel(y, py)) return -1;
    if (px < 0 || py < 0 || px >= width() || py >= height()) return -1;
    // Not drawn on since the last resize: the background shows there.
    if (px >= image_.width() || py >= image_.height()) return backColor_;
    return bgrFromRgb(image_.pixel(static_cast<int>(px), static_cast<int>(py)));
}

QImage& Canvas::image() {
    syncImageSize();
    return image_;
}

void Canvas::imageChanged() {
    changed();
}

void Canvas::Refresh() {
    repaint();
}

void Canvas::setMousePointer(MousePointer pointer) {
    mousePointer_ = pointer;
    if (pointer == MousePointer::Default)
        unsetCursor();
    else
        setCursor(cursorFor(pointer, customCursor()));
}

void Canvas::setMouseIcon(const QCursor& icon) {
    mouseIcon_ = icon;
    if (mousePointer_ == MousePointer::Custom) setCursor(icon);
}

QCursor Canvas::customCursor() const {
    return mouseIcon_ ? *mouseIcon_ : pickerCursor();
}

void Canvas::paintEvent(QPaintEvent*) {
    syncImageSize();
    painting_ = true;
    emit Paint();
    painting_ = false;
    repaintPending_ = false;
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(buttonMask(event->button()), shiftMask(event->modifiers()),
                   event->position().x(), event->position().y());
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove(buttonMask(event->buttons()), shiftMask(event->modifiers()),
                   event->position().x(), event->position().y());
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseUp(buttonMask(event->button()), shiftMask(event->modifiers()), event->position().x(),
                 event->position().y());
}

// The image follows the widget's size, keeping what was drawn where it still
// fits; new parts show the background colour.
void Canvas::syncImageSize() {
    const QSize size = this->size();
    if (image_.size() == size) return;
    if (size.isEmpty()) {
        image_ = QImage();
        return;
    }
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(rgbFromBgr(backColor_));
    if (!image_.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, image_);
    }
    image_ = std::move(resized);
}

// Drawing inside a Paint handler shows in the repaint under way.
void Canvas::changed() {
    if (painting_ || repaintPending_) return;
    repaintPending_ = isVisible();
    update();
}

void Canvas::plot(int64_t x, int64_t y, QRgb rgb, bool xorPen) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    QRgb& pixel = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(y)))[x];
    pixel = xorPen ? pixel ^ (rgb & 0xFFFFFF) : rgb;
}

// Steps one pixel at a time along the longer axis and rounds the other. Only
// the steps that land on the surface are walked, so a line's cost is bounded
// by the surface and its pixels do not depend on how much of it is clipped.
void Canvas::rasterLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, QRgb rgb) {
    const int64_t dx = x2 - x1;
    const int64_t dy = y2 - y1;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const int64_t steps = alongX ? std::llabs(dx) : std::llabs(dy);
    const int64_t major0 = alongX ? x1 : y1;
    const int64_t minor0 = alongX ? y1 : x1;
    const int64_t minorDelta = alongX ? dy : dx;
    const int64_t direction = (alongX ? dx : dy) >= 0 ? 1 : -1;
    const int64_t extent = alongX ? image_.width() : image_.height();
    const int64_t first = std::max<int64_t>(0, direction > 0 ? -major0 : major0 - (extent - 1));
    const int64_t last = std::min<int64_t>(steps, direction > 0 ? extent - 1 - major0 : major0);
    const bool dotted = drawStyle_ == DrawStyle::Dotted;
    const bool xorPen = drawMode_ == DrawMode::Xor;
    for (int64_t i = first; i <= last; ++i) {
        if (dotted && i % 2 != 0) continue;
        const int64_t major = major0 + direction * i;
        const int64_t minor = steps == 0 ? minor0 : minor0 + roundedQuotient(i * minorDelta, steps);
        if (alongX)
            plot(major, minor, rgb, xorPen);
        else
            plot(minor, major, rgb, xorPen);
    }
}

}  // namespace wex
