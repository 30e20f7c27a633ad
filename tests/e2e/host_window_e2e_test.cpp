// The host as a user meets it: its command line where no display is, and its
// window on a desktop, a real host and a real program on a virtual display
// with a window manager.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>

#include "automation/bus_names.h"
#include "automation/dbus_host_object.h"
#include "private_bus.h"
#include "virtual_display.h"

namespace wex {
namespace {

using testing::PrivateBus;
using testing::VirtualDisplay;
using testing::waitFor;

// A tool of the X display's, run to its end; what it printed.
QString runOn(const VirtualDisplay& display, const QString& tool, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());
    p.setProcessEnvironment(env);
    p.start(tool, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The managed windows, bottom to top, as the window manager stacks them.
QList<qulonglong> stacking(const VirtualDisplay& display) {
    const QString line = runOn(display, "xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<qulonglong> ids;
    for (const QString& word : line.section('#', 1).split(',', Qt::SkipEmptyParts))
        ids << word.trimmed().toULongLong(nullptr, 16);
    return ids;
}

TEST(HostCommandLine, HelpIsPrintedWithoutADisplay) {
    for (const char* option : {"--help", "-h"}) {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");  // the platform of a desktop, which needs a display
        host.setProcessEnvironment(env);
        host.start(testing::hostExecutable(), {option});
        ASSERT_TRUE(host.waitForFinished(60000)) << option;
        const QString out = host.readAllStandardOutput();
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << option;
        EXPECT_EQ(host.exitCode(), 0) << option << "\n"
                                      << host.readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains("--headless")) << option << "\n" << out.toStdString();
        EXPECT_TRUE(out.contains("--demo")) << option;
    }
}

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable("openbox").isEmpty())
            << "openbox is missing: scripts/bootstrap installs it";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display.name());
        windowManager.setProcessEnvironment(env);
        windowManager.start("openbox", {});
        ASSERT_TRUE(waitFor([&] {
            return runOn(display, "xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("#");
        }));
        host.setProcessEnvironment(display.on(bus.environment()));
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(testing::hostExecutable(), {"--demo"});
        QDBusConnection probe = bus.connect();
        ASSERT_TRUE(waitFor([&] {
            return probe.interface()->isServiceRegistered(bus::kHostService).value();
        })) << host.readAll().toStdString();
        ASSERT_FALSE(display.waitForWindow("Wexfield").isEmpty());
    }
    void TearDown() override {
        for (QProcess* p : {&program, &host, &windowManager}) {
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished();
        }
    }

    PrivateBus bus;
    VirtualDisplay display;
    QProcess windowManager;
    QProcess host;
    QProcess program;
};

// A program reports progress through the host while its own window is the
// active one, as the sequence loader does: the host's progress window must
// show above it, and stay there when the program's window is clicked.
TEST_F(DesktopTest, TheProgressWindowStaysAboveTheProgramsWindow) {
    program.setProcessEnvironment(display.on(bus.environment()));
    program.start(testing::programExecutable("Reelgather_pb"));
    const QString window = display.waitForWindow("Load brush bmp sequence");
    ASSERT_FALSE(window.isEmpty());
    runOn(display, "xdotool", {"windowactivate", "--sync", window});

    QDBusConnection conn = bus.connect();
    const std::unique_ptr<DBusHostObject> hostObject = DBusHostObject::connect(conn);
    hostObject->Wex_StatusOpen("Loading Sequence...");
    hostObject->Wex_Status(40);
    const QString progress = display.waitForWindow("Loading Sequence...");
    ASSERT_FALSE(progress.isEmpty());

    for (const char* moment : {"on opening", "after the program's window is activated"}) {
        ASSERT_TRUE(waitFor([&] {
            const QList<qulonglong> order = stacking(display);
            return order.contains(progress.toULongLong()) && order.contains(window.toULongLong());
        }));
        const QList<qulonglong> order = stacking(display);
        EXPECT_GT(order.indexOf(progress.toULongLong()), order.indexOf(window.toULongLong()))
            << moment;
        runOn(display, "xdotool", {"windowactivate", "--sync", window});
    }
    hostObject->Wex_StatusClose();
}

}  // namespace
}  // namespace wex

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
