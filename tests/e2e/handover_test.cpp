// Hand-overs of an animated brush that do not complete, and the undo history,
// against a real host process on a private bus: senders killed half-way or
// stopped by a refusal, real programs given a damaged sequence, and a real
// program's change undone and redone, every time compared byte for byte.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <array>

#include "automation/dbus_host_object.h"
#include "private_bus.h"
#include "virtual_display.h"

namespace wex {
namespace {

using testing::HostProcess;
using testing::PrivateBus;

// The host's brush and animated brush as a program reads them.
struct Brushes {
    int32_t width = 0, height = 0;
    std::array<Plane, 4> brush;
    int32_t lastFrame = 0;
    std::array<FrameStack, 4> anim;
    bool operator==(const Brushes&) const = default;
};

Brushes readBrushes(HostObject& host) {
    Brushes b;
    b.width = host.Wex_GetBrushWidth();
    b.height = host.Wex_GetBrushHeight();
    if (b.width > 0)
        b.brush = {host.Wex_GetBrushRBuffer(), host.Wex_GetBrushGBuffer(),
                   host.Wex_GetBrushBBuffer(), host.Wex_GetBrushABuffer()};
    b.lastFrame = host.Wex_GetAnimbrush_Totalframes();
    b.anim = {host.Wex_GetAnimbrush_R(), host.Wex_GetAnimbrush_G(), host.Wex_GetAnimbrush_B(),
              host.Wex_GetAnimbrush_A()};
    return b;
}

class HandOverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_unique<HostProcess>(bus, QStringList{"--headless", "--demo"});
        conn = bus.connect();
        reader = DBusHostObject::connect(bus.connect());
        before = readBrushes(*reader);
        ASSERT_EQ(before.lastFrame, 29);  // the demo's animated brush
    }
    void TearDown() override { testing::stopProcess(peer); }
    QDBusMessage control(const QString& method, const QVariantList& args = {}) {
        return testing::controlCall(conn, method, args);
    }
    QStringList undoNames() { return testing::controlList(conn, "UndoNames"); }
    // Starts the peer and returns what it says where it stops.
    QString startPeer(const QStringList& args) {
        peer.setProcessEnvironment(bus.environment());
        peer.start(testing::buildPath("tests/e2e/handover_peer"), args);
        EXPECT_TRUE(peer.waitForStarted());
        QString said;
        while (!said.contains('\n') && peer.waitForReadyRead(30000))
            said += QString::fromUtf8(peer.readAllStandardOutput());
        return said.trimmed();
    }
    // The host has seen the peer's connection go.
    bool peerGone(const QString& busName) {
        return testing::waitFor(
            [&] { return !conn.interface()->isServiceRegistered(busName).value(); });
    }

    PrivateBus bus;
    std::unique_ptr<HostProcess> host;
    QDBusConnection conn{QString()};
    std::unique_ptr<DBusHostObject> reader;
    Brushes before;
    QProcess peer;
    QTemporaryDir dir;
};

TEST_F(HandOverTest, ASenderKilledHalfWayLeavesTheBrushesByteForByte) {
    const QStringList namesBefore = undoNames();
    EXPECT_EQ(startPeer({"render"}), "stopped: after the red channel");
    // While the sender lives, everyone else still reads the old animated
    // brush, whole: no frame count of one and channels of another.
    const Brushes during = readBrushes(*reader);
    EXPECT_EQ(during.lastFrame, before.lastFrame);
    EXPECT_EQ(during.anim, before.anim);
    EXPECT_EQ(during.width, 16);  // the brush it made is the host's meanwhile
    const QString peerName = testing::busNameOf(conn, peer.processId());
    peer.kill();
    peer.waitForFinished();
    ASSERT_TRUE(peerGone(peerName));
    ASSERT_TRUE(testing::waitFor([&] { return reader->Wex_GetBrushWidth() == before.width; }));
    EXPECT_TRUE(readBrushes(*reader) == before);
    EXPECT_EQ(undoNames(), namesBefore);
}

TEST_F(HandOverTest, ASenderStoppedByARefusalLeavesTheBrushesWhileItStillRuns) {
    QImage frame(7, 5, QImage::Format_RGBA8888);
    frame.fill(QColor(10, 20, 30, 255));
    const QString good = dir.filePath("a.bmp"), bad = dir.filePath("b.bmp");
    ASSERT_TRUE(frame.save(good));
    QFile garbage(bad);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray("BM") + QByteArray(60, '\x7f'));
    garbage.close();
    const QString said = startPeer({"sequence", good, bad});
    EXPECT_TRUE(said.startsWith("stopped: ") && said.contains("b.bmp")) << said.toStdString();
    EXPECT_EQ(peer.state(), QProcess::Running);
    EXPECT_TRUE(readBrushes(*reader) == before);
    EXPECT_EQ(undoNames(), QStringList());
}

TEST_F(HandOverTest, ACompleteHandOverIsOneStepNamedByItsProgramAndUndoesByteForByte) {
    EXPECT_EQ(startPeer({"whole"}), "stopped: done");
    const Brushes after = readBrushes(*reader);
    EXPECT_EQ(after.width, 5);
    EXPECT_EQ(after.lastFrame, 2);
    EXPECT_EQ(undoNames(), QStringList{"brush and animated brush from handover_peer"});
    EXPECT_EQ(control("Undo").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(readBrushes(*reader) == before);
    EXPECT_EQ(testing::controlList(conn, "RedoNames"),
              QStringList{"brush and animated brush from handover_peer"});
    control("Redo");
    EXPECT_TRUE(readBrushes(*reader) == after);
    // Nothing is left to redo: an error, and nothing changes.
    EXPECT_EQ(control("Redo").type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(readBrushes(*reader) == after);
}

// The real programs, clicked on a virtual display.
class ProgramHandOverTest : public HandOverTest {
  protected:
    QString start(const QString& name, const QString& caption) {
        const QString window =
            display.startProgram(program, bus.environment(), dir.path(), name, caption);
        EXPECT_FALSE(window.isEmpty()) << program.readAllStandardError().toStdString();
        return window;
    }
    void TearDown() override {
        testing::stopProcess(program);
        HandOverTest::TearDown();
    }

    testing::VirtualDisplay display;
    QProcess program;
};

// A BMP whose header is whole and promises a picture of 8 x 6 pixels at a
// depth no reader knows: it passes the loader's own check, and the host
// refuses it.
QByteArray undecodableBmp() {
    QByteArray bmp(54 + 8 * 6 * 4, '\0');
    auto put = [&](int at, uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, uint32_t(bmp.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 8, 4);
    put(22, 6, 4);
    put(26, 1, 2);
    put(28, 31, 2);  // bits per pixel
    return bmp;
}

TEST_F(ProgramHandOverTest, TheSequenceLoaderGivenADamagedSequenceLeavesTheBrushesByteForByte) {
    QImage frame(8, 6, QImage::Format_RGB32);
    frame.fill(QColor(200, 100, 50));
    struct Case {
        const char* name;
        QByteArray third;
    } cases[] = {
        {"cut short",
         [&] {
             QFile f(dir.filePath("probe.bmp"));
             frame.save(f.fileName());
             f.open(QIODevice::ReadOnly);
             return f.readAll().left(80);
         }()},
        {"refused by the host", undecodableBmp()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            const QString path = folder.filePath(QString(name) + ".bmp");
            if (name[0] == 'c') {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.third);
            } else {
                ASSERT_TRUE(frame.save(path));
            }
        }
        control("SetAnswer", {QString("folder"), folder.path()});
        const QString w = start("Reelgather_pb", "Load brush bmp sequence");
        display.click(w, 138 + 50, 248 + 9);  // "Select folder..."
        display.click(w, 156 + 41, 286 + 9);  // "Load"
        // The program names the file in a message box and stays.
        EXPECT_FALSE(display.waitForWindow("Reelgather_pb").isEmpty());
        EXPECT_EQ(program.state(), QProcess::Running);
        EXPECT_TRUE(readBrushes(*reader) == before);
        EXPECT_EQ(undoNames(), QStringList());
        testing::stopProcess(program);
    }
}

TEST_F(ProgramHandOverTest, AProgramsChangeIsNamedInTheHistoryAndUndoneByteForByte) {
    const QString w = start("Gridreel_pb", "Image array to animated brush");
    display.click(w, 136 + 40, 24 + 9);
    display.type(w, "5");
    display.click(w, 136 + 40, 46 + 9);
    display.type(w, "6");
    display.click(w, 136 + 40, 78 + 9);
    display.type(w, "30");
    display.click(w, 4 + 39, 130 + 9);  // "Ok"
    ASSERT_TRUE(program.waitForFinished(60000));
    const Brushes after = readBrushes(*reader);
    EXPECT_EQ(after.width, 128);
    EXPECT_EQ(undoNames(),
              QStringList{"brush and animated brush from Image array to animated brush"});
    control("Undo");
    EXPECT_TRUE(readBrushes(*reader) == before);
    control("Redo");
    EXPECT_TRUE(readBrushes(*reader) == after);
}

}  // namespace
}  // namespace wex
