// A HostObject that logs every call, with a short summary of its arguments,
// before passing it on. Tests assert call orders on its log; the stand-in
// host exposes the log to scripts.
#pragma once

#include <QStringList>
#include <functional>

#include "automation/host_object.h"

namespace wex {

// "Wex_SetFFSettings(2.5, 0.4, 0, 0, 0)", "Wex_SetBrushRBuffer(plane 64x32)".
QString summarizeArgument(int32_t v);
QString summarizeArgument(int16_t v);
QString summarizeArgument(uint8_t v);
QString summarizeArgument(bool v);
QString summarizeArgument(double v);
QString summarizeArgument(float v);
QString summarizeArgument(const QString& v);
QString summarizeArgument(const FormRef& v);
QString summarizeArgument(const Plane& v);
QString summarizeArgument(const FrameStack& v);

class RecordingHost : public HostObject {
  public:
    // A host runs for days: the log keeps only the latest calls.
    static constexpr qsizetype kKeptCalls = 5000;

    explicit RecordingHost(HostObject& inner) : inner_(inner) {}

    const QStringList& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // Just the method names, in order.
    QStringList names() const;
    // Called after each entry is logged (the host forwards its log this way).
    void setListener(std::function<void(const QString&)> listener) {
        listener_ = std::move(listener);
    }

#define WEX_DECLARE_OVERRIDE(R, name, params, args) R name params override;
    WEX_HOST_METHODS(WEX_DECLARE_OVERRIDE)
#undef WEX_DECLARE_OVERRIDE

  private:
    template <typename... A>
    void record(const char* name, const A&... args);

    HostObject& inner_;
    QStringList calls_;
    std::function<void(const QString&)> listener_;
};

}  // namespace wex
