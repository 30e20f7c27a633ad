#include "frame/host_binding.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

#include "automation/dbus_host_object.h"

namespace wex {
namespace {

// A message box needs someone to close it; on the offscreen platform nobody can.
bool canAskUser() {
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

std::unique_ptr<HostObject> createHostObject() {
    try {
        return DBusHostObject::connect();
    } catch (const HostNotRunning& e) {
        std::fprintf(stderr, "%s\n", e.what());
        if (canAskUser()) QMessageBox::critical(nullptr, "Wexfield", QString::fromUtf8(e.what()));
        return nullptr;
    }
}

}  // namespace wex
