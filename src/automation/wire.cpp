#include "automation/wire.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace wex {

namespace {

constexpr int kRequiredSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

QString systemReason(const char* what) {
    return QString("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

// A descriptor of the bytes for one message, which the message owns.
QDBusUnixFileDescriptor descriptorOf(const SealedBytes& bytes) {
    QDBusUnixFileDescriptor fd;
    fd.giveFileDescriptor(bytes.openReadOnly());
    return fd;
}

// What f() makes, with a failing system call (no memory left to map, no
// descriptors left) or sizes no array can have as a WireError.
template <typename F>
auto orWireError(F f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::system_error& e) {
        throw WireError(QString::fromStdString(e.what()));
    } catch (const SizeError& e) {
        throw WireError(QString::fromStdString(e.what()));
    }
}

// The bytes an array holds, sealed: the ones it already shows, if any
// (an unchanged array the host holds, or one mapped from them), else a copy.
template <typename Array>
std::shared_ptr<const SealedBytes> sealedBytesOf(const Array& array) {
    return orWireError([&] {
        auto bytes = array.sealedBytes();
        return bytes ? bytes : SealedBytes::copyOf(array.data(), array.size());
    });
}

// The bounds of an array as its reader sees them, checked before anything is
// allocated.
void requireBounds(std::initializer_list<int32_t> bounds) {
    for (int32_t b : bounds)
        if (b < -1) throw WireError(QString("array bound %1 is negative").arg(b));
}

// An array as it travels: its bounds and the memfd. It is marshalled straight
// into the outgoing message. A standalone QDBusArgument would instead be
// copied into the message a second time, and libdbus hands out a duplicate
// descriptor on that copy which nobody closes: one leaked memfd per array.
template <int BoundCount>
struct ArrayOnWire {
    int32_t bounds[BoundCount] = {};
    QDBusUnixFileDescriptor fd;
};
using PlaneOnWire = ArrayOnWire<2>;
using FrameStackOnWire = ArrayOnWire<3>;

template <int BoundCount>
QDBusArgument& operator<<(QDBusArgument& arg, const ArrayOnWire<BoundCount>& a) {
    arg.beginStructure();
    for (int32_t b : a.bounds)
        arg << b;
    arg << a.fd;
    arg.endStructure();
    return arg;
}

template <int BoundCount>
const QDBusArgument& operator>>(const QDBusArgument& arg, ArrayOnWire<BoundCount>& a) {
    arg.beginStructure();
    for (int32_t& b : a.bounds)
        arg >> b;
    arg >> a.fd;
    arg.endStructure();
    return arg;
}

}  // namespace
}  // namespace wex

Q_DECLARE_METATYPE(wex::PlaneOnWire)
Q_DECLARE_METATYPE(wex::FrameStackOnWire)

namespace wex {
namespace {

template <int BoundCount, typename Array>
QVariant arrayArgument(const int32_t (&bounds)[BoundCount], const Array& array) {
    static const QMetaType registered = qDBusRegisterMetaType<ArrayOnWire<BoundCount>>();
    (void)registered;
    ArrayOnWire<BoundCount> a;
    std::copy(std::begin(bounds), std::end(bounds), a.bounds);
    a.fd = descriptorOf(*sealedBytesOf(array));
    return QVariant::fromValue(a);
}

const QDBusArgument& structOf(const QVariant& v) {
    if (v.userType() != qMetaTypeId<QDBusArgument>())
        throw WireError("an array argument must be a structure of bounds and a memfd");
    return *static_cast<const QDBusArgument*>(v.constData());
}

void requireSealedSize(const QDBusUnixFileDescriptor& d, size_t n) {
    if (!d.isValid()) throw WireError("the array's file descriptor is missing");
    const int fd = d.fileDescriptor();
    const int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & kRequiredSeals) != kRequiredSeals)
        throw WireError("the array's file descriptor is not a sealed memfd");
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw WireError(systemReason("cannot read the array's memfd"));
    if (static_cast<uint64_t>(st.st_size) != n)
        throw WireError(QString("the array's memfd holds %1 bytes, its bounds need %2")
                            .arg(static_cast<qint64>(st.st_size))
                            .arg(static_cast<qulonglong>(n)));
}

void readAll(const QDBusUnixFileDescriptor& d, uint8_t* dst, size_t n) {
    const int fd = d.fileDescriptor();
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, dst + done, n - done, static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw WireError(systemReason("cannot read the array's memfd"));
        done += static_cast<size_t>(r);
    }
}

template <int BoundCount, typename Make>
auto readArray(const QVariant& v, Make make) {
    ArrayOnWire<BoundCount> a;
    structOf(v) >> a;
    int32_t b[3] = {0, 0, 0};
    std::copy(std::begin(a.bounds), std::end(a.bounds), b);
    requireBounds({b[0], b[1], b[2]});
    // A stack of no frames holds no bytes, yet its frames' bounds must still
    // make a Plane: both sizes are refused alike.
    const int64_t n = orWireError([&] { return elementCount(b[0], b[1], b[2], 1); });
    // The descriptor is checked before it is mapped, and mapping reads
    // nothing: whoever gets the array can refuse it for its bounds before
    // a byte of it is read or copied.
    requireSealedSize(a.fd, static_cast<size_t>(n));
    const int own = ::fcntl(a.fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (own < 0) throw WireError(systemReason("cannot keep the array's memfd"));
    auto bytes = SealedBytes::adopt(own, static_cast<size_t>(n));
    return orWireError([&] { return make(b[0], b[1], b[2], bytes); });
}

}  // namespace

QDBusUnixFileDescriptor packBytes(const uint8_t* data, size_t n) {
    return descriptorOf(*orWireError([&] { return SealedBytes::copyOf(data, n); }));
}

void unpackBytes(const QDBusUnixFileDescriptor& d, uint8_t* dst, size_t n) {
    requireSealedSize(d, n);
    readAll(d, dst, n);
}

QVariant Wire<FormRef>::put(const FormRef& v) {
    return QVariant::fromValue(QDBusObjectPath(v.path));
}

FormRef Wire<FormRef>::get(const QVariant& v, const QDBusMessage& m) {
    return FormRef{m.service(), v.value<QDBusObjectPath>().path()};
}

QVariant Wire<Plane>::put(const Plane& v) {
    const int32_t bounds[] = {v.xBound(), v.yBound()};
    return arrayArgument(bounds, v);
}

Plane Wire<Plane>::get(const QVariant& v, const QDBusMessage&) {
    return readArray<2>(
        v, [](int32_t x, int32_t y, int32_t, const auto& bytes) { return Plane(x, y, bytes); });
}

QVariant Wire<FrameStack>::put(const FrameStack& v) {
    const int32_t bounds[] = {v.xBound(), v.yBound(), v.fBound()};
    return arrayArgument(bounds, v);
}

FrameStack Wire<FrameStack>::get(const QVariant& v, const QDBusMessage&) {
    return readArray<3>(v, [](int32_t x, int32_t y, int32_t f, const auto& bytes) {
        return FrameStack(x, y, f, bytes);
    });
}

}  // namespace wex
