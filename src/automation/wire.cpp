#include "automation/wire.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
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

void writeAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw WireError(systemReason("cannot fill the array's memfd"));
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
}

// The bounds of an array as its reader sees them, checked before anything is
// allocated.
void requireBounds(std::initializer_list<int32_t> bounds) {
    for (int32_t b : bounds)
        if (b < -1) throw WireError(QString("array bound %1 is negative").arg(b));
}

QDBusArgument structArgument(std::initializer_list<int32_t> bounds, const uint8_t* data, size_t n) {
    QDBusArgument arg;
    arg.beginStructure();
    for (int32_t b : bounds)
        arg << b;
    arg << packBytes(data, n);
    arg.endStructure();
    return arg;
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
    // A stack of no frames holds no bytes, yet its frames' bounds must still
    // make a Plane: both sizes are refused alike.
    auto asWireError = [](auto size) {
        try {
            return size();
        } catch (const SizeError& e) {
            throw WireError(QString::fromStdString(e.what()));
        }
    };
    const int64_t n =
        asWireError([&] { return elementCount(b[0], b[1], boundCount == 3 ? b[2] : 0, 1); });
    // The descriptor is checked before the array is allocated, so a forged
    // size costs the receiver nothing.
    requireSealedSize(fd, static_cast<size_t>(n));
    Array array = asWireError([&] { return make(b[0], b[1], b[2]); });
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
    return QVariant::fromValue(structArgument({v.xBound(), v.yBound()}, v.data(), v.size()));
}

Plane Wire<Plane>::get(const QVariant& v, const QDBusMessage&) {
    return readArray<Plane>(v, 2, [](int32_t x, int32_t y, int32_t) { return Plane(x, y); });
}

QVariant Wire<FrameStack>::put(const FrameStack& v) {
    return QVariant::fromValue(
        structArgument({v.xBound(), v.yBound(), v.fBound()}, v.data(), v.size()));
}

FrameStack Wire<FrameStack>::get(const QVariant& v, const QDBusMessage&) {
    return readArray<FrameStack>(
        v, 3, [](int32_t x, int32_t y, int32_t f) { return FrameStack(x, y, f); });
}

}  // namespace wex
