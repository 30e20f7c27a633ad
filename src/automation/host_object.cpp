/*
 * Implements the helpers declared with the host contract: the HostError message, the list of
 * method names, and sending an animated brush one channel at a time.
 */
#include "automation/host_object.h"

#include <QStringList>

namespace wex {

HostError::HostError(const QString& method, const QString& reason)
    : std::runtime_error((method + ": " + reason).toStdString()),
      method_(method),
      reason_(reason) {}

const QStringList& hostMethodNames() {
    // Built once, on the first call, from the method table, so its names and order follow
    // host_methods.h.
    static const QStringList names = {
#define WEX_NAME(R, name, params, args) QStringLiteral(#name),
        WEX_HOST_METHODS(WEX_NAME)
#undef WEX_NAME
    };
    return names;
}

void sendAnimBrushChannels(HostObject& host, const FrameStackSet& frames) {
    host.Wex_SeAnimtBrush_R(frames.r);
    host.Wex_SeAnimtBrush_G(frames.g);
    host.Wex_SeAnimtBrush_B(frames.b);
    host.Wex_SeAnimtBrush_A(frames.a);
}

}  // namespace wex
