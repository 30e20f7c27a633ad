// The typed contract between a program and its host.
//
// HostObject has one virtual method per automation method (host_methods.h),
// with the method's canonical name. DBusHostObject implements it over the
// session bus; the stand-in host's model implements it in-process, so the same
// program code runs against either. A call that fails throws HostError naming
// the method and the reason.
#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

#include "automation/host_methods.h"
#include "pixels/pixels.h"

namespace wex {

// A program window handed to the host: the bus connection that owns it and
// the object path it is exported at ("Wexfield.Form" interface). In-process,
// service is empty and path names the window in the caller's own registry.
struct FormRef {
    QString service;
    QString path;
    bool operator==(const FormRef&) const = default;
};

class HostError : public std::runtime_error {
  public:
    HostError(const QString& method, const QString& reason);
    const QString& method() const { return method_; }
    const QString& reason() const { return reason_; }

  private:
    QString method_;
    QString reason_;
};

class HostObject {
  public:
    virtual ~HostObject() = default;

#define WEX_DECLARE_PURE(R, name, params, args) virtual R name params = 0;
    WEX_HOST_METHODS(WEX_DECLARE_PURE)
#undef WEX_DECLARE_PURE
};

// The canonical names of every method, in the order of host_methods.h.
const QStringList& hostMethodNames();

// Sends the four channels of an animated brush, R, G, B then A, into the
// animated brush the host has made for them.
void sendAnimBrushChannels(HostObject& host, const FrameStackSet& frames);

}  // namespace wex
