/*
 * Turns each argument type into a short text, logs each host call as name(arguments), and then
 * forwards the call to the wrapped host. Arrays are summarized by their bounds, not their
 * contents, so an entry stays short whatever the array's size. The optional listener sees each
 * entry as soon as it is logged.
 */
#include "automation/recording_host.h"

namespace wex {

QString summarizeArgument(int32_t v) {
    return QString::number(v);
}
QString summarizeArgument(int16_t v) {
    return QString::number(v);
}
QString summarizeArgument(uint8_t v) {
    return QString::number(v);
}
QString summarizeArgument(bool v) {
    return v ? "true" : "false";
}
QString summarizeArgument(double v) {
    return QString::number(v, 'g', 10);
}
QString summarizeArgument(float v) {
    return QString::number(static_cast<double>(v), 'g', 7);
}
QString summarizeArgument(const QString& v) {
    return '"' + v + '"';
}
QString summarizeArgument(const FormRef& v) {
    return "form " + v.path;
}
QString summarizeArgument(const Plane& v) {
    return QString("plane %1x%2").arg(v.xBound()).arg(v.yBound());
}
QString summarizeArgument(const FrameStack& v) {
    return QString("frames %1x%2x%3").arg(v.xBound()).arg(v.yBound()).arg(v.fBound());
}

QStringList RecordingHost::names() const {
    QStringList out;
    // Keeps the text before the first '(' of each entry: "Wex_SetBrushRBuffer(plane 64x32)" gives
    // "Wex_SetBrushRBuffer".
    for (const QString& c : calls_)
        out << c.section('(', 0, 0);
    return out;
}

template <typename... A>
void RecordingHost::record(const char* name, const A&... args) {
    const QStringList parts{summarizeArgument(args)...};
    calls_ << QString("%1(%2)").arg(name, parts.join(", "));
    // Drops the oldest entry once the log passes kKeptCalls, so the log never holds more than 5000
    // entries.
    if (calls_.size() > kKeptCalls) calls_.removeFirst();
    if (listener_) listener_(calls_.last());
}

// __VA_OPT__ adds the comma only when the method has arguments, so a method with none is logged as
// "name()".
#define WEX_EXPAND_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
// Logs before forwarding, so the entry stays in the log even when the inner host's call throws.
#define WEX_RECORD(R, name, params, args)   \
    R RecordingHost::name params {          \
        record(#name WEX_EXPAND_ARGS args); \
        return inner_.name args;            \
    }
WEX_HOST_METHODS(WEX_RECORD)
#undef WEX_RECORD
#undef WEX_EXPAND_ARGS

}  // namespace wex
