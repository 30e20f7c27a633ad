/*
 * Maps MousePointer values to display names and Qt cursors, draws the eyedropper used for Custom,
 * and packs Qt's button and modifier flags into the small integer masks that mouse events report.
 */
#include "forms/mouse.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace wex {

QString mousePointerName(MousePointer pointer) {
    switch (pointer) {
        case MousePointer::Default:
            return QStringLiteral("Default");
        case MousePointer::Arrow:
            return QStringLiteral("Arrow");
        case MousePointer::Hourglass:
            return QStringLiteral("Hourglass");
        case MousePointer::ArrowHourglass:
            return QStringLiteral("ArrowHourglass");
        case MousePointer::SizeAll:
            return QStringLiteral("SizeAll");
        case MousePointer::Custom:
            return QStringLiteral("Custom");
    }
    // Reached only for a value outside the enum; the name is then empty.
    return {};
}

QCursor pickerCursor() {
    constexpr int kSize = 32;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn upright with the tip at the bottom, then turned so the tip points
    // down-left to the hot spot.
    painter.translate(2.5, 29.5);
    painter.rotate(45);
    QPainterPath glass;
    glass.moveTo(0, 0);
    glass.lineTo(-2.5, -5);
    glass.lineTo(-2.5, -19);
    glass.lineTo(2.5, -19);
    glass.lineTo(2.5, -5);
    glass.closeSubpath();
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::white);
    painter.drawPath(glass);
    painter.setBrush(Qt::black);
    // The black bulb at the far end and the collar where it meets the glass.
    painter.drawRoundedRect(QRectF(-4.5, -29, 9, 10), 3, 3);
    painter.drawRect(QRectF(-6, -20, 12, 2.5));
    painter.end();
    // The hot spot (2, 29) is the pixel holding the tip, which was drawn at (2.5, 29.5).
    return QCursor(pixmap, 2, 29);
}

QCursor cursorFor(MousePointer pointer, const QCursor& custom) {
    switch (pointer) {
        case MousePointer::Default:
        case MousePointer::Arrow:
            return QCursor(Qt::ArrowCursor);
        case MousePointer::Hourglass:
            return QCursor(Qt::WaitCursor);
        case MousePointer::ArrowHourglass:
            return QCursor(Qt::BusyCursor);
        case MousePointer::SizeAll:
            return QCursor(Qt::SizeAllCursor);
        case MousePointer::Custom:
            return custom;
    }
    // A value outside the enum falls back to the arrow.
    return QCursor(Qt::ArrowCursor);
}

// For example, left and middle held gives 1 | 4 = 5; other buttons add nothing.
int buttonMask(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

// For example, Ctrl+Alt gives 2 | 4 = 6; other modifiers add nothing.
int shiftMask(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

}  // namespace wex
