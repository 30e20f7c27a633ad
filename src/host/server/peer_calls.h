// Calls from programs on the bus reach the host model as their caller's.
//
// Each automation call runs with its caller named (the model keeps hand-overs
// and undo steps per caller), a call that fails drops its caller's hand-over
// in progress, and a caller that leaves the bus has its hand-over dropped.
//
// A caller is named by the program it runs: the bus daemon vouches for the
// process behind a connection, and the process's executable, if it is one of
// the suite's programs, gives the name the Edit menu shows ("Create fx
// brush"). What a program says of itself (its window title) is not used: any
// peer could say anything there.
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>

#include "automation/host_dispatcher.h"
#include "host/model/host_model.h"

namespace wex::host {

// Passes every call on; when one fails, tells the model before the failure
// goes back to the caller.
class FailureReportingHost : public HostObject {
  public:
    FailureReportingHost(HostObject& inner, HostModel& model) : inner_(inner), model_(model) {}

#define WEX_DECLARE_OVERRIDE(R, name, params, args) R name params override;
    WEX_HOST_METHODS(WEX_DECLARE_OVERRIDE)
#undef WEX_DECLARE_OVERRIDE

  private:
    HostObject& inner_;
    HostModel& model_;
};

class PeerDispatcher : public HostDispatcher {
    Q_OBJECT
  public:
    // `front` is what the calls go to (the model behind its decorators).
    PeerDispatcher(HostModel& model, HostObject& front, QDBusConnection bus,
                   QObject* parent = nullptr);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  private:
    HostModel::Caller callerOf(const QString& busName);
    void callerLeft(const QString& busName);

    HostModel& model_;
    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
    QHash<QString, QString> names_;  // by unique bus name
};

// How the Edit menu names the process `pid`: the caption of a suite program's
// main window, else its executable's file name; empty when unknown.
QString programNameOfProcess(qint64 pid);

}  // namespace wex::host
