// Mouse pointers and the way mouse events report buttons.
#pragma once

#include <QCursor>
#include <QString>
#include <Qt>

namespace wex {

enum class MousePointer {
    Default,  // whatever the window system shows there
    Arrow,
    Hourglass,       // busy, input refused
    ArrowHourglass,  // busy in the background, input still taken
    SizeAll,         // four-way arrow
    Custom,          // the control's own icon; the colour picker unless one is set
};

QString mousePointerName(MousePointer pointer);

// An eyedropper whose hot spot is the tip, for picking colours off a picture.
QCursor pickerCursor();

QCursor cursorFor(MousePointer pointer, const QCursor& custom);

// Mouse events report buttons as a mask (1 left, 2 right, 4 middle) and the
// modifier keys as another (1 Shift, 2 Ctrl, 4 Alt).
int buttonMask(Qt::MouseButtons buttons);
int shiftMask(Qt::KeyboardModifiers modifiers);

}  // namespace wex
