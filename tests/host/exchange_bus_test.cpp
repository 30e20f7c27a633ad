// The control interface's file exchange end to end: a real wexfield-host
// on a private bus, called by method name as a script would.
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "automation/bus_names.h"
#include "formats/animated_webp.h"
#include "formats/file_bytes.h"
#include "formats/gimp_pipe.h"
#include "private_bus.h"

namespace wex {
namespace {

using testing::controlCall;

// Each test gets its own host process on its own bus. Members are destroyed in reverse order, so
// the connection and host go before bus_, and dir_, a temporary directory, is removed first.
class ExchangeBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Started headless with demo content, so a brush and an animated brush are there to export
        // without importing anything first.
        host_ = std::make_unique<testing::HostProcess>(bus_, QStringList{"--headless", "--demo"});
        // conn_ starts as an unconnected connection with an empty name and only reaches the
        // private bus here.
        conn_ = bus_.connect();
    }

    // The answer's first value; fails the test on an error reply.
    QVariant call(const QString& method, const QVariantList& args) {
        const QDBusMessage reply = controlCall(conn_, method, args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
        // value(0) yields an empty QVariant for a reply without arguments, so methods that return
        // nothing can go through call too.
        return reply.arguments().value(0);
    }
    // The error's text; fails the test on a reply.
    QString failure(const QString& method, const QVariantList& args) {
        const QDBusMessage reply = controlCall(conn_, method, args);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << method.toStdString();
        return reply.errorMessage();
    }
    std::vector<uint8_t> bytesOf(const QString& name) {
        // Reads whatever the host wrote, up to 1 GiB.
        return formats::readFileBytes(QFile::encodeName(dir_.filePath(name)).toStdString(),
                                      1 << 30);
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    testing::PrivateBus bus_;
    std::unique_ptr<testing::HostProcess> host_;
    QDBusConnection conn_{QString()};
    QTemporaryDir dir_;
};

TEST_F(ExchangeBusTest, BrushesTravelThroughGimpFiles) {
    call("ExportBrush", {path("demo.gbr")});
    const formats::GimpBrush demo = formats::decodeGbr(bytesOf("demo.gbr"));
    EXPECT_EQ(demo.name, "demo");
    call("ClearBrush", {});
    call("ImportBrush", {path("demo.gbr")});
    call("ExportBrush", {path("again.gbr")});
    EXPECT_TRUE(formats::decodeGbr(bytesOf("again.gbr")).pixels == demo.pixels);

    // A single-file format counts as one file written.
    EXPECT_EQ(call("ExportAnimBrush", {path("demo.gih")}).toInt(), 1);
    const formats::GimpPipe pipe = formats::decodeGih(bytesOf("demo.gih"));
    // An empty note means the pipe imported with nothing to report.
    EXPECT_EQ(call("ImportAnimBrush", {path("demo.gih")}).toString(), QString());
    EXPECT_EQ(call("ExportAnimBrush", {path("demo.webp")}).toInt(), 1);
    const formats::WebpAnimation anim = formats::decodeAnimatedWebp(bytesOf("demo.webp"));
    int32_t shown = 0;
    for (int32_t d : anim.delaysMs)
        shown += d;
    // The WebP's delays add up to 80 ms for each frame of the pipe.
    EXPECT_EQ(shown, pipe.frames.r.frames() * 80);
    EXPECT_TRUE(anim.frames.r.framePlane(0) == pipe.frames.r.framePlane(0));
}

TEST_F(ExchangeBusTest, FailuresReachTheCallerNamingTheFile) {
    EXPECT_TRUE(failure("ImportBrush", {path("missing.gbr")}).contains("missing.gbr"));
    // A .png name for an animated brush is refused with a format message even though no such file
    // exists.
    EXPECT_TRUE(failure("ImportAnimBrush", {path("frames.png")}).contains("cannot tell"));
    // The demo host has no force field until one is created.
    EXPECT_TRUE(failure("ExportForceField", {path("f.fga")}).contains("no force field"));
    EXPECT_TRUE(
        failure("ExportForceFieldWithin", {path("f.fga"), QString("1 2")}).contains("six numbers"));
}

TEST_F(ExchangeBusTest, ForceFieldsLeaveAsVectorFieldAndFlowMap) {
    // Wex_CreateFF is sent on the host interface itself, not through controlCall, and must succeed
    // before any force-field export.
    QDBusMessage create = QDBusMessage::createMethodCall(bus::kHostService, bus::kHostPath,
                                                         bus::kHostInterface, "Wex_CreateFF");
    ASSERT_EQ(conn_.call(create).type(), QDBusMessage::ReplyMessage);
    call("ExportForceField", {path("field.fga")});
    call("ExportForceFieldWithin", {path("box.fga"), QString("-1 -1 -1 1 1 1")});
    call("ExportForceField", {path("flow.png")});
    // Collects the file's text up to and including its lines-th newline, or the whole file if it
    // has fewer lines.
    const auto head = [&](const QString& name, size_t lines) {
        const std::vector<uint8_t> b = bytesOf(name);
        std::string text;
        for (auto it = b.begin(); it != b.end() && lines > 0; ++it) {
            text += static_cast<char>(*it);
            lines -= *it == '\n';
        }
        return text;
    };
    // Default bounds are half the 640 x 480 picture each way and ±0.5 in depth; the first vector
    // is 0, 0, 0.
    EXPECT_EQ(head("field.fga", 4), "640, 480, 1,\n-320, -240, -0.5,\n320, 240, 0.5,\n0, 0, 0,\n");
    EXPECT_EQ(head("box.fga", 4), "640, 480, 1,\n-1, -1, -1,\n1, 1, 1,\n0, 0, 0,\n");
    const QImage flow(path("flow.png"));
    EXPECT_EQ(flow.size(), QSize(640, 480));
    // Red and green are the field's x and y bytes, and 128 in both matches the zero vector in the
    // text file.
    EXPECT_EQ(flow.pixel(10, 10), qRgb(128, 128, 0));
}

}  // namespace
}  // namespace wex
