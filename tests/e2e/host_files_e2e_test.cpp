// Files that are not pictures, or that claim far more picture than they hold,
// handed to a real host on a private bus as a program or a script would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>

#include "automation/bus_names.h"
#include "automation/dbus_host_object.h"
#include "host/codec/bmp.h"
#include "private_bus.h"

namespace wex {
namespace {

using testing::hostBrush;
using testing::HostProcess;
using testing::PrivateBus;

// 60 bytes that claim a 16384 x 16384 RLE8 picture of one end-of-bitmap code.
const QByteArray kRleBomb = QByteArray::fromHex(
    "424d3c000000000000003a0000002800000000400000004000000100080001000000020000000000000000000000"
    "0100000000000000000000000001");

// A refusal must come at once: a host blocked in open() or reading for ever
// would not answer within this time at all.
constexpr int kAnswerMs = 1000;

QDBusMessage callWithin(QDBusConnection& conn, const char* path, const char* interface,
                        const QString& method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(bus::kHostService, path, interface, method);
    call.setArguments(args);
    return conn.call(call, QDBus::Block, kAnswerMs);
}

class HostFilesTest : public ::testing::Test {
  protected:
    void start(const QStringList& args) {
        host = std::make_unique<HostProcess>(bus, args);
        conn = bus.connect();
        client = DBusHostObject::connect(conn);
    }
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    PrivateBus bus;
    QTemporaryDir dir;
    std::unique_ptr<HostProcess> host;
    QDBusConnection conn{QString()};
    std::unique_ptr<DBusHostObject> client;
};

TEST_F(HostFilesTest, NonPicturesAndBombsAreRefusedAtOnceAndChangeNothing) {
    start({"--headless", "--demo"});
    const QString fifo = dir.filePath("pipe.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    writeFile("bomb.bmp", kRleBomb);
    const QString bomb = dir.filePath("bomb.bmp");
    const PlaneSet before = hostBrush(*client);
    ASSERT_GT(before.r.xBound(), 0);

    struct Case {
        const char* path;
        const char* interface;
        QString method;
        QString file;
        const char* reason;
    };
    const Case cases[] = {
        {bus::kHostPath, bus::kHostInterface, "Wex_LoadBMPtoBrush", fifo, "not a regular file"},
        {bus::kHostPath, bus::kHostInterface, "Wex_LoadTargatoBrush", "/dev/zero",
         "not a regular file"},
        {bus::kHostPath, bus::kHostInterface, "Wex_LoadBMPtoBrush", bomb, "cannot describe"},
        {bus::kControlPath, bus::kControlInterface, "LoadBrush", fifo, "not a regular file"},
        {bus::kControlPath, bus::kControlInterface, "LoadPicture", "/dev/zero",
         "not a regular file"},
        {bus::kControlPath, bus::kControlInterface, "LoadPicture", bomb, "cannot describe"},
    };
    for (const Case& c : cases) {
        const QVariantList args = QString(c.interface) == bus::kHostInterface
                                      ? QVariantList{c.file, false}
                                      : QVariantList{c.file};
        const QDBusMessage reply = callWithin(conn, c.path, c.interface, c.method, args);
        const std::string what = c.method.toStdString() + " " + c.file.toStdString();
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << what << ": no refusal in time";
        EXPECT_TRUE(reply.errorMessage().contains(c.file))
            << what << ": " << reply.errorMessage().toStdString();
        EXPECT_TRUE(reply.errorMessage().contains(c.reason))
            << what << ": " << reply.errorMessage().toStdString();
        EXPECT_EQ(hostBrush(*client), before) << what;
        EXPECT_EQ(client->Wex_BufferWidth(), 640) << what;
    }
}

TEST_F(HostFilesTest, PicturesOverTheLimitAreRefusedWithTheLimitNamed) {
    start({"--headless", "--max-pixels", "400"});
    const codec::RgbaImage small(20, 20), large(21, 20);
    const auto asBytes = [](const std::vector<uint8_t>& v) {
        return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
    };
    writeFile("small.bmp", asBytes(codec::encodeBmp(small)));
    writeFile("large.bmp", asBytes(codec::encodeBmp(large)));

    client->Wex_LoadBMPtoBrush(dir.filePath("small.bmp"), false);
    EXPECT_EQ(client->Wex_GetBrushWidth(), 20);
    const PlaneSet loaded = hostBrush(*client);
    for (const auto& [method, args] :
         {std::pair{QString("Wex_LoadBMPtoBrush"), QVariantList{dir.filePath("large.bmp"), false}},
          std::pair{QString("Wex_CreateEmptyBrush"), QVariantList{21, 20}}}) {
        const QDBusMessage reply =
            callWithin(conn, bus::kHostPath, bus::kHostInterface, method, args);
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << method.toStdString();
        EXPECT_TRUE(reply.errorMessage().contains("limit of 400 pixels"))
            << reply.errorMessage().toStdString();
        EXPECT_EQ(hostBrush(*client), loaded) << method.toStdString();
    }
}

}  // namespace
}  // namespace wex
