/*
 * Connects incoming D-Bus method calls to the host model with the identity of the program that
 * made them. PeerDispatcher wraps each method call in a HostModel::CallerScope named after the
 * calling program. It resolves that name once per bus name through the daemon's process ID, caches
 * it, and watches the bus name so the model hears when the caller leaves. FailureReportingHost
 * forwards each host method to an inner HostObject and reports to the model any call that throws.
 */
#include "host/server/peer_calls.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>

#include "host/server/program_launcher.h"

namespace wex::host {

// Defines one forwarding override per entry of WEX_HOST_METHODS: inner_'s result comes back
// unchanged, and an exception of any type is rethrown after model_.callFailed().
#define WEX_FORWARD(R, name, params, args) \
    R FailureReportingHost::name params {  \
        try {                              \
            return inner_.name args;       \
        } catch (...) {                    \
            model_.callFailed();           \
            throw;                         \
        }                                  \
    }
WEX_HOST_METHODS(WEX_FORWARD)
#undef WEX_FORWARD

QString programNameOfProcess(qint64 pid) {
    // No process has a PID of zero or below, so those give the empty name.
    if (pid <= 0) return {};
    QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    exe.remove(QStringLiteral(" (deleted)"));  // a program rebuilt while it runs
    const QString file = QFileInfo(exe).fileName();
    const QString title = ProgramLauncher::title(file);
    // An executable named Starloom_pb gives "Create fx brush"; any file outside the suite keeps
    // its own file name.
    return title.isEmpty() ? file : title;
}

PeerDispatcher::PeerDispatcher(HostModel& model, HostObject& front, QDBusConnection bus,
                               QObject* parent)
    : HostDispatcher(front, parent), model_(model), bus_(bus) {
    watcher_.setConnection(bus);
    // Only unregistrations are reported; the names to watch are added one at a time in callerOf.
    watcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            &PeerDispatcher::callerLeft);
}

bool PeerDispatcher::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // Signals, replies and errors pass through without a caller scope; only method calls are
    // attributed to a caller.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return HostDispatcher::handleMessage(message, connection);
    const HostModel::CallerScope scope(model_, callerOf(message.service()));
    return HostDispatcher::handleMessage(message, connection);
}

HostModel::Caller PeerDispatcher::callerOf(const QString& busName) {
    const auto known = names_.constFind(busName);
    if (known != names_.cend()) return {busName, *known};
    QString name;
    if (QDBusConnectionInterface* daemon = bus_.interface()) {
        const QDBusReply<uint> pid = daemon->servicePid(busName);
        if (pid.isValid()) name = programNameOfProcess(pid.value());
    }
    // When the daemon gives no PID, or the process has no readable executable, the unique bus name
    // itself names the caller.
    if (name.isEmpty()) name = busName;
    names_.insert(busName, name);
    // Watched from its first call on, so that its leaving is seen.
    watcher_.addWatchedService(busName);
    return {busName, name};
}

void PeerDispatcher::callerLeft(const QString& busName) {
    // Forgetting the name means a later call under the same bus name is resolved and watched
    // afresh.
    watcher_.removeWatchedService(busName);
    names_.remove(busName);
    model_.callerLeft(busName);
}

}  // namespace wex::host
