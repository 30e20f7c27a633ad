// The host object of a program: every call goes to the host over the session bus.
#pragma once

#include <QDBusConnection>
#include <memory>

#include "automation/host_object.h"

namespace wex {

// Creating the host object failed: no host owns the service name.
class HostNotRunning : public std::runtime_error {
  public:
    explicit HostNotRunning(const QString& reason);
};

class DBusHostObject : public HostObject {
  public:
    // Binds to the host on the given bus, having the bus start an installed
    // host when none runs; throws HostNotRunning, quickly, when the bus cannot
    // be reached or no host runs and none can be started.
    static std::unique_ptr<DBusHostObject> connect(
        const QDBusConnection& bus = QDBusConnection::sessionBus());

    const QDBusConnection& connection() const { return bus_; }

#define WEX_DECLARE_OVERRIDE(R, name, params, args) R name params override;
    WEX_HOST_METHODS(WEX_DECLARE_OVERRIDE)
#undef WEX_DECLARE_OVERRIDE

  private:
    explicit DBusHostObject(const QDBusConnection& bus) : bus_(bus) {}

    template <typename R, typename... A>
    R call(const char* method, const A&... args);

    QDBusConnection bus_;
};

}  // namespace wex
