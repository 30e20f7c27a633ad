// An installed suite: the host, the programs and the bus's service file in a
// fresh prefix. A program started while no host runs has the bus start one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "automation/bus_names.h"
#include "private_bus.h"

namespace wex {
namespace {

TEST(Install, ProgramStartsTheInstalledHostThroughTheBus) {
    QTemporaryDir prefix;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(WEX_CMAKE_COMMAND,
                  {"--install", testing::buildPath(""), "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    for (const char* file :
         {"bin/wexfield-host", "bin/wexfield", "lib/wexfield/Plainout_px",
          "share/man/man1/wexfield.1", "share/applications/wexfield-host.desktop",
          "share/doc/wexfield/dbus.md"})
        EXPECT_TRUE(QFile::exists(prefix.filePath(file))) << file;
    const QString serviceDir = prefix.filePath("share/dbus-1/services");
    QFile service(serviceDir + "/Wexfield.Wexfield_Class.service");
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        service.readAll().contains(("Exec=" + prefix.filePath("bin/wexfield-host")).toUtf8()));

    testing::PrivateBus bus(serviceDir);
    QProcess program;
    program.setProcessEnvironment(bus.environment());
    program.start(prefix.filePath("lib/wexfield/Plainout_px"));
    ASSERT_TRUE(program.waitForStarted());

    QDBusConnection conn = bus.connect();
    QStringList calls;
    const bool handedOver = testing::waitFor(
        [&] {
            QDBusMessage log = QDBusMessage::createMethodCall(bus::kHostService, bus::kControlPath,
                                                              bus::kControlInterface, "CallLog");
            calls = conn.call(log, QDBus::Block, 500).arguments().value(0).toStringList();
            return calls.contains("Wex_SendFormObject(form /Forms/RawSaver, 0)");
        },
        20000);
    EXPECT_TRUE(handedOver) << calls.join("\n").toStdString()
                            << program.readAllStandardError().toStdString();

    program.kill();
    program.waitForFinished();
    QDBusMessage quit = QDBusMessage::createMethodCall(bus::kHostService, bus::kControlPath,
                                                       bus::kControlInterface, "Quit");
    conn.call(quit);
    testing::waitFor(
        [&] { return !conn.interface()->isServiceRegistered(bus::kHostService).value(); });
}

}  // namespace
}  // namespace wex

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
