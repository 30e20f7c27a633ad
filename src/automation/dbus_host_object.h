// The host object of a program: every call goes to the host over the session bus.
//
// A call waits for the host's answer only as long as fits it: plain calls a
// short while, dialog calls (a message box, a file or folder request) as long
// as the person takes. A call the host does not answer in time fails with
// HostError naming the call; a call the host cannot answer because it has
// gone fails with HostClosed.
//
// A host object is used from one thread at a time.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "automation/host_object.h"

class QDBusServiceWatcher;

namespace wex {

// Creating the host object failed: no host owns the service name.
class HostNotRunning : public std::runtime_error {
  public:
    explicit HostNotRunning(const QString& reason);
};

// The host went away (it ended or was killed) before it answered a call.
class HostClosed : public HostError {
  public:
    explicit HostClosed(const QString& method);
};

// How long calls wait for the host, in milliseconds; a negative time waits
// without limit.
struct CallTimeouts {
    int plainMs = 20 * 1000;
    int dialogMs = -1;
};

class DBusHostObject : public HostObject {
  public:
    // Binds to the host on the given bus, having the bus start an installed
    // host when none runs; throws HostNotRunning, quickly, when the bus cannot
    // be reached or no host runs and none can be started.
    static std::unique_ptr<DBusHostObject> connect(
        const QDBusConnection& bus = QDBusConnection::sessionBus(), CallTimeouts timeouts = {});
    ~DBusHostObject() override;

    const QDBusConnection& connection() const { return bus_; }

    // Called from the event loop once the host's name leaves the bus.
    void onHostClosed(std::function<void()> handler);

#define WEX_DECLARE_OVERRIDE(R, name, params, args) R name params override;
    WEX_HOST_METHODS(WEX_DECLARE_OVERRIDE)
#undef WEX_DECLARE_OVERRIDE

  private:
    DBusHostObject(const QDBusConnection& bus, CallTimeouts timeouts);

    template <typename R, typename... A>
    R call(const char* method, const A&... args);
    QDBusMessage& messageFor(const char* method);
    [[noreturn]] void fail(const char* method, const QDBusMessage& error) const;
    bool hostIsGone() const;

    QDBusConnection bus_;
    CallTimeouts timeouts_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    // One message per method, made at its first call and sent again with new
    // arguments: QtDBus checks a message's names only the first time it goes
    // out, a check that costs a small call more than everything else this
    // side does for it.
    std::unordered_map<std::string_view, QDBusMessage> messages_;
};

}  // namespace wex
