// How each type of the host contract travels on the bus.
//
// Scalars map to their D-Bus types (Long "i", Integer "n", byte "y", Boolean
// "b", Single and Double "d", String "s"). A window handed to the host is its
// object path "o"; the receiver takes the owning connection from the message.
// A Plane is the struct (iih) and a FrameStack (iiih): the inclusive bounds,
// then a sealed memfd holding exactly the array's bytes. A memfd is neither
// capped at 64 MiB nor copied through the bus daemon, as inline arrays would be.
// An array that already shows sealed bytes (one the host hands out unchanged)
// goes as those bytes; any other is copied into a new memfd once. Every
// receiver gets a read-only descriptor of its own, at position 0.
//
// Reading checks everything a peer could get wrong or forge: the D-Bus type,
// bounds below -1 or needing 2 GiB or more, a descriptor that is not a sealed
// memfd, and a size that differs from what the bounds say. Each failure throws
// WireError with a reason fit for an error reply. The array read is a private
// mapping of the memfd (see pixels/sealed_bytes.h): nothing is read or copied
// until it is used, so a receiver refuses an array that does not fit its
// target for nothing.
#pragma once

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <stdexcept>

#include "automation/host_object.h"

namespace wex {

class WireError : public std::runtime_error {
  public:
    explicit WireError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

// Byte transfer through a sealed memfd, for bytes that are not an array; the
// reader copies into dst, which must hold exactly n bytes.
QDBusUnixFileDescriptor packBytes(const uint8_t* data, size_t n);
void unpackBytes(const QDBusUnixFileDescriptor& fd, uint8_t* dst, size_t n);

template <typename T>
struct Wire;

template <>
struct Wire<int32_t> {
    static QString signature() { return "i"; }
    static QVariant put(int32_t v) { return QVariant::fromValue(v); }
    static int32_t get(const QVariant& v, const QDBusMessage&) { return v.value<int32_t>(); }
};
template <>
struct Wire<int16_t> {
    static QString signature() { return "n"; }
    static QVariant put(int16_t v) { return QVariant::fromValue(v); }
    static int16_t get(const QVariant& v, const QDBusMessage&) { return v.value<int16_t>(); }
};
template <>
struct Wire<uint8_t> {
    static QString signature() { return "y"; }
    static QVariant put(uint8_t v) { return QVariant::fromValue(v); }
    static uint8_t get(const QVariant& v, const QDBusMessage&) { return v.value<uint8_t>(); }
};
template <>
struct Wire<bool> {
    static QString signature() { return "b"; }
    static QVariant put(bool v) { return QVariant::fromValue(v); }
    static bool get(const QVariant& v, const QDBusMessage&) { return v.toBool(); }
};
template <>
struct Wire<double> {
    static QString signature() { return "d"; }
    static QVariant put(double v) { return QVariant::fromValue(v); }
    static double get(const QVariant& v, const QDBusMessage&) { return v.toDouble(); }
};
// Single precision values travel as doubles, which hold every float exactly.
template <>
struct Wire<float> {
    static QString signature() { return "d"; }
    static QVariant put(float v) { return QVariant::fromValue(static_cast<double>(v)); }
    static float get(const QVariant& v, const QDBusMessage&) {
        return static_cast<float>(v.toDouble());
    }
};
template <>
struct Wire<QString> {
    static QString signature() { return "s"; }
    static QVariant put(const QString& v) { return v; }
    static QString get(const QVariant& v, const QDBusMessage&) { return v.toString(); }
};
template <>
struct Wire<FormRef> {
    static QString signature() { return "o"; }
    static QVariant put(const FormRef& v);
    static FormRef get(const QVariant& v, const QDBusMessage& m);
};
template <>
struct Wire<Plane> {
    static QString signature() { return "(iih)"; }
    static QVariant put(const Plane& v);
    static Plane get(const QVariant& v, const QDBusMessage&);
};
template <>
struct Wire<FrameStack> {
    static QString signature() { return "(iiih)"; }
    static QVariant put(const FrameStack& v);
    static FrameStack get(const QVariant& v, const QDBusMessage&);
};

template <typename T>
using WireOf = Wire<std::remove_cvref_t<T>>;

}  // namespace wex
