// Arrays as a peer sends them to the host: a Plane (iih) or FrameStack (iiih)
// argument whose bounds and descriptor come from the input, carried over a
// real bus, so the reader gets exactly what the host's dispatcher hands it.
//
// Input: byte 0 chooses the argument (bit 0: a FrameStack), what is sent as
// its descriptor (bit 1: a pipe instead of a memfd) and the memfd's seals
// (bits 2 to 5: shrink, grow, write, seal); bytes 1 to 12 are three
// little-endian bounds (a Plane uses the first two); the rest fills the memfd.
//
// Besides surviving any argument, an accepted array must have the bounds sent
// and hold the memfd's bytes, and the receiver must close every descriptor it
// was given: a leak there is invisible to the sanitizers but ends the host.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "automation/wire.h"

namespace {

using namespace wex;

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The memfds made here, by name, so that they can be counted.
constexpr char kMemfdName[] = "wexfield-fuzz";
constexpr std::string_view kMemfdPath = "/memfd:wexfield-fuzz";

// The argument as the input describes it, marshalled straight into the
// message (a standalone QDBusArgument would keep a duplicate descriptor).
struct SentArray {
    bool stack = false;
    int32_t bounds[3] = {0, 0, 0};
    QDBusUnixFileDescriptor fd;
};

QDBusArgument& operator<<(QDBusArgument& arg, const SentArray& a) {
    arg.beginStructure();
    arg << a.bounds[0] << a.bounds[1];
    if (a.stack) arg << a.bounds[2];
    arg << a.fd;
    arg.endStructure();
    return arg;
}
// Only ever sent; the receiver reads the argument through the wire layer.
const QDBusArgument& operator>>(const QDBusArgument& arg, SentArray&) {
    return arg;
}

struct Input {
    SentArray array;
    std::vector<uint8_t> content;
};

int32_t littleEndian(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                uint32_t{p[3]} << 24);
}

int memfdOf(const std::vector<uint8_t>& content, uint8_t flags) {
    const int fd = ::memfd_create(kMemfdName, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) finding("cannot create a memfd");
    if (!content.empty() &&
        ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
        finding("cannot fill a memfd");
    const int seals = ((flags >> 2) & 1 ? F_SEAL_SHRINK : 0) |
                      ((flags >> 3) & 1 ? F_SEAL_GROW : 0) | ((flags >> 4) & 1 ? F_SEAL_WRITE : 0) |
                      ((flags >> 5) & 1 ? F_SEAL_SEAL : 0);
    if (seals && ::fcntl(fd, F_ADD_SEALS, seals) != 0) finding("cannot seal a memfd");
    return fd;
}

// A pipe's read end, holding the content as far as the pipe takes it.
int pipeOf(const std::vector<uint8_t>& content) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) finding("cannot make a pipe");
    if (!content.empty()) (void)!::write(ends[1], content.data(), content.size());
    ::close(ends[1]);
    return ends[0];
}

std::optional<Input> inputOf(const uint8_t* data, size_t size) {
    constexpr size_t kHead = 13;
    if (size < kHead) return std::nullopt;
    Input in;
    const uint8_t flags = data[0];
    in.array.stack = flags & 1;
    for (int i = 0; i < 3; ++i)
        in.array.bounds[i] = littleEndian(data + 1 + 4 * i);
    in.content.assign(data + kHead, data + size);
    const int fd = (flags & 2) ? pipeOf(in.content) : memfdOf(in.content, flags);
    in.array.fd.giveFileDescriptor(fd);
    return in;
}

template <typename Array>
void checkAccepted(const Array& array, const Input& sent) {
    const int32_t* b = sent.array.bounds;
    if (array.xBound() != b[0] || array.yBound() != b[1])
        finding("an accepted array has other bounds than were sent");
    if constexpr (std::is_same_v<Array, FrameStack>)
        if (array.fBound() != b[2]) finding("an accepted frame stack has another frame bound");
    if (array.size() != sent.content.size() ||
        (array.size() && std::memcmp(array.data(), sent.content.data(), array.size()) != 0))
        finding("an accepted array does not hold the memfd's bytes");
}

// The host's side: reads the one argument as the dispatcher would.
class Receiver : public QDBusVirtualObject {
  public:
    const Input* sent = nullptr;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QVariant arg = message.arguments().value(0);
        try {
            if (sent->array.stack)
                checkAccepted(Wire<FrameStack>::get(arg, message), *sent);
            else
                checkAccepted(Wire<Plane>::get(arg, message), *sent);
        } catch (const WireError&) {
            // Refused with a reason, which the dispatcher sends back as an error.
        }
        connection.send(message.createReply());
        return true;
    }
};

// The memfds this program made that are still open: every one the reader
// was handed must be closed once the call is over.
int openArrayMemfds() {
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    char target[256];
    while (dirent* entry = ::readdir(dir)) {
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        count += n > 0 && std::string_view(target, n).starts_with(kMemfdPath);
    }
    ::closedir(dir);
    return count;
}

// Two connections to the bus the fuzzer runs in (scripts/fuzz starts a
// private one): the host's, which reads the arrays, and a peer's.
struct Link {
    Receiver receiver;
    QDBusConnection hostSide =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fuzz-host"));
    QDBusConnection peer =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fuzz-peer"));

    Link() {
        if (!hostSide.isConnected() || !peer.isConnected())
            finding("no session bus: run this inside dbus-run-session");
        if (!(peer.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
            finding("the bus cannot pass file descriptors");
        hostSide.registerVirtualObject(QStringLiteral("/fuzz"), &receiver);
    }

    void deliver(const Input& in) {
        receiver.sent = &in;
        {
            QDBusMessage call =
                QDBusMessage::createMethodCall(hostSide.baseService(), QStringLiteral("/fuzz"),
                                               QStringLiteral("wex.Fuzz"), QStringLiteral("Take"));
            call << QVariant::fromValue(in.array);
            QDBusPendingCallWatcher watcher(peer.asyncCall(call));
            QEventLoop loop;
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop,
                             &QEventLoop::quit);
            if (!watcher.isFinished()) loop.exec();
            if (watcher.isError()) finding("the call carrying the array failed");
        }
        receiver.sent = nullptr;
    }
};

Link* peerLink = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    qDBusRegisterMetaType<SentArray>();
    static Link link;
    peerLink = &link;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        const std::optional<Input> in = inputOf(data, size);
        if (!in) return 0;
        peerLink->deliver(*in);
    }
    // The bus library may still hold the last message for a moment; a reader
    // that keeps descriptors passes this bound within a few inputs.
    constexpr int kLingering = 4;
    if (openArrayMemfds() > kLingering) finding("the reader keeps the memfds it was handed");
    return 0;
}
