/*
 * Publishes a hosted window on the bus and in a process-wide path table, and relays the host's bus
 * calls to the window; both entries go when the export object is destroyed.
 */
#include "frame/hand_over.h"

#include <QHash>
#include <QPointer>

namespace wex {
namespace {

QHash<QString, HostedWindow*>& localWindows() {
    // A function-local static, so the table exists on first use; adding the same path again
    // replaces the entry.
    static QHash<QString, HostedWindow*> windows;
    return windows;
}

}  // namespace

void WindowExport::Show(int x, int y, int width, int height) {
    window_.showOverOwner(QRect(x, y, width, height));
}
void WindowExport::PrefsCallback() {
    window_.prefsCallback();
}
void WindowExport::Draw_Pattern() {
    window_.drawPattern();
}
void WindowExport::Unload() {
    window_.unloadWindow();
}

void LocalWindows::add(const QString& path, HostedWindow* window) {
    localWindows().insert(path, window);
}
void LocalWindows::remove(const QString& path) {
    localWindows().remove(path);
}
HostedWindow* LocalWindows::find(const QString& path) {
    return localWindows().value(path);
}

FormRef exportWindow(HostedWindow& window, const QString& name, QObject* owner,
                     QDBusConnection bus) {
    const QString path = "/Forms/" + name;
    auto* exported = new WindowExport(window, owner);  // owned by `owner`
    LocalWindows::add(path, &window);
    // The path and bus are captured by value because the lambda runs after the export is gone; it
    // unregisters only while the bus is still connected.
    QObject::connect(exported, &QObject::destroyed, [path, bus]() mutable {
        LocalWindows::remove(path);
        if (bus.isConnected()) bus.unregisterObject(path);
    });
    QString service;
    if (bus.isConnected() &&
        bus.registerObject(path, exported, QDBusConnection::ExportScriptableSlots))
        service = bus.baseService();
    return FormRef{service, path};
}

void handOver(HostObject& host, HostedWindow& window, const QString& name, QObject* owner) {
    host.Wex_SendFormObject(exportWindow(window, name, owner), 0);
}

}  // namespace wex
