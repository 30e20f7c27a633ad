// Starloom_pb against the stand-in host on a real bus: the program's own
// executable for start-up, hand-over and the first brush, and its windows in
// this process, bound to the host over the bus, for picking a sample and
// "Begin", which no one outside the program can press.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "apps/Starloom_pb/animated_brush_window.h"
#include "apps/Starloom_pb/fx_brush_window.h"
#include "automation/bus_names.h"
#include "automation/dbus_host_object.h"
#include "forms/controls.h"
#include "forms/file_list_box.h"
#include "forms/kv_button.h"
#include "forms/recording_services.h"
#include "private_bus.h"
#include "starloom_fixture.h"

namespace wex {
namespace {

using testing::asHostKeepsIt;
using testing::HostProcess;
using testing::PrivateBus;
using testing::SampleFolder;
using testing::waitFor;

using testing::callLog;
using testing::controlCall;

using testing::hostBrush;

// The program runs as its own executable here, so its calls are read from the host process's call
// log through control calls rather than from a recorder.
TEST(StarloomEndToEnd, StartsOnTheFirstSampleMakesItTheHostsBrushAndEndsWhenUnloaded) {
    const SampleFolder folder;
    PrivateBus bus;
    HostProcess hostProcess(bus, {"--headless", "--demo"});
    QDBusConnection conn = bus.connect();
    const std::unique_ptr<DBusHostObject> host = DBusHostObject::connect(conn);
    // Mode and steps are set before the log is cleared. The program therefore has to read Airbrush
    // and 4 from the host and put them back.
    host->Wex_SetBrushMode("Airbrush");
    host->Wex_SetBrushSteps(4);
    controlCall(conn, "ClearCallLog");

    QProcess program;
    program.setProcessEnvironment(bus.environment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setWorkingDirectory(folder.path());
    program.start(testing::programExecutable("Starloom_pb"));
    ASSERT_TRUE(program.waitForStarted());
    // Restoring steps to 4 is the last call of the first brush, so once it is logged the whole
    // start-up sequence is in the log.
    ASSERT_TRUE(waitFor([&] { return callLog(conn).contains("Wex_SetBrushSteps(4)"); }))
        << program.readAll().toStdString() << callLog(conn).join("\n").toStdString();

    QStringList expected = {"Wex_SendFormObject(form /Forms/Starloom, 0)"};
    for (const char* pen : {"background", "outline", "text", "textbackground", "trim"})
        expected << QString("Wex_GetInterfacePen(\"%1\")").arg(pen);
    expected << "Wex_GetBrushMode()"
             << "Wex_GetBrushSteps()"
             << "Wex_CreateEmptyBrush(120, 120)";
    for (const char* c : {"R", "G", "B", "A"})
        expected << QString("Wex_SetBrush%1Buffer(plane 120x120)").arg(c);
    expected << "Wex_ActivateCustomBrush()"
             << "Wex_Refresh_BrushDisplays()"
             << "Wex_SetBrushMode(\"Airbrush\")"
             << "Wex_SetBrushSteps(4)";
    EXPECT_EQ(callLog(conn), expected);
    // The host's Messages control call has to return an empty list, meaning start-up showed
    // nothing.
    EXPECT_TRUE(controlCall(conn, "Messages").arguments().value(0).toStringList().isEmpty());
    const halo::RgbPlanes first = testing::renderStill(settingsFor(folder, folder.names().first()));
    EXPECT_EQ(hostBrush(*host), asHostKeepsIt(first, 120));

    // The program's bus name is looked up from its process id. Unloading its form over the bus has
    // to end the process normally with exit code 0.
    const QString name = testing::busNameOf(conn, program.processId());
    ASSERT_FALSE(name.isEmpty());
    // NoBlock sends Unload without waiting for a reply; the test then waits up to 30 seconds for
    // the process to finish.
    conn.call(
        QDBusMessage::createMethodCall(name, "/Forms/Starloom", bus::kFormInterface, "Unload"),
        QDBus::NoBlock);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
}

TEST(StarloomEndToEnd, PickingASampleAndBeginWithThirtyFramesReachTheHost) {
    const SampleFolder folder;
    PrivateBus bus;
    HostProcess hostProcess(bus, {"--headless", "--demo"});
    // This process's session bus becomes the private one: the window is
    // exported there and the host shows it from there. No other test of this
    // program uses the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    // Called with no connection after the environment change, so it goes to the session bus, which
    // is now the private one.
    const std::unique_ptr<DBusHostObject> host = DBusHostObject::connect();
    QDBusConnection conn = bus.connect();

    RecordingServices services;
    ASSERT_TRUE(startStarloom(*host, services));
    // The window registered under /Forms/Starloom is owned here and deleted when the test ends.
    const std::unique_ptr<FxBrushWindow> window(
        dynamic_cast<FxBrushWindow*>(LocalWindows::find("/Forms/Starloom")));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); })) << "the host shows the window";

    FileListBox* files = window->fileList();
    const QList<QListWidgetItem*> nebula = files->findItems("nebula.lfs", Qt::MatchExactly);
    ASSERT_EQ(nebula.size(), 1);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                      files->visualItemRect(nebula.first()).center());
    // Waits for the nebula render to finish. No service calls means no message was shown.
    ASSERT_TRUE(waitFor([&] { return !window->rendering(); }));
    EXPECT_TRUE(services.calls().empty());
    const fxbrush::EffectSettings settings = settingsFor(folder, "nebula.lfs");
    EXPECT_EQ(hostBrush(*host), asHostKeepsIt(testing::renderStill(settings), 120));

    QTest::mouseClick(window->animatedButton(), Qt::LeftButton);
    AnimatedBrushWindow* animated = window->animatedWindow();
    ASSERT_NE(animated, nullptr);
    // The animated window opens with 30 frames, the count the host is later expected to hold.
    ASSERT_EQ(animated->frameCount()->text(), "30");
    QTest::mouseClick(animated->beginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !animated->running(); }));
    EXPECT_TRUE(services.calls().empty());

    const QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The host's SaveAnimBrush control call gets a file pattern inside the temporary folder and
    // has to reply with 30.
    const QDBusMessage saved = controlCall(conn, "SaveAnimBrush", {out.filePath("frame_%02d.png")});
    EXPECT_EQ(saved.arguments().value(0).toInt(), 30) << saved.errorMessage().toStdString();
    const FrameStack red = host->Wex_GetAnimbrush_R();
    const FrameStack alpha = host->Wex_GetAnimbrush_A();
    ASSERT_EQ(red.frames(), 30);
    // Only the first and last frames are compared, red and alpha. Each is checked against a
    // reference frame rendered with noise and streak speeds of 10 and cleared as the host keeps
    // it.
    for (int16_t f : {0, 29}) {
        const PlaneSet expected = asHostKeepsIt(testing::renderFrame(settings, 10, 10, f), 120);
        EXPECT_EQ(red.framePlane(f), expected.r) << "frame " << f;
        EXPECT_EQ(alpha.framePlane(f), expected.a) << "frame " << f;
    }
}

}  // namespace
}  // namespace wex
