/*
 * Connects a program to its host and words the host's departure: a HostNotRunning failure from
 * connecting is reported and becomes a null result, and hostClosedText puts the program's name
 * into the closing text.
 */
#include "frame/host_binding.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace wex {
namespace {

// A message box needs someone to close it; on the offscreen platform nobody can.
bool canAskUser() {
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

std::unique_ptr<DBusHostObject> createHostObject() {
    try {
        // Only HostNotRunning is caught; any other exception from connect reaches the caller.
        return DBusHostObject::connect();
    } catch (const HostNotRunning& e) {
        std::fprintf(stderr, "%s\n", e.what());
        if (canAskUser()) QMessageBox::critical(nullptr, "Wexfield", QString::fromUtf8(e.what()));
        return nullptr;
    }
}

QString hostClosedText(const QString& program) {
    return QStringLiteral(
               "Wexfield has closed, so %1 cannot go on and closes too. Start it again "
               "from Wexfield.")
        .arg(program);
}

}  // namespace wex
