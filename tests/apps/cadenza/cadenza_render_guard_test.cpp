// A long render run under a stream of presses, activations and held keys, as
// a user and a window system deliver them while the run lets events through:
// one run at a time, every frame once and in order, and "Stop" ends the run
// within a frame whatever is pressed after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

#include "apps/Cadenza_pb/progress_window.h"
#include "editor_fixture.h"
#include "forms/kv_button.h"

namespace wex {
namespace {

using testing::animFrames;
using testing::kH;
using testing::kW;

constexpr int32_t kLongRun = 150;

class RenderGuardTest : public testing::EditorTest {
  protected:
    RenderGuardTest() { qputenv("XDG_RUNTIME_DIR", temp.path().toLocal8Bit()); }

    void SetUp() override {
        startOn(kW, kH, animFrames(kW, kH, kLongRun, 255));
        choose("    Negative");
        h.host.clear();
    }

    // What reaches the editor from outside while a run lets events through:
    // its window activated, "Render" pressed by key and by mouse, and a held
    // Enter as it lands on whichever button has the focus: a fresh press,
    // then repeated releases and presses.
    void pressEverything() {
        QApplication::setActiveWindow(w);
        w->activateWindow();
        c->render->setFocus();
        QTest::keyClick(c->render, Qt::Key_Return);
        QTest::keyClick(c->render, Qt::Key_Space);
        QTest::mouseClick(c->render, Qt::LeftButton);
        for (QWidget* target :
             {static_cast<QWidget*>(w->progress().stop()), static_cast<QWidget*>(c->render)}) {
            target->setFocus();
            for (auto [type, repeat] : {std::pair{QEvent::KeyPress, false},
                                        {QEvent::KeyRelease, true},
                                        {QEvent::KeyPress, true}}) {
                QKeyEvent held(type, Qt::Key_Return, Qt::NoModifier, "\r", repeat);
                QApplication::sendEvent(target, &held);
            }
        }
    }
    int handOvers() const {
        return h.callsSince("Wex_CreateNewAnBr").count("Wex_CreateNewAnBr(149)");
    }
    // The progress labels a run shows for frames 0..last, one a line.
    static std::string labelsThrough(int last) {
        QStringList labels;
        for (int f = 0; f <= last; ++f)
            labels << QString("%1 of 0 through %2").arg(f).arg(kLongRun - 1);
        return labels.join('\n').toStdString();
    }
    // Every label the progress window showed when the run let events through.
    void recordLabels() {
        const QString label = w->progress().label()->text();
        if (!label.isEmpty() && (labels.isEmpty() || labels.last() != label)) labels << label;
    }
    std::string shownLabels() const { return labels.join('\n').toStdString(); }

    QTemporaryDir temp;  // the host's temporary folder, fresh per test
    QStringList labels;
};

TEST_F(RenderGuardTest, PressesDuringARunNeitherRestartNorStopIt) {
    QSignalSpy loads(&w->progress(), &ProgressWindow::loaded);
    h.services.setDoEventsAction([&] {
        recordLabels();
        pressEverything();
    });
    c->render->setFocus();
    QTest::keyClick(c->render, Qt::Key_Return);

    EXPECT_EQ(shownLabels(), labelsThrough(kLongRun - 1));
    EXPECT_EQ(store().CurrentFrame, kLongRun - 1);
    EXPECT_EQ(w->caption().toStdString(), "Brush timeline editor  (frame 150 of  150 total)");
    EXPECT_EQ(loads.count(), 1) << "the progress window is loaded once, not rebuilt";
    EXPECT_EQ(handOvers(), 1);
    EXPECT_FALSE(w->progress().isVisible());
    EXPECT_TRUE(h.model.animBrush() == store().DestFrames);
}

TEST_F(RenderGuardTest, StopEndsTheRunWithinAFrameWhateverIsPressedAfter) {
    h.services.setDoEventsAction([&] {
        recordLabels();
        if (w->progress().label()->text() != "40 of 0 through 149") return;
        QTest::mouseClick(w->progress().stop(), Qt::LeftButton);
        pressEverything();
    });
    QTest::mouseClick(c->render, Qt::LeftButton);
    EXPECT_EQ(shownLabels(), labelsThrough(40));
    EXPECT_EQ(store().CurrentFrame, 39);
    EXPECT_EQ(handOvers(), 0);
    EXPECT_FALSE(w->progress().isVisible());

    // The next press starts a whole run again.
    labels.clear();
    h.services.setDoEventsAction([&] { recordLabels(); });
    QTest::mouseClick(c->render, Qt::LeftButton);
    EXPECT_EQ(shownLabels(), labelsThrough(kLongRun - 1));
    EXPECT_EQ(handOvers(), 1);
}

}  // namespace
}  // namespace wex
