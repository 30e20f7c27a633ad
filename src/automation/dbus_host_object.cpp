#include "automation/dbus_host_object.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "automation/bus_names.h"
#include "automation/wire.h"

namespace wex {
namespace {

// Dialog calls wait for a person; everything else answers promptly.
constexpr int kDialogTimeoutMs = 24 * 60 * 60 * 1000;
constexpr int kCallTimeoutMs = 120 * 1000;

bool waitsForUser(const char* method) {
    const QLatin1String m(method);
    return m == QLatin1String("Wex_MessageBox") || m == QLatin1String("Wex_RequestFile_save") ||
           m == QLatin1String("Wex_DirectoryBrowse");
}

}  // namespace

HostNotRunning::HostNotRunning(const QString& reason)
    : std::runtime_error(("Wexfield is not running: " + reason).toStdString()) {}

std::unique_ptr<DBusHostObject> DBusHostObject::connect(const QDBusConnection& bus) {
    if (!bus.isConnected())
        throw HostNotRunning("no session bus (" + bus.lastError().message() + ")");
    QDBusConnectionInterface* daemon = bus.interface();
    const auto owned = daemon->isServiceRegistered(bus::kHostService);
    if (!owned.isValid())
        throw HostNotRunning("the session bus did not answer (" + owned.error().message() + ")");
    if (!owned.value()) {
        // An installed host can be started by the bus, as creating the host
        // object starts the host application on its home platform.
        const auto activatable = daemon->activatableServiceNames();
        if (!activatable.isValid() || !activatable.value().contains(bus::kHostService))
            throw HostNotRunning(
                QString("nobody owns %1 on the session bus").arg(bus::kHostService));
        const auto started = daemon->startService(bus::kHostService);
        if (!started.isValid())
            throw HostNotRunning("the bus could not start the host (" + started.error().message() +
                                 ")");
    }
    return std::unique_ptr<DBusHostObject>(new DBusHostObject(bus));
}

template <typename R, typename... A>
R DBusHostObject::call(const char* method, const A&... args) {
    QDBusMessage msg = QDBusMessage::createMethodCall(bus::kHostService, bus::kHostPath,
                                                      bus::kHostInterface, method);
    try {
        msg.setArguments({WireOf<A>::put(args)...});
    } catch (const WireError& e) {
        throw HostError(method, QString::fromStdString(e.what()));
    }
    const QDBusMessage reply =
        bus_.call(msg, QDBus::Block, waitsForUser(method) ? kDialogTimeoutMs : kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) throw HostError(method, reply.errorMessage());
    if constexpr (std::is_void_v<R>) {
        return;
    } else {
        if (reply.signature() != Wire<R>::signature() || reply.arguments().size() != 1)
            throw HostError(method, QString("the host answered with \"%1\" where \"%2\" was due")
                                        .arg(reply.signature(), Wire<R>::signature()));
        try {
            return Wire<R>::get(reply.arguments().first(), reply);
        } catch (const WireError& e) {
            throw HostError(method, QString::fromStdString(e.what()));
        }
    }
}

#define WEX_DEFINE_CALL(R, name, params, args)      \
    R DBusHostObject::name params {                 \
        return call<R> args_with_name(#name, args); \
    }
#define args_with_name(name, args) (name WEX_EXPAND_ARGS args)
#define WEX_EXPAND_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
WEX_HOST_METHODS(WEX_DEFINE_CALL)
#undef WEX_DEFINE_CALL
#undef args_with_name
#undef WEX_EXPAND_ARGS

}  // namespace wex
