// The editor as a real process under a real window manager (openbox on a
// virtual display), against a real host with an animated brush of 150
// frames: a key held down while a render runs and the focus moves between
// the editor and its progress window neither restarts the run nor rebuilds
// the progress window, and the editor keeps working afterwards.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include "private_bus.h"
#include "virtual_display.h"

namespace wex {
namespace {

using testing::HostProcess;
using testing::PrivateBus;
using testing::VirtualDisplay;
using testing::waitFor;

constexpr int kFrames = 150;

int countOf(const QStringList& calls, const QString& name) {
    int n = 0;
    for (const QString& call : calls)
        n += call.section('(', 0, 0) == name;
    return n;
}

TEST(CadenzaUnderAWindowManager, AHeldKeyDuringARunNeitherRestartsNorRebuildsIt) {
    QTemporaryDir dir;
    const QString frame = dir.filePath("frame.png");
    QImage picture(160, 160, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x, y, (x + y) / 2, 200));
    ASSERT_TRUE(picture.save(frame));
    QStringList args{"--headless", "--demo", "--anim"};
    for (int i = 0; i < kFrames; ++i)
        args << frame;

    PrivateBus bus;
    HostProcess host(bus, args);
    QDBusConnection conn = bus.connect();
    VirtualDisplay display;
    display.startWindowManager();

    QProcess editor;
    editor.setProcessEnvironment(display.on(bus.environment()));
    editor.start(testing::programExecutable("Cadenza_pb"));
    ASSERT_TRUE(editor.waitForStarted());
    const QString w = display.waitForWindow("Brush timeline editor .*");
    ASSERT_FALSE(w.isEmpty()) << editor.readAllStandardError().toStdString();
    // "Render" sits 366 pixels down the client area, below the menu bar.
    const QSize size = display.windowSize(w);
    const int menuBar = size.height() - 385;
    ASSERT_GE(menuBar, 0);
    const auto callsSinceStart = testing::callLog(conn).size();
    const auto newCalls = [&] { return testing::callLog(conn).mid(callsSinceStart); };

    display.click(w, 4 + 47, menuBar + 366 + 8);
    display.keyDown("Return");
    QThread::msleep(2500);
    const QStringList whileHeld = newCalls();
    display.keyUp("Return");
    // Letting go clicks what the key went down on, at most one more run.
    QThread::msleep(1000);
    // While the key was held the progress window was loaded (and themed
    // with the host's five pens) once, for the one run that was handed over
    // or is still going.
    EXPECT_EQ(countOf(whileHeld, "Wex_GetInterfacePen"), 5) << whileHeld.join('\n').toStdString();
    EXPECT_LE(countOf(whileHeld, "Wex_CreateNewAnBr"), 1);

    // The editor works on: another run goes to its end and is handed over.
    const int before = countOf(newCalls(), "Wex_CreateNewAnBr");
    display.click(w, 4 + 47, menuBar + 366 + 8);
    EXPECT_TRUE(waitFor([&] { return countOf(newCalls(), "Wex_CreateNewAnBr") == before + 1; }))
        << newCalls().join('\n').toStdString();
    EXPECT_TRUE(newCalls().contains(QString("Wex_CreateNewAnBr(%1)").arg(kFrames - 1)));
    display.click(w, 332 + 47, menuBar + 366 + 8);  // "Close"
    ASSERT_TRUE(editor.waitForFinished(30000));
    EXPECT_EQ(editor.exitCode(), 0);
}

}  // namespace
}  // namespace wex
