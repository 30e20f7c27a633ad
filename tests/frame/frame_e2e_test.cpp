// The plug-in frame on a real bus: start-up, hand-over, the host's Show call,
// and the program's end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>

#include "automation/bus_names.h"
#include "private_bus.h"

namespace wex {
namespace {

using testing::HostProcess;
using testing::PrivateBus;

QString probeExecutable() {
    return testing::buildPath("tests/frame/frame_probe");
}

TEST(FrameEndToEnd, HandsOverIsShownAndEndsWhenClosed) {
    PrivateBus bus;
    HostProcess host(bus, {"--headless"});
    QProcess probe;
    probe.setProcessEnvironment(bus.environment());
    probe.start(probeExecutable());
    ASSERT_TRUE(probe.waitForStarted());
    QString out;
    auto read = [&] {
        out += QString::fromLocal8Bit(probe.readAllStandardOutput());
        return out;
    };
    ASSERT_TRUE(testing::waitFor([&] { return read().contains("shown 251x163"); }))
        << out.toStdString() << probe.readAllStandardError().toStdString();

    QDBusConnection conn = bus.connect();
    const QStringList calls = testing::callLog(conn);
    const int pens = calls.indexOf("Wex_GetInterfacePen(\"background\")");
    const int handOver = calls.indexOf("Wex_SendFormObject(form /Forms/Probe, 0)");
    ASSERT_GE(handOver, 0) << calls.join("\n").toStdString();
    EXPECT_GT(pens, handOver) << "the window is themed when it loads, after the hand-over";

    const QString name = out.section("bus name ", 1).section('\n', 0, 0).trimmed();
    QDBusMessage unload =
        QDBusMessage::createMethodCall(name, "/Forms/Probe", bus::kFormInterface, "Unload");
    conn.call(unload, QDBus::NoBlock);
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0);
}

TEST(FrameEndToEnd, EndsWithAPlainMessageWhenItsHostIsKilled) {
    PrivateBus bus;
    HostProcess host(bus, {"--headless"});
    QProcess probe;
    probe.setProcessEnvironment(bus.environment());
    probe.start(probeExecutable());
    ASSERT_TRUE(probe.waitForStarted());
    QString out;
    ASSERT_TRUE(testing::waitFor([&] {
        out += QString::fromLocal8Bit(probe.readAllStandardOutput());
        return out.contains("shown");
    })) << out.toStdString();

    host.process().kill();
    ASSERT_TRUE(probe.waitForFinished(30000)) << "the window stayed open without its host";
    EXPECT_NE(probe.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(probe.readAllStandardError());
    EXPECT_TRUE(err.contains("Wexfield has closed, so frame_probe cannot go on and closes too."))
        << err.toStdString();
    EXPECT_FALSE(err.contains("disconnected")) << err.toStdString();
}

TEST(FrameEndToEnd, WithoutAHostEndsAtOnceAndSaysWhy) {
    PrivateBus bus;
    QProcess probe;
    probe.setProcessEnvironment(bus.environment());
    probe.start(probeExecutable());
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_NE(probe.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(probe.readAllStandardError());
    EXPECT_TRUE(err.contains("Wexfield is not running: ")) << err.toStdString();
    EXPECT_FALSE(QString(probe.readAllStandardOutput()).contains("shown"));
}

}  // namespace
}  // namespace wex

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
