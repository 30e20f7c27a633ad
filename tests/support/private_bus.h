// A session bus of a test's own, and a stand-in host running on it.
//
// Tests run in parallel, so each one that needs a bus starts its own
// dbus-daemon instead of sharing the session bus: two hosts on one bus would
// fight over the host's name.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "automation/host_object.h"

namespace wex::testing {

class PrivateBus {
  public:
    // Starts the daemon; throws std::runtime_error when it cannot. The bus
    // can start the services described in serviceDir, if one is given.
    explicit PrivateBus(const QString& serviceDir = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& address() const { return address_; }
    // A new connection of this process to the bus, under a unique name.
    QDBusConnection connect(const QString& name = {});
    // The environment for a child process that should use this bus.
    QProcessEnvironment environment() const;

  private:
    QProcess daemon_;
    QTemporaryDir configDir_;
    QString address_;
    QStringList connectionNames_;
};

// A wexfield-host process on a private bus; stopped when destroyed.
class HostProcess {
  public:
    HostProcess(PrivateBus& bus, const QStringList& args = {"--headless"});
    ~HostProcess();

    QProcess& process() { return process_; }
    // Output so far (stdout and stderr), for failure messages.
    QString output();

  private:
    QProcess process_;
};

// A call of the host's control interface ("Wexfield.Control"), answered.
QDBusMessage controlCall(QDBusConnection& conn, const QString& method,
                         const QVariantList& args = {});
// The list a control call without arguments answers ("CallLog", "Messages").
QStringList controlList(QDBusConnection& conn, const QString& method);
// Every automation call the host has logged so far.
QStringList callLog(QDBusConnection& conn);
// The unique bus name of a process on conn's bus, found through the bus
// daemon; empty when it has none.
QString busNameOf(QDBusConnection& conn, qint64 pid);

// Paths of built programs, from the build tree the tests belong to.
QString buildPath(const QString& relative);
QString hostExecutable();
QString programExecutable(const QString& name);

// The host's custom brush: its four channels, fetched through host.
PlaneSet hostBrush(HostObject& host);

// Kills the process if it still runs, and waits for it to end.
void stopProcess(QProcess& process);

// Runs the Qt event loop until pred() holds or the time is up.
bool waitFor(const std::function<bool()>& pred, int timeoutMs = 30000);

}  // namespace wex::testing
