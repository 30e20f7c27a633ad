// A mouse event delivered straight to a widget, as a window test sends it.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace wex::testing {

inline void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace wex::testing
