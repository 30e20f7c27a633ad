// What arrays on the bus cost each side once they are gone: no descriptor
// and no mapped memfd may stay behind in the program or in the host, and a
// memfd a receiver gets is readable from its first byte.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <random>
#include <utility>

#include "automation/bus_names.h"
#include "automation/dbus_host_object.h"
#include "forged_arrays.h"
#include "private_bus.h"

namespace wex {
namespace {

using testing::HostProcess;
using testing::PrivateBus;

struct ProcessResources {
    QStringList descriptors;     // what each open descriptor refers to
    qsizetype mappedMemfds = 0;  // memfd mappings, one line of maps each
    bool operator==(const ProcessResources&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ProcessResources& r) {
    return os << r.descriptors.size() << " descriptors (" << r.descriptors.join(' ').toStdString()
              << "), " << r.mappedMemfds << " memfd mappings";
}

ProcessResources resourcesOf(const QString& pid) {
    ProcessResources r;
    const QDir fds("/proc/" + pid + "/fd");
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        r.descriptors << QFile::symLinkTarget(fds.filePath(fd)).section('/', -1);
    r.descriptors.sort();
    QFile maps("/proc/" + pid + "/maps");
    if (maps.open(QIODevice::ReadOnly))
        r.mappedMemfds = QString::fromLatin1(maps.readAll()).count("/memfd:");
    return r;
}

// The bus thread lets go of the last message it sent (and the descriptors in
// it) a moment after the reply is in: read once nothing changes any more.
ProcessResources settledResources(const QString& pid) {
    ProcessResources last = resourcesOf(pid);
    testing::waitFor(
        [&] {
            QThread::msleep(50);
            const ProcessResources now = resourcesOf(pid);
            return std::exchange(last, now) == now;
        },
        5000);
    return last;
}

template <typename Array>
void fillRandom(Array& a, uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < a.size(); ++i)
        a.data()[i] = static_cast<uint8_t>(rng());
}

class BusResources : public ::testing::Test {
  protected:
    void SetUp() override {
        // The host's undo history keeps what each call replaces, by design and
        // within its own bound; without it, what stays is what the link leaves.
        host_ = std::make_unique<HostProcess>(
            bus_, QStringList{"--headless", "--demo", "--undo-memory", "0"});
        conn_ = bus_.connect();
        client_ = DBusHostObject::connect(conn_);
        hostPid_ = QString::number(host_->process().processId());
    }

    // One round of arrays both ways: the program sends and receives Planes
    // and FrameStacks, so the host receives and sends them.
    void exchange(uint32_t seed) {
        const int32_t w = client_->Wex_BufferWidth(), h = client_->Wex_BufferHeight();
        Plane picture(w, h);
        fillRandom(picture, seed);
        client_->Wex_SetRBuffer(picture);
        const Plane back = client_->Wex_GetRBuffer();
        ASSERT_EQ(back(w / 2, h / 2), picture(w / 2, h / 2));
        const Plane green = client_->Wex_GetGBuffer();
        client_->Wex_SetGBuffer(green);

        const FrameStack frames = client_->Wex_GetAnimbrush_R();
        FrameStack changed = frames;
        fillRandom(changed, seed + 1);
        client_->Wex_SeAnimtBrush_R(changed);
        ASSERT_EQ(client_->Wex_GetAnimbrush_R()(1, 1, 0), changed(1, 1, 0));
        client_->Wex_SeAnimtBrush_G(client_->Wex_GetAnimbrush_G());
        client_->Wex_SetAnimBrushBFrame(changed.framePlane(1), 0);
    }

    PrivateBus bus_;
    std::unique_ptr<HostProcess> host_;
    QDBusConnection conn_{QString()};
    std::unique_ptr<DBusHostObject> client_;
    QString hostPid_;
};

TEST_F(BusResources, HundredsOfArraysLeaveNoDescriptorOrMemfdBehind) {
    ASSERT_GT(client_->Wex_GetAnimbrush_Totalframes(), 0);
    exchange(1);  // whatever the first exchange sets up for good is not a leak
    const ProcessResources program = settledResources("self");
    const ProcessResources host = settledResources(hostPid_);
    for (uint32_t round = 0; round < 60; ++round)
        exchange(round * 7 + 2);
    EXPECT_EQ(settledResources("self"), program) << "in the program";
    EXPECT_EQ(settledResources(hostPid_), host) << "in the host";
}

// The host object keeps each method's message for its next call, but not the
// arrays it carried: their descriptors, and so their memory, go when the call
// returns, whether the host took the array or refused it.
TEST_F(BusResources, ArraysSentAreLetGoWhenTheirCallReturns) {
    const int32_t w = client_->Wex_BufferWidth(), h = client_->Wex_BufferHeight();
    const ProcessResources before = settledResources("self");
    {
        Plane picture(w, h);
        fillRandom(picture, 5);
        client_->Wex_SetRBuffer(picture);
        EXPECT_THROW(client_->Wex_SetGBuffer(Plane(w + 1, h)), HostError);
        const FrameStack theirs = client_->Wex_GetAnimbrush_G();
        FrameStack frames(theirs.xBound(), theirs.yBound(), theirs.fBound());
        fillRandom(frames, 6);
        client_->Wex_SeAnimtBrush_B(frames);
        EXPECT_THROW(client_->Wex_SetAnimBrushAFrame(frames.framePlane(0), theirs.fBound() + 5),
                     HostError);
    }
    EXPECT_EQ(settledResources("self"), before);
}

// The most memory the process has ever had resident, in KiB.
qint64 peakResidentKiB(const QString& pid) {
    QFile status("/proc/" + pid + "/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// An array struct over a sparse sealed memfd: huge, yet costing nothing
// until someone reads it.
QVariant sparseArray(std::initializer_list<int32_t> bounds) {
    size_t bytes = 1;
    for (int32_t b : bounds)
        bytes *= static_cast<size_t>(b + 1);
    const int fd = testing::zeroMemfd(bytes, true);
    const QVariant arg = testing::arrayArgument(bounds, fd);
    ::close(fd);
    return arg;
}

TEST_F(BusResources, ArraysThatDoNotFitAreRefusedBeforeTheirBytesAreRead) {
    const qint64 peakBefore = peakResidentKiB(hostPid_);
    ASSERT_GT(peakBefore, 0);
    const QVariant huge = sparseArray({32767, 16383});  // 512 MiB
    struct Case {
        const char* method;
        QVariantList args;
    };
    const Case cases[] = {
        {"Wex_SetRBuffer", {huge}},
        {"Wex_SetFF", {huge, huge}},
        {"Wex_SetBrushABuffer", {huge}},
        {"Wex_SeAnimtBrush_G", {sparseArray({4095, 4095, 31})}},
    };
    for (const Case& c : cases) {
        QDBusMessage call = QDBusMessage::createMethodCall(bus::kHostService, bus::kHostPath,
                                                           bus::kHostInterface, c.method);
        call.setArguments(c.args);
        const QDBusMessage reply = conn_.call(call);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.method;
        EXPECT_TRUE(reply.errorMessage().contains("does not fit") ||
                    reply.errorMessage().contains("bounds"))
            << c.method << ": " << reply.errorMessage().toStdString();
    }
    EXPECT_LT(peakResidentKiB(hostPid_) - peakBefore, 32 * 1024)
        << "the host read or copied an array it refused";
    EXPECT_GT(client_->Wex_BufferWidth(), 0);
}

// The memfd a receiver gets, read with plain read() from where it stands.
std::vector<uint8_t> readFromCurrentPosition(const QDBusUnixFileDescriptor& fd) {
    std::vector<uint8_t> bytes(64 * 1024);
    size_t done = 0;
    for (ssize_t r;
         (r = ::read(fd.fileDescriptor(), bytes.data() + done, bytes.size() - done)) > 0;) {
        done += static_cast<size_t>(r);
        if (done == bytes.size()) bytes.resize(bytes.size() * 2);
    }
    bytes.resize(done);
    return bytes;
}

TEST_F(BusResources, ReceivedMemfdsStartAtTheirFirstByte) {
    const Plane brush = client_->Wex_GetBrushRBuffer();
    const FrameStack frames = client_->Wex_GetAnimbrush_A();
    struct Case {
        const char* method;
        int boundCount;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"Wex_GetBrushRBuffer", 2, {brush.data(), brush.data() + brush.size()}},
        {"Wex_GetAnimbrush_A", 3, {frames.data(), frames.data() + frames.size()}},
    };
    for (const Case& c : cases) {
        // Twice: a second receiver of the same unchanged array must not find
        // the position the first one left.
        for (int time = 0; time < 2; ++time) {
            const QDBusMessage reply = conn_.call(QDBusMessage::createMethodCall(
                bus::kHostService, bus::kHostPath, bus::kHostInterface, c.method));
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.method;
            const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
            int32_t bound = 0;
            QDBusUnixFileDescriptor fd;
            arg.beginStructure();
            for (int i = 0; i < c.boundCount; ++i)
                arg >> bound;
            arg >> fd;
            arg.endStructure();
            EXPECT_EQ(readFromCurrentPosition(fd), c.expected) << c.method << " time " << time;
        }
    }
}

}  // namespace
}  // namespace wex

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
