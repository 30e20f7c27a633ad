/*
 * Carries out the host object's calls as blocking method calls to the host's service on a D-Bus
 * connection. connect checks that the bus can be reached and that the service name is owned, or
 * can be started by the bus, before it builds an object that also watches for the name leaving the
 * bus. Every generated method goes through call: it reuses the message kept for that method, packs
 * the arguments through the wire traits and waits with a limit chosen by the method. It then
 * either turns an error reply into an exception through fail or checks and unpacks the single
 * result.
 */
#include "automation/dbus_host_object.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <climits>

#include "automation/bus_names.h"
#include "automation/wire.h"

namespace wex {
namespace {

// These three open a dialog on the host and wait for a person, so they get dialogMs. Every other
// method gets plainMs, and the names must match exactly, case included.
bool waitsForUser(const char* method) {
    const QLatin1String m(method);
    return m == QLatin1String("Wex_MessageBox") || m == QLatin1String("Wex_RequestFile_save") ||
           m == QLatin1String("Wex_DirectoryBrowse");
}

// QtDBus reads -1 as its own default of 25 s; INT_MAX is the bus's "no limit".
int busTimeout(int ms) {
    // With the default CallTimeouts, a plain call waits 20000 ms and a dialog call's -1 becomes
    // INT_MAX.
    return ms < 0 ? INT_MAX : ms;
}

}  // namespace

HostClosed::HostClosed(const QString& method)
    : HostError(method, QStringLiteral("Wexfield has closed")) {}

HostNotRunning::HostNotRunning(const QString& reason)
    : std::runtime_error(("Wexfield is not running: " + reason).toStdString()) {}

std::unique_ptr<DBusHostObject> DBusHostObject::connect(const QDBusConnection& bus,
                                                        CallTimeouts timeouts) {
    // The checks run in order, so each HostNotRunning reason names the first step that failed.
    if (!bus.isConnected())
        throw HostNotRunning("no session bus (" + bus.lastError().message() + ")");
    QDBusConnectionInterface* daemon = bus.interface();
    const auto owned = daemon->isServiceRegistered(bus::kHostService);
    // An invalid reply means the bus daemon itself did not answer, which is told apart from a name
    // that nobody owns.
    if (!owned.isValid())
        throw HostNotRunning("the session bus did not answer (" + owned.error().message() + ")");
    if (!owned.value()) {
        // An installed host can be started by the bus, as creating the host
        // object starts the host application on its home platform.
        const auto activatable = daemon->activatableServiceNames();
        // An unanswered query and a name missing from the list both end here with the same
        // message.
        if (!activatable.isValid() || !activatable.value().contains(bus::kHostService))
            throw HostNotRunning(
                QString("nobody owns %1 on the session bus").arg(bus::kHostService));
        // Only a failed start throws; after a start that succeeds, the object is built without
        // checking again that the name is now owned.
        const auto started = daemon->startService(bus::kHostService);
        if (!started.isValid())
            throw HostNotRunning("the bus could not start the host (" + started.error().message() +
                                 ")");
    }
    // The constructor is private, so std::make_unique cannot reach it and new is used here.
    return std::unique_ptr<DBusHostObject>(new DBusHostObject(bus, timeouts));
}

DBusHostObject::DBusHostObject(const QDBusConnection& bus, CallTimeouts timeouts)
    : bus_(bus),
      timeouts_(timeouts),
      watcher_(std::make_unique<QDBusServiceWatcher>(
          bus::kHostService, bus_, QDBusServiceWatcher::WatchForUnregistration)) {}

DBusHostObject::~DBusHostObject() = default;

void DBusHostObject::onHostClosed(std::function<void()> handler) {
    // Using the watcher as the context ties each connection to the watcher's life. Each call adds
    // one more handler rather than replacing the last.
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, watcher_.get(),
                     [handler = std::move(handler)] { handler(); });
}

bool DBusHostObject::hostIsGone() const {
    const auto owned = bus_.interface()->isServiceRegistered(bus::kHostService);
    // A daemon that does not answer counts as the host being gone, as does a name with no owner.
    return !owned.isValid() || !owned.value();
}

void DBusHostObject::fail(const char* method, const QDBusMessage& error) const {
    // These are the bus's own answers for a peer it cannot reach; whether
    // the host is still there tells a hang from an end.
    static const QStringList unreachable = {
        QDBusError::errorString(QDBusError::NoReply),
        QDBusError::errorString(QDBusError::ServiceUnknown),
        QDBusError::errorString(QDBusError::Disconnected),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner")};
    // Any error outside the list is the host's own refusal and keeps its message. For example,
    // NoReply while the name is still owned becomes the "did not answer in time" HostError, while
    // ServiceUnknown after the host ended becomes HostClosed.
    if (!unreachable.contains(error.errorName())) throw HostError(method, error.errorMessage());
    if (hostIsGone()) throw HostClosed(method);
    throw HostError(method, QStringLiteral("Wexfield did not answer %1 in time; it may be busy "
                                           "or no longer responding")
                                .arg(QLatin1String(method)));
}

QDBusMessage& DBusHostObject::messageFor(const char* method) {
    // The key views the characters of the name passed in, so those characters must outlive the
    // map. The generated methods pass string literals made by #name. The message is built only on
    // the first insertion.
    const auto [it, fresh] = messages_.try_emplace(method);
    if (fresh)
        it->second = QDBusMessage::createMethodCall(bus::kHostService, bus::kHostPath,
                                                    bus::kHostInterface, method);
    return it->second;
}

template <typename R, typename... A>
R DBusHostObject::call(const char* method, const A&... args) {
    QDBusMessage& msg = messageFor(method);
    try {
        // A value the wire cannot carry throws WireError here, before anything is sent, and it
        // reaches the caller as HostError naming the method.
        msg.setArguments({WireOf<A>::put(args)...});
    } catch (const WireError& e) {
        throw HostError(method, QString::fromStdString(e.what()));
    }
    // QDBus::Block waits without running the event loop, so onHostClosed handlers cannot run until
    // the call returns.
    const QDBusMessage reply =
        bus_.call(msg, QDBus::Block,
                  busTimeout(waitsForUser(method) ? timeouts_.dialogMs : timeouts_.plainMs));
    // The kept message must not hold an array's descriptor, and so its memory,
    // past the call.
    msg.setArguments({});
    // fail never returns, so past this line the reply is a normal answer.
    if (reply.type() == QDBusMessage::ErrorMessage) fail(method, reply);
    // A void method ignores whatever values the reply carries.
    if constexpr (std::is_void_v<R>) {
        return;
    } else {
        // The reply must hold exactly one value whose signature is R's; an extra value or a
        // different type is reported with both signatures.
        if (reply.signature() != Wire<R>::signature() || reply.arguments().size() != 1)
            throw HostError(method, QString("the host answered with \"%1\" where \"%2\" was due")
                                        .arg(reply.signature(), Wire<R>::signature()));
        try {
            // Wire<R>::get is given the whole reply along with its one value.
            return Wire<R>::get(reply.arguments().first(), reply);
        } catch (const WireError& e) {
            throw HostError(method, QString::fromStdString(e.what()));
        }
    }
}

// For X(void, Wex_SetBrushSteps, (int32_t steps), (steps)) this defines void
// DBusHostObject::Wex_SetBrushSteps(int32_t steps) { return call<void>("Wex_SetBrushSteps",
// steps); }.
#define WEX_DEFINE_CALL(R, name, params, args)      \
    R DBusHostObject::name params {                 \
        return call<R> args_with_name(#name, args); \
    }
#define args_with_name(name, args) (name WEX_EXPAND_ARGS args)
// __VA_OPT__ drops the comma for an empty argument list, so () yields call<R>("Wex_BufferWidth")
// with no trailing comma.
#define WEX_EXPAND_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
// One definition per entry of the list, matching the overrides declared in the header.
WEX_HOST_METHODS(WEX_DEFINE_CALL)
#undef WEX_DEFINE_CALL
#undef args_with_name
#undef WEX_EXPAND_ARGS

}  // namespace wex
