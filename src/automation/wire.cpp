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

namespace wex {

namespace {

constexpr int kRequiredSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

class FdGuard {
  public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

QString systemReason(const char* what) {
    return QString("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

// pwrite leaves the file position at 0, so a receiver that read()s the
// descriptor finds the bytes from the start.
void writeAll(int fd, const uint8_t* data, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::pwrite(fd, data + done, n - done, static_cast<off_t>(done));
        if (w < 0) {
            if (errno == EINTR) continue;
            throw WireError(systemReason("cannot fill the array's memfd"));
        }
        done += static_cast<size_t>(w);
    }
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

template <int BoundCount>
QVariant arrayArgument(const int32_t (&bounds)[BoundCount], const uint8_t* data, size_t n) {
    static const QMetaType registered = qDBusRegisterMetaType<ArrayOnWire<BoundCount>>();
    (void)registered;
    ArrayOnWire<BoundCount> a;
    std::copy(std::begin(bounds), std::end(bounds), a.bounds);
    a.fd = packBytes(data, n);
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

template <typename Array, typename Make>
Array readArray(const QVariant& v, int boundCount, Make make) {
    const QDBusArgument& arg = structOf(v);
    int32_t b[3] = {0, 0, 0};
    QDBusUnixFileDescriptor fd;
    arg.beginStructure();
    for (int i = 0; i < boundCount; ++i)
        arg >> b[i];
    arg >> fd;
    arg.endStructure();
    requireBounds({b[0], b[1], b[2]});
    int64_t n = 0;
    try {
        n = elementCount(b[0], b[1], boundCount == 3 ? b[2] : 0, 1);
    } catch (const SizeError& e) {
        throw WireError(QString::fromStdString(e.what()));
    }
    // The descriptor is checked before the array is allocated, so a forged
    // size costs the receiver nothing.
    requireSealedSize(fd, static_cast<size_t>(n));
    Array array = make(b[0], b[1], b[2]);
    readAll(fd, array.data(), array.size());
    return array;
}

}  // namespace

QDBusUnixFileDescriptor packBytes(const uint8_t* data, size_t n) {
    FdGuard fd(::memfd_create("wexfield-array", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (fd.get() < 0) throw WireError(systemReason("cannot create a memfd"));
    writeAll(fd.get(), data, n);
    if (::fcntl(fd.get(), F_ADD_SEALS, kRequiredSeals | F_SEAL_SEAL) != 0)
        throw WireError(systemReason("cannot seal the array's memfd"));
    return QDBusUnixFileDescriptor(fd.get());  // keeps a duplicate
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
    return arrayArgument(bounds, v.data(), v.size());
}

Plane Wire<Plane>::get(const QVariant& v, const QDBusMessage&) {
    return readArray<Plane>(v, 2, [](int32_t x, int32_t y, int32_t) { return Plane(x, y); });
}

QVariant Wire<FrameStack>::put(const FrameStack& v) {
    const int32_t bounds[] = {v.xBound(), v.yBound(), v.fBound()};
    return arrayArgument(bounds, v.data(), v.size());
}

FrameStack Wire<FrameStack>::get(const QVariant& v, const QDBusMessage&) {
    return readArray<FrameStack>(
        v, 3, [](int32_t x, int32_t y, int32_t f) { return FrameStack(x, y, f); });
}

}  // namespace wex
