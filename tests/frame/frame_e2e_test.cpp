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

// Path of the probe program, which these tests start as a child process.
QString probeExecutable() {
    return testing::buildPath("tests/frame/frame_probe");
}

// Starts the probe on the bus and waits until the host has shown its window;
// returns what the probe printed by then.
QString startShownProbe(PrivateBus& bus, QProcess& probe) {
    // The probe runs with the private bus's environment, so it finds the host started on that bus.
    probe.setProcessEnvironment(bus.environment());
    probe.start(probeExecutable());
    QString out;
    // Output is added to on every poll, since readAllStandardOutput drains what it returns. The
    // wait ends when the probe reports its window shown at its fixed 251x163 size. A failed start
    // skips the polling altogether.
    const bool shown = probe.waitForStarted() && testing::waitFor([&] {
                           out += QString::fromLocal8Bit(probe.readAllStandardOutput());
                           return out.contains("shown 251x163");
                       });
    // On failure, both output streams are printed to show how far the start-up got.
    EXPECT_TRUE(shown) << out.toStdString() << probe.readAllStandardError().toStdString();
    return out;
}

TEST(FrameEndToEnd, HandsOverIsShownAndEndsWhenClosed) {
    PrivateBus bus;
    HostProcess host(bus, {"--headless"});
    QProcess probe;
    const QString out = startShownProbe(bus, probe);
    ASSERT_FALSE(HasFailure());

    QDBusConnection conn = bus.connect();
    const QStringList calls = testing::callLog(conn);
    // indexOf gives -1 for a call that never happened. In that case the ordering check below fails
    // rather than passing by accident.
    const int pens = calls.indexOf("Wex_GetInterfacePen(\"background\")");
    const int handOver = calls.indexOf("Wex_SendFormObject(form /Forms/Probe, 0)");
    ASSERT_GE(handOver, 0) << calls.join("\n").toStdString();
    EXPECT_GT(pens, handOver) << "the window is themed when it loads, after the hand-over";

    // The probe prints its bus name on a line of its own. The text after "bus name " up to the
    // newline is the destination for Unload.
    const QString name = out.section("bus name ", 1).section('\n', 0, 0).trimmed();
    QDBusMessage unload =
        QDBusMessage::createMethodCall(name, "/Forms/Probe", bus::kFormInterface, "Unload");
    // No reply is awaited. The probe's exit is waited for instead.
    conn.call(unload, QDBus::NoBlock);
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0);
}

// The probe must notice on its own that the host has gone and end within the 30-second wait,
// reporting a plain message rather than a raw disconnection error.
TEST(FrameEndToEnd, EndsWithAPlainMessageWhenItsHostIsKilled) {
    PrivateBus bus;
    HostProcess host(bus, {"--headless"});
    QProcess probe;
    startShownProbe(bus, probe);
    ASSERT_FALSE(HasFailure());

    host.process().kill();
    ASSERT_TRUE(probe.waitForFinished(30000)) << "the window stayed open without its host";
    EXPECT_NE(probe.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(probe.readAllStandardError());
    EXPECT_TRUE(err.contains("Wexfield has closed, so frame_probe cannot go on and closes too."))
        << err.toStdString();
    EXPECT_FALSE(err.contains("disconnected")) << err.toStdString();
}

// No host is started here. The probe must end with a non-zero code and a reason on standard error,
// without ever reporting a shown window.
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

// A core application is enough because this process only makes bus calls and creates no widgets.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
