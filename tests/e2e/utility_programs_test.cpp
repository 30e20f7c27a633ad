// The raw saver, the image array converter and the sequence loader as real
// processes on a virtual display, against a real host, clicked like a user.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "automation/bus_names.h"
#include "private_bus.h"
#include "virtual_display.h"

namespace wex {
namespace {

using testing::HostProcess;
using testing::PrivateBus;
using testing::VirtualDisplay;

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_unique<HostProcess>(bus, QStringList{"--headless", "--demo"});
        conn = bus.connect();
    }
    void TearDown() override { testing::stopProcess(program); }
    QDBusMessage control(const QString& method, const QVariantList& args = {}) {
        return testing::controlCall(conn, method, args);
    }
    QStringList callLog() { return testing::callLog(conn); }
    // Starts a program and waits for its window.
    QString start(const QString& name, const QString& caption) {
        QProcessEnvironment env = bus.environment();
        // What a program remembers (the sequence loader's folder) stays with the test.
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        const QString window = display.startProgram(program, env, dir.path(), name, caption);
        EXPECT_FALSE(window.isEmpty()) << program.readAllStandardError().toStdString();
        return window;
    }
    // The program has ended of itself and cleanly; what it said otherwise.
    ::testing::AssertionResult ended() {
        if (!program.waitForFinished(60000))
            return ::testing::AssertionFailure() << "still running after a minute";
        if (program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << (program.exitStatus() == QProcess::CrashExit ? "crashed" : "exit code ")
               << program.exitCode() << ":\n"
               << program.readAllStandardError().toStdString();
    }

    PrivateBus bus;
    VirtualDisplay display;
    std::unique_ptr<HostProcess> host;
    QDBusConnection conn{QString()};
    QProcess program;
    QTemporaryDir dir;
};

TEST_F(ProgramTest, RawSaverWritesThePictureAndCloses) {
    const QString path = dir.filePath("picture.raw");
    control("SetAnswer", {QString("save"), path});
    const QString w = start("Plainout_px", "Raw Saver");
    display.click(w, 44 + 8, 90 + 28 + 8);  // "Big endian (Motorola)"
    display.click(w, 4 + 33, 168 + 10);     // "Save..."
    ASSERT_TRUE(ended());
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 640 * 480 * 3);
    // Big endian RGB: the first pixel's bytes are B, G, R of the picture.
    const QString png = dir.filePath("picture.png");
    control("SavePicture", {png});
    const QImage picture(png);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.read(3);
    EXPECT_EQ(uint8_t(bytes[0]), qBlue(picture.pixel(0, 0)));
    EXPECT_EQ(uint8_t(bytes[2]), qRed(picture.pixel(0, 0)));
}

TEST_F(ProgramTest, ImageArrayBecomesTheHostsAnimatedBrush) {
    const QString w = start("Gridreel_pb", "Image array to animated brush");
    control("ClearCallLog");
    display.click(w, 136 + 40, 24 + 9);
    display.type(w, "5x");  // the letter is swallowed
    display.click(w, 136 + 40, 46 + 9);
    display.type(w, "6");
    display.click(w, 136 + 40, 78 + 9);
    display.type(w, "30");
    display.click(w, 4 + 39, 130 + 9);  // "Ok"
    ASSERT_TRUE(ended());
    const QStringList calls = callLog();
    EXPECT_TRUE(calls.contains("Wex_CreateEmptyBrush(128, 80)")) << calls.join("\n").toStdString();
    EXPECT_TRUE(calls.contains("Wex_SeAnimtBrush_A(frames 128x80x29)"));
    const int frames =
        control("SaveAnimBrush", {dir.filePath("f_%02d.png")}).arguments().value(0).toInt();
    EXPECT_EQ(frames, 30);
}

TEST_F(ProgramTest, SequenceLoaderLoadsAFolderOfTargaFiles) {
    QDir(dir.path()).mkdir("frames");
    const QString folder = dir.filePath("frames");
    for (int i = 1; i <= 3; ++i) {  // frames made by the host itself, as Targa files
        QImage img(32, 24, QImage::Format_RGBA8888);
        img.fill(QColor(40 * i, 20, 200, 255));
        const QString png = QDir(folder).filePath(QString("src%1.png").arg(i));
        img.save(png);
        control("LoadBrush", {png});
        control("SaveBrush", {QDir(folder).filePath(QString("frame%1.tga").arg(i))});
        QFile::remove(png);
    }
    control("SetAnswer", {QString("folder"), folder});
    const QString w = start("Reelgather_pb", "Load brush bmp sequence");
    display.click(w, 138 + 50, 248 + 9);  // "Select folder..."
    display.click(w, 138 + 50, 70 + 11);  // the file-type list
    display.key(w, "Up");                 // "Targa"
    display.key(w, "Return");
    control("ClearCallLog");
    display.click(w, 156 + 41, 286 + 9);  // "Load"
    ASSERT_TRUE(ended());
    const QStringList calls = callLog();
    EXPECT_TRUE(calls.contains("Wex_CreateNewAnBr(2)")) << calls.join("\n").toStdString();
    EXPECT_EQ(calls.filter("Wex_LoadTargatoBrush").size(), 4);
    EXPECT_EQ(control("SaveAnimBrush", {dir.filePath("out_%d.png")}).arguments().value(0).toInt(),
              3);
    EXPECT_EQ(qRed(QImage(dir.filePath("out_2.png")).pixel(5, 5)), 120);
}

}  // namespace
}  // namespace wex

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
