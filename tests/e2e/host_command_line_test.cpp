// The host's command line where no display is: help is text and needs none.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "private_bus.h"

namespace wex {
namespace {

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

}  // namespace
}  // namespace wex

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
