/*
 * Checks the services interface through two implementations. The recording one logs each call with
 * its arguments as text and answers file and folder requests from a queue. The Qt one sets the
 * application-wide cursor, runs pending events and shows modal message boxes. Tests that open a
 * box first schedule a zero-delay timer, because messageBox blocks until the box closes and only
 * that timer can reach the box.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "forms/form.h"
#include "forms/qt_services.h"
#include "forms/recording_services.h"

namespace wex {
namespace {

TEST(RecordingServices, RecordsEveryCallInOrderAndAnswersFromTheQueue) {
    RecordingServices recording;
    Services& services = recording;
    // The two queued answers are taken in order by the save-file request and the first folder
    // request. The second folder request finds the queue empty and gets an empty string.
    recording.queueAnswer("/tmp/out.raw");
    recording.queueAnswer("/tmp/frames");
    int waits = 0;
    // The action runs once per doEvents call, so waits counts the calls.
    recording.setDoEventsAction([&] { ++waits; });

    const MousePointer before = services.mousePointer();
    services.setMousePointer(MousePointer::Hourglass);
    const QString file = services.requestSaveFile("Save a Raw file", "", "raw(*.raw)|*.raw");
    services.doEvents();
    const QString folder = services.requestFolder("", "/home");
    const QString cancelled = services.requestFolder("", "");
    services.messageBox("No custom brush defined");
    services.messageBox("Help", MessageKind::Information, "Title");
    services.setMousePointer(before);

    EXPECT_EQ(before, MousePointer::Default);
    EXPECT_EQ(file, "/tmp/out.raw");
    EXPECT_EQ(folder, "/tmp/frames");
    EXPECT_TRUE(cancelled.isEmpty());
    EXPECT_EQ(waits, 1);
    // Enums are recorded by name. A messageBox call without kind or title records Plain and an
    // empty title, so the defaults show up in the log.
    const std::vector<ServiceCall> expected = {
        {"mousePointer", {}},
        {"setMousePointer", {"Hourglass"}},
        {"requestSaveFile", {"Save a Raw file", "", "raw(*.raw)|*.raw"}},
        {"doEvents", {}},
        {"requestFolder", {"", "/home"}},
        {"requestFolder", {"", ""}},
        {"messageBox", {"No custom brush defined", "Plain", ""}},
        {"messageBox", {"Help", "Information", "Title"}},
        {"setMousePointer", {"Default"}},
    };
    EXPECT_EQ(recording.calls(), expected);
    // callsOf keeps only the calls with the given method name.
    EXPECT_EQ(recording.callsOf("messageBox").size(), 2u);
    EXPECT_EQ(services.mousePointer(), MousePointer::Default);
    recording.clearCalls();
    EXPECT_TRUE(recording.calls().empty());
}

// Each pipe-separated pair of a description and a pattern becomes "description (patterns)", and
// pairs are joined with ";;". Semicolons inside a pattern become spaces and "*.*" becomes "*". A
// lone description with no pattern gives an empty filter.
TEST(QtFileFilter, TurnsPipeSeparatedPairsIntoQtFilters) {
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"raw(*.raw)|*.raw|All files(*.*)|*.*", "raw(*.raw) (*.raw);;All files(*.*) (*)"},
        {"Images|*.bmp;*.tga", "Images (*.bmp *.tga)"},
        {"Dangling", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtFileFilter(c.given), c.expected) << c.given;
}

TEST(QtServices, MousePointerOverridesTheWholeProgramUntilDefault) {
    {
        // The QtServices object lives only inside this block. The check after the block shows the
        // override is gone once it is destroyed, even with Custom set last.
        QtServices services;
        services.setMousePointer(MousePointer::Hourglass);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Setting a second pointer replaces the override rather than stacking on it. Setting
        // Default then leaves no override at all.
        services.setMousePointer(MousePointer::ArrowHourglass);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        EXPECT_EQ(services.mousePointer(), MousePointer::ArrowHourglass);
        services.setMousePointer(MousePointer::Default);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        services.setMousePointer(MousePointer::Custom);
        // Custom gives a bitmap cursor rather than one of the standard shapes.
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtServices, DoEventsRunsWhatIsPending) {
    QtServices services;
    bool ran = false;
    // A zero-delay single shot waits until events are processed, so it runs only if doEvents
    // processes them before returning.
    QTimer::singleShot(0, [&] { ran = true; });
    services.doEvents();
    EXPECT_TRUE(ran);
}

TEST(QtServices, MessageBoxIsModalAndReturnsWhenClosed) {
    QtServices services;
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::Critical;
    // messageBox does not return until the box closes, so this timer fires inside the box's own
    // event loop, reads the box and accepts it. A failed ASSERT here leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownIcon = box->icon();
        box->accept();
    });
    services.messageBox("A force field is created", MessageKind::Information, "");
    EXPECT_EQ(shownText, "A force field is created");
    EXPECT_EQ(shownIcon, QMessageBox::Information);
}

// Over the program's window, also when no window is active (as without a
// window manager), rather than in a corner of the screen.
TEST(QtServices, MessageBoxOpensCentredOverTheProgramsWindow) {
    Form window;
    window.setGeometry(300, 200, 400, 300);
    window.show();
    // Starts far off, so a box that never opened fails the final check.
    QPoint offCentre(1000, 1000);
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        offCentre = box->frameGeometry().center() - window.frameGeometry().center();
        qobject_cast<QMessageBox*>(box)->accept();
    });
    QtServices().messageBox("Cannot write the file", MessageKind::Plain, "");
    // Allows 8 pixels of slack between the two frame centres.
    EXPECT_LE(offCentre.manhattanLength(), 8) << offCentre.x() << "," << offCentre.y();
}

}  // namespace
}  // namespace wex
