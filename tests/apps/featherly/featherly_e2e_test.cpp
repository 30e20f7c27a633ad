// Featherly_pb against the stand-in host on a real bus: the program's own
// executable for start-up and hand-over, and its window in this process,
// bound to the host over the bus, for the buttons that no one outside the
// program can press.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>
#include <memory>

#include "apps/Featherly_pb/transparency_window.h"
#include "automation/bus_names.h"
#include "automation/dbus_host_object.h"
#include "featherly_test_support.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/recording_services.h"
#include "frame/hand_over.h"
#include "frame/startup.h"
#include "private_bus.h"

namespace wex {
namespace {

using testing::HostProcess;
using testing::PrivateBus;
using testing::waitFor;

TEST(FeatherlyEndToEnd, StartsOnTheDemoBrushHandsOverAndEndsWhenUnloaded) {
    PrivateBus bus;
    HostProcess host(bus, {"--headless", "--demo"});
    QDBusConnection conn = bus.connect();
    QProcess program;
    program.setProcessEnvironment(bus.environment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(testing::programExecutable("Featherly_pb"));
    ASSERT_TRUE(program.waitForStarted());
    // The wallpaper is asked last in the load handler, which runs when the
    // host shows the window.
    ASSERT_TRUE(waitFor([&] { return testing::callLog(conn).contains("Wex_WallpaperFilename()"); }))
        << program.readAll().toStdString();

    EXPECT_EQ(testing::callLog(conn), testing::featherlyStartupCalls());
    EXPECT_TRUE(testing::controlList(conn, "Messages").isEmpty());

    const QString name = testing::busNameOf(conn, program.processId());
    ASSERT_FALSE(name.isEmpty());
    conn.call(
        QDBusMessage::createMethodCall(name, "/Forms/Featherly", bus::kFormInterface, "Unload"),
        QDBus::NoBlock);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
}

TEST(FeatherlyEndToEnd, WithoutABrushTheHostSaysSoAndTheProgramEnds) {
    PrivateBus bus;
    HostProcess host(bus, {"--headless"});
    QDBusConnection conn = bus.connect();
    QProcess program;
    program.setProcessEnvironment(bus.environment());
    program.start(testing::programExecutable("Featherly_pb"));
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(testing::controlList(conn, "Messages"), QStringList({"No brush"}));
    EXPECT_EQ(testing::callLog(conn), QStringList({"Wex_GetBrushWidth()", "Wex_GetBrushHeight()",
                                                   "Wex_MessageBox(\"No brush\")"}));
}

TEST(FeatherlyEndToEnd, ApplyLeavesTheHostsBrushWithTheFeatheredAlpha) {
    PrivateBus bus;
    HostProcess hostProcess(bus, {"--headless", "--demo"});
    // A connection of this test's own rather than the session bus, which a
    // process binds once and for all.
    QDBusConnection conn = bus.connect();
    const std::unique_ptr<DBusHostObject> host = DBusHostObject::connect(conn);
    transparency::BrushStore fetched;
    ASSERT_TRUE(FetchBrush(*host, fetched.W, fetched.H, fetched.working, fetched.backup));
    transparency::TransparencyStore expected;
    expected.brush = fetched;
    expected.S = 3;
    transparency::DoTransparency(expected);
    ASSERT_NE(expected.brush.working.a, fetched.backup.a);

    // Handed over as the start-up routine does, on this connection.
    RecordingServices services;
    auto window = std::make_unique<TransparencyWindow>(*host, services, fetched);
    host->Wex_SendFormObject(exportWindow(*window, "Featherly", window.get(), conn), 0);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); })) << "the host shows the window";

    window->softness()->setValue(3);
    QTest::mouseClick(window->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(services.calls().empty());
    EXPECT_EQ(host->Wex_GetBrushABuffer(), expected.brush.working.a);
    EXPECT_EQ(host->Wex_GetBrushRBuffer(), fetched.backup.r) << "the colours stay as they were";

    QTest::mouseClick(window->restoreButton(), Qt::LeftButton);
    EXPECT_EQ(host->Wex_GetBrushABuffer(), fetched.backup.a);
}

}  // namespace
}  // namespace wex
