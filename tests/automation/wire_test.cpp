/*
 * Checks the byte transport and type table that host calls travel on. packBytes places bytes in a
 * write- and shrink-sealed memfd, and unpackBytes reads them back only from a descriptor that
 * passes its checks. The Wire and WireOf templates map each contract type to its D-Bus signature
 * and wire value.
 */
#include "automation/wire.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace wex {
namespace {

TEST(Wire, SealedMemfdCarriesTheBytes) {
    const uint8_t bytes[] = {1, 2, 3, 250};
    // The descriptor must carry both write and shrink seals, so the receiver sees bytes that
    // cannot change or shrink under it.
    const QDBusUnixFileDescriptor fd = packBytes(bytes, sizeof bytes);
    const int seals = ::fcntl(fd.fileDescriptor(), F_GET_SEALS);
    EXPECT_TRUE(seals & F_SEAL_WRITE);
    EXPECT_TRUE(seals & F_SEAL_SHRINK);
    uint8_t out[4] = {};
    unpackBytes(fd, out, sizeof out);
    EXPECT_EQ(0, std::memcmp(out, bytes, 4));
    uint8_t tooMany[5];
    // Asking for more bytes than the memfd holds throws WireError; nothing is read partially.
    EXPECT_THROW(unpackBytes(fd, tooMany, 5), WireError);
}

// Descriptors are refused in three cases: an invalid one, a memfd of the right size that has no
// seals, and a pipe, which is not a memfd.
TEST(Wire, RefusesDescriptorsAPeerCouldForge) {
    uint8_t out[8];
    EXPECT_THROW(unpackBytes(QDBusUnixFileDescriptor(), out, 8), WireError);
    const int plain = ::memfd_create("unsealed", MFD_CLOEXEC);
    ASSERT_EQ(::ftruncate(plain, 8), 0);
    EXPECT_THROW(unpackBytes(QDBusUnixFileDescriptor(plain), out, 8), WireError);
    ::close(plain);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_THROW(unpackBytes(QDBusUnixFileDescriptor(pipeFds[0]), out, 8), WireError);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(Wire, SignaturesOfTheContractTypes) {
    EXPECT_EQ(Wire<int32_t>::signature(), "i");
    EXPECT_EQ(Wire<int16_t>::signature(), "n");
    EXPECT_EQ(Wire<uint8_t>::signature(), "y");
    EXPECT_EQ(Wire<float>::signature(), "d");
    EXPECT_EQ(Wire<FormRef>::signature(), "o");
    EXPECT_EQ(WireOf<const Plane&>::signature(), "(iih)");
    EXPECT_EQ(Wire<FrameStack>::signature(), "(iiih)");
    // A float goes out as a double ("d"); put widens 0.4f, so it equals double(0.4f) rather than
    // 0.4.
    EXPECT_EQ(Wire<float>::put(0.4f).toDouble(), double(0.4f));
}

}  // namespace
}  // namespace wex
