#include "private_bus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>
#include <stdexcept>

#include "automation/bus_names.h"

namespace wex::testing {

PrivateBus::PrivateBus() {
    daemon_.setProgram("dbus-daemon");
    daemon_.setArguments({"--session", "--nofork", "--print-address=1"});
    daemon_.start();
    if (!daemon_.waitForStarted(5000)) throw std::runtime_error("cannot start dbus-daemon");
    QElapsedTimer t;
    t.start();
    while (!daemon_.canReadLine() && t.elapsed() < 10000)
        daemon_.waitForReadyRead(100);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty()) throw std::runtime_error("dbus-daemon gave no address");
}

PrivateBus::~PrivateBus() {
    for (const QString& n : connectionNames_)
        QDBusConnection::disconnectFromBus(n);
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) daemon_.kill();
    daemon_.waitForFinished(3000);
}

QDBusConnection PrivateBus::connect(const QString& name) {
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
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(hostExecutable(), args);
    if (!process_.waitForStarted(5000)) throw std::runtime_error("cannot start wexfield-host");
    QDBusConnection probe = bus.connect();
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

QString buildPath(const QString& relative) {
    return QString::fromLocal8Bit(qgetenv("WEX_BUILD_DIR")) + "/" + relative;
}

QString hostExecutable() {
    return buildPath("src/host/wexfield-host");
}

QString programExecutable(const QString& name) {
    return buildPath(QString("src/apps/%1/%1").arg(name));
}

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace wex::testing
