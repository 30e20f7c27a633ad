/*
 * Draws each editor icon as a 16 x 16 picture made fresh on every call. drawn() gives a
 * transparent anti-aliased ARGB image and runs one drawing routine on it. Outlines go through
 * stroke() and solid shapes through fill(), so each mark has a dark rim under light ink. The three
 * key icons share key(): a diamond in the marker colour at the upper left, with a small mark
 * stroked at the lower right.
 */
#include "apps/Cadenza_pb/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace wex::icons {
namespace {

constexpr int kSize = 16;
// Light ink with a dark rim reads on light and dark button faces alike.
const QColor kInk(236, 236, 242);
const QColor kRim(40, 40, 48, 220);
const QColor kKey(255, 170, 68);  // the timeline's marker colour

// Strokes a path in ink over a wider stroke of the rim.
void stroke(QPainter& p, const QPainterPath& path, double width) {
    // The rim is 2 pixels wider than the ink, so one pixel of it shows on each side; it must be
    // stroked first or it would cover the ink.
    p.strokePath(path, QPen(kRim, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.strokePath(path, QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Fills a shape in `fill` with a one-pixel rim.
void fill(QPainter& p, const QPainterPath& path, const QColor& colour) {
    // The fill covers the inner half of the 2-pixel rim stroke, which leaves a one-pixel rim
    // outside the shape.
    p.strokePath(path, QPen(kRim, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, colour);
}

QPainterPath segment(QPointF from, QPointF to) {
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

QImage drawn(const std::function<void(QPainter&)>& draw) {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

// The base is a vertical edge at baseX from 3.5 to 12.5, and the tip sits at (tipX, 8). With tip
// 12.5 and base 4.5 it points right; with tip 3.5 and base 11.5 it points left.
void triangle(QPainter& p, double tipX, double baseX) {
    QPainterPath path;
    path.moveTo(baseX, 3.5);
    path.lineTo(tipX, 8);
    path.lineTo(baseX, 12.5);
    path.closeSubpath();
    fill(p, path, kInk);
}

// The handle is stroked before the lens so that the ring lies over its joint. The sign has no rim:
// the minus is always drawn, and a vertical bar is added only for plus.
void magnifier(QPainter& p, bool plus) {
    QPainterPath lens;
    lens.addEllipse(QRectF(2, 2, 9, 9));
    stroke(p, segment({10, 10}, {14, 14}), 2.5);
    stroke(p, lens, 1.5);
    QPainterPath sign = segment({4.5, 6.5}, {8.5, 6.5});
    if (plus) sign.addPath(segment({6.5, 4.5}, {6.5, 8.5}));
    p.strokePath(sign, QPen(kInk, 1.3));
}

// A key as the timeline shows it, with a mark in the lower right corner.
void key(QPainter& p, const QPainterPath& mark) {
    // The diamond fits (1.5, 1.5) to (10.5, 10.5) around (6, 6), which leaves the lower right
    // corner free for the mark.
    QPainterPath diamond;
    diamond.moveTo(6, 1.5);
    diamond.lineTo(10.5, 6);
    diamond.lineTo(6, 10.5);
    diamond.lineTo(1.5, 6);
    diamond.closeSubpath();
    fill(p, diamond, kKey);
    stroke(p, mark, 1.6);
}

}  // namespace

QImage play() {
    return drawn([](QPainter& p) { triangle(p, 12.5, 4.5); });
}

QImage playBackwards() {
    return drawn([](QPainter& p) { triangle(p, 3.5, 11.5); });
}

QImage zoomIn() {
    return drawn([](QPainter& p) { magnifier(p, true); });
}

QImage zoomOut() {
    return drawn([](QPainter& p) { magnifier(p, false); });
}

QImage createKey() {
    return drawn([](QPainter& p) {
        // A plus centred on (12, 12), 5 pixels across.
        QPainterPath plus = segment({12, 9.5}, {12, 14.5});
        plus.addPath(segment({9.5, 12}, {14.5, 12}));
        key(p, plus);
    });
}

QImage deleteKey() {
    return drawn([](QPainter& p) { key(p, segment({9.5, 12}, {14.5, 12})); });
}

QImage clearKeys() {
    return drawn([](QPainter& p) {
        // Two diagonals from (10, 10) to (14, 14) form a cross.
        QPainterPath cross = segment({10, 10}, {14, 14});
        cross.addPath(segment({14, 10}, {10, 14}));
        key(p, cross);
    });
}

QImage spline() {
    return drawn([](QPainter& p) {
        // An S-shaped rise from the lower left to the upper right, with dots in the key colour on
        // both ends.
        QPainterPath curve;
        curve.moveTo(1.5, 13);
        curve.cubicTo(6, 13, 6, 3, 14.5, 3);
        stroke(p, curve, 1.5);
        QPainterPath ends;
        ends.addEllipse(QPointF(2, 13), 1.8, 1.8);
        ends.addEllipse(QPointF(14, 3), 1.8, 1.8);
        fill(p, ends, kKey);
    });
}

}  // namespace wex::icons
