/*
 * Makes the raw pieces of an array as a peer could put them on the bus: a zero-filled memfd,
 * sealed or not, and a structure of bounds followed by a descriptor.
 */
#include "forged_arrays.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <QDBusArgument>
#include <QDBusUnixFileDescriptor>
#include <stdexcept>

namespace wex::testing {

int zeroMemfd(size_t bytes, bool seal) {
    const int fd = ::memfd_create("test", MFD_ALLOW_SEALING | MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytes)) != 0)
        throw std::runtime_error("cannot make a memfd");
    // The seals go on only after ftruncate has set the size, because once the grow and shrink
    // seals are in place any resize is refused.
    if (seal && ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) != 0)
        throw std::runtime_error("cannot seal a memfd");
    return fd;
}

QVariant arrayArgument(std::initializer_list<int32_t> bounds, int fd) {
    QDBusArgument arg;
    arg.beginStructure();
    for (int32_t b : bounds)
        arg << b;
    arg << QDBusUnixFileDescriptor(fd);
    arg.endStructure();
    return QVariant::fromValue(arg);
}

}  // namespace wex::testing
