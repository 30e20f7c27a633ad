/*
 * Runs a private dbus-daemon, and a host process on it, for tests. PrivateBus starts the daemon,
 * reads the address the daemon prints, and hands out named connections that its destructor drops
 * before stopping the daemon; environment() points child processes at that bus. HostProcess starts
 * the host with that environment and waits until the host's service name is registered. The free
 * functions call the host's control interface, resolve paths in the build tree and poll through
 * waitFor while pumping the Qt event loop.
 */
#include "private_bus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUuid>
#include <stdexcept>

#include "automation/bus_names.h"

namespace wex::testing {

PrivateBus::PrivateBus(const QString& serviceDir) {
    daemon_.setProgram("dbus-daemon");
    // --print-address=1 sends the address to stdout, which the constructor reads as the first line
    // of output.
    QStringList args = {"--nofork", "--print-address=1"};
    if (serviceDir.isEmpty()) {
        // Without a service folder the stock session configuration is used unchanged.
        args.prepend("--session");
    } else {
        // The standard session configuration plus one more service folder.
        const QString config = configDir_.filePath("bus.conf");
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write bus.conf");
        f.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                        "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                        "busconfig.dtd\">\n<busconfig>\n"
                        "  <include>/usr/share/dbus-1/session.conf</include>\n"
                        "  <servicedir>%1</servicedir>\n</busconfig>\n")
                    .arg(serviceDir)
                    .toUtf8());
        f.close();
        // The file lives in configDir_, a temporary folder that lasts as long as this object, so
        // it is still there when the daemon reads it.
        args.prepend("--config-file=" + config);
    }
    daemon_.setArguments(args);
    // Services the bus starts inherit its environment: no display of the caller.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DISPLAY");
    daemon_.setProcessEnvironment(env);
    daemon_.start();
    if (!daemon_.waitForStarted(5000)) throw std::runtime_error("cannot start dbus-daemon");
    QElapsedTimer t;
    t.start();
    // Polls for up to ten seconds for a whole line; if none comes, readLine gives nothing and the
    // empty-address check throws.
    while (!daemon_.canReadLine() && t.elapsed() < 10000)
        daemon_.waitForReadyRead(100);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty()) throw std::runtime_error("dbus-daemon gave no address");
}

PrivateBus::~PrivateBus() {
    // Connections go first, by the names recorded in connect(), so none stays attached to a daemon
    // that is about to end.
    for (const QString& n : connectionNames_)
        QDBusConnection::disconnectFromBus(n);
    daemon_.terminate();
    // Kill only after terminate has gone unanswered for three seconds; the last wait lets the
    // killed process be reaped.
    if (!daemon_.waitForFinished(3000)) daemon_.kill();
    daemon_.waitForFinished(3000);
}

QDBusConnection PrivateBus::connect(const QString& name) {
    // An empty name gets a fresh UUID, so each call without a name gets a name of its own.
    const QString n = name.isEmpty() ? QUuid::createUuid().toString() : name;
    connectionNames_ << n;
    return QDBusConnection::connectToBus(address_, n);
}

QProcessEnvironment PrivateBus::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DISPLAY");
    return env;
}

HostProcess::HostProcess(PrivateBus& bus, const QStringList& args) {
    process_.setProcessEnvironment(bus.environment());
    // Merged channels let output() return stderr along with stdout.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(hostExecutable(), args);
    if (!process_.waitForStarted(5000)) throw std::runtime_error("cannot start wexfield-host");
    // Made through bus.connect(), so the probe is disconnected when the bus is destroyed.
    QDBusConnection probe = bus.connect();
    // The wait also ends when the host exits, so a host that dies at start fails at once rather
    // than after waitFor's default 30 seconds; the check below then separates an exit from a
    // registered name.
    const bool up = waitFor([&] {
        return process_.state() != QProcess::Running ||
               probe.interface()->isServiceRegistered(bus::kHostService).value();
    });
    if (!up || process_.state() != QProcess::Running)
        throw std::runtime_error("wexfield-host did not come up: " + output().toStdString());
}

HostProcess::~HostProcess() {
    if (process_.state() == QProcess::Running) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    process_.waitForFinished(3000);
}

QString HostProcess::output() {
    return QString::fromLocal8Bit(process_.readAllStandardOutput());
}

QDBusMessage controlCall(QDBusConnection& conn, const QString& method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(bus::kHostService, bus::kControlPath,
                                                       bus::kControlInterface, method);
    call.setArguments(args);
    return conn.call(call);
}

QStringList controlList(QDBusConnection& conn, const QString& method) {
    // Takes the reply's first argument as a string list; a reply with no arguments gives an empty
    // list.
    return controlCall(conn, method).arguments().value(0).toStringList();
}

QStringList callLog(QDBusConnection& conn) {
    return controlList(conn, "CallLog");
}

QString busNameOf(QDBusConnection& conn, qint64 pid) {
    for (const QString& name : conn.interface()->registeredServiceNames().value())
        if (name.startsWith(':') && conn.interface()->servicePid(name).value() == pid) return name;
    return {};
}

QString buildPath(const QString& relative) {
    // With WEX_BUILD_DIR unset the result starts at the root, as "/" followed by relative.
    return QString::fromLocal8Bit(qgetenv("WEX_BUILD_DIR")) + "/" + relative;
}

QString hostExecutable() {
    return buildPath("src/host/wexfield-host");
}

QString programExecutable(const QString& name) {
    // %1 is used twice, so programExecutable("x") gives $WEX_BUILD_DIR/src/apps/x/x.
    return buildPath(QString("src/apps/%1/%1").arg(name));
}

PlaneSet hostBrush(HostObject& host) {
    PlaneSet brush;
    brush.r = host.Wex_GetBrushRBuffer();
    brush.g = host.Wex_GetBrushGBuffer();
    brush.b = host.Wex_GetBrushBBuffer();
    brush.a = host.Wex_GetBrushABuffer();
    return brush;
}

void stopProcess(QProcess& process) {
    // A process that was never started or has already ended returns at once.
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    // Waits with Qt's default timeout of 30 seconds.
    process.waitForFinished();
}

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // Time is checked only after a false predicate, so one true on its first call succeeds
        // even with a timeout of 0; each round pumps events for up to 20 ms and then sleeps 5 ms.
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace wex::testing
