// Both windows of Starloom_pb render off their thread: they go on answering
// while a long render runs, a render can be stopped without a trace, and of
// two requests only the newer one lands.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <functional>

#include "apps/Starloom_pb/animated_brush_window.h"
#include "forms/controls.h"
#include "forms/file_list_box.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/picture_box.h"
#include "window_fixture.h"

namespace wex {
namespace {

using testing::asHostKeepsIt;
using testing::putBrushCalls;
using testing::sendMouse;

// Sixteen layers of the finest clouds, every value in range: seconds of work
// per render at the sizes below, minutes under the sanitizers.
QByteArray heavyEffect() {
    QByteArray text = "lfs 1\n";
    for (int i = 0; i < 16; ++i)
        text += "[nebula]\nradius = 4\noctaves = 8\nwarp = 3\nscale = 0.05\nseed = " +
                QByteArray::number(i) + "\n";
    return text;
}

// How often a 10 ms timer of the window's thread fires within `ms`.
int timerTicksWithin(int ms) {
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    QTest::qWait(ms);
    return ticks;
}

// Esc typed into `window`, as the active window.
void pressEscapeIn(QWidget& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
}

class BackgroundRenderTest : public testing::StarloomTest {
  protected:
    void SetUp() override {
        StarloomTest::SetUp();
        folder.write("heavy.lfs", heavyEffect());
        ASSERT_NE(start(), nullptr);
        pick("soft_glow.lfs");
    }

    // Sets the brush size with a drag that ends `S` / 2 pixels right of the
    // pad's centre, then lets go; the render of the new size starts.
    void sizeTo(int32_t S) {
        const QPointF at(65.5 + S / 2.0, 65.5);
        sendMouse(w->pad(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        sendMouse(w->pad(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(w->brushSize(), S);
    }

    // The window as a heavy render of the pad leaves it: busy, the event
    // loop running, the host told nothing.
    void expectBusyAndAnswering() {
        EXPECT_GE(timerTicksWithin(300), 5) << "the window's event loop stood still";
        ASSERT_TRUE(w->rendering()) << "the heavy render ended already";
        EXPECT_EQ(w->cursor().shape(), Qt::BusyCursor);
        EXPECT_TRUE(w->cancelButton()->isVisible());
        EXPECT_TRUE(host.calls().isEmpty()) << host.calls().join("; ").toStdString();
    }

    // Nothing of a stopped render shows anywhere, now or later.
    void expectStoppedWithoutATrace(const PlaneSet& brushBefore, const QImage& padBefore) {
        EXPECT_FALSE(w->rendering());
        EXPECT_NE(w->cursor().shape(), Qt::BusyCursor);
        EXPECT_FALSE(w->cancelButton()->isVisible());
        // The render's thread is free at once; the render itself would take
        // many seconds more.
        EXPECT_TRUE(w->worker().waitForThread(5000));
        QTest::qWait(100);
        EXPECT_TRUE(host.calls().isEmpty()) << host.calls().join("; ").toStdString();
        EXPECT_TRUE(h.serviceMessages().isEmpty());
        EXPECT_EQ(hostBrush(), brushBefore);
        EXPECT_EQ(w->pad()->image(), padBefore);
    }
};

TEST_F(BackgroundRenderTest, AHeavyRenderLeavesTheWindowAnsweringAndStopsWhenCancelled) {
    const struct {
        const char* how;
        std::function<void(FxBrushWindow&)> cancel;
    } ways[] = {
        {"Cancel", [](FxBrushWindow& w) { QTest::mouseClick(w.cancelButton(), Qt::LeftButton); }},
        {"Esc", [](FxBrushWindow& w) { pressEscapeIn(w); }},
    };
    sizeTo(1000);
    settle();
    for (const auto& way : ways) {
        pick("soft_glow.lfs");
        const PlaneSet brushBefore = hostBrush();
        const QImage padBefore = w->pad()->image();
        host.clear();
        h.services.clearCalls();
        clickFile("heavy.lfs");
        expectBusyAndAnswering();
        way.cancel(*w);
        expectStoppedWithoutATrace(brushBefore, padBefore);
    }
    // And the window goes on rendering what it is asked for.
    host.clear();
    pick("bright_star.lfs");
    EXPECT_EQ(host.calls(), putBrushCalls(1000));
}

TEST_F(BackgroundRenderTest, StartingANewSizeStopsTheRenderOfTheOld) {
    sizeTo(1000);
    settle();
    const PlaneSet brushBefore = hostBrush();
    host.clear();
    clickFile("heavy.lfs");
    expectBusyAndAnswering();
    sendMouse(w->pad(), QEvent::MouseMove, {65.5 + 20, 65.5}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(w->rendering());
    // The circle of the new size stays on the pad.
    const QImage padWithCircle = w->pad()->image();
    expectStoppedWithoutATrace(brushBefore, padWithCircle);
}

TEST_F(BackgroundRenderTest, ClosingTheWindowStopsItsRender) {
    const PlaneSet brushBefore = hostBrush();
    sizeTo(1000);
    clickFile("heavy.lfs");
    host.clear();
    ASSERT_TRUE(w->rendering());
    w->unload();
    EXPECT_FALSE(w->rendering());
    EXPECT_TRUE(w->worker().waitForThread(5000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(100);
    EXPECT_EQ(h.window<FxBrushWindow>("Starloom"), nullptr) << "the window is gone";
    EXPECT_TRUE(host.calls().isEmpty()) << host.calls().join("; ").toStdString();
    EXPECT_EQ(hostBrush(), brushBefore);
}

TEST_F(BackgroundRenderTest, OfTwoRequestsInQuickSuccessionOnlyTheNewerLands) {
    const struct {
        const char* name;
        std::function<void()> ask;
        std::function<void(fxbrush::EffectSettings&)> newer;
    } cases[] = {
        {"a heavy file, then a light one",
         [&] {
             clickFile("heavy.lfs");
             clickFile("bright_star.lfs");
         },
         [](fxbrush::EffectSettings& s) { s.file = "bright_star.lfs"; }},
        {"two values of one slider",
         [&] {
             w->red()->setValue(10);
             w->red()->setValue(300);
         },
         [](fxbrush::EffectSettings& s) { s.red = 300; }},
        {"a file, then a slider",
         [&] {
             clickFile("nebula.lfs");
             w->blue()->setValue(50);
         },
         [](fxbrush::EffectSettings& s) {
             s.file = "nebula.lfs";
             s.blue = 50;
         }},
    };
    sizeTo(600);
    settle();
    fxbrush::EffectSettings expected = w->settings();
    for (const auto& c : cases) {
        host.clear();
        c.ask();
        settle();
        ASSERT_TRUE(w->worker().waitForThread(60000));
        QTest::qWait(50);  // whatever an older render might still post
        c.newer(expected);
        EXPECT_EQ(host.calls(), putBrushCalls(600)) << c.name;
        EXPECT_EQ(hostBrush(), asHostKeepsIt(testing::renderStill(expected), 600)) << c.name;
        EXPECT_EQ(w->brush(), fxbrush::brushFromResult(testing::renderStill(expected), 600))
            << c.name;
    }
}

class AnimatedBackgroundTest : public BackgroundRenderTest {
  protected:
    void SetUp() override {
        BackgroundRenderTest::SetUp();
        QTest::mouseClick(w->animatedButton(), Qt::LeftButton);
        a = w->animatedWindow();
        ASSERT_NE(a, nullptr);
    }

    void begin(const QString& frameCount) {
        a->frameCount()->setText(frameCount);
        QTest::mouseClick(a->beginButton(), Qt::LeftButton);
    }

    AnimatedBrushWindow* a = nullptr;
};

TEST_F(AnimatedBackgroundTest, FramesRenderOneAfterAnotherWithTheirProgressShown) {
    QStringList shown;
    QObject::connect(a->progress(), &Label::captionChanged,
                     [&](const QString& text) { shown << text; });
    host.clear();
    begin("5");
    EXPECT_TRUE(a->running());
    EXPECT_EQ(a->beginButton()->caption(), "Cancel");
    EXPECT_TRUE(a->progress()->isVisible());
    EXPECT_EQ(a->cursor().shape(), Qt::BusyCursor);
    settle();
    EXPECT_EQ(shown, QStringList({"Frame 1 of 5", "Frame 2 of 5", "Frame 3 of 5", "Frame 4 of 5",
                                  "Frame 5 of 5"}));
    EXPECT_EQ(a->beginButton()->caption(), "Begin");
    EXPECT_FALSE(a->progress()->isVisible());
    EXPECT_NE(a->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(h.model.animBrush().r.frames(), 5);
    EXPECT_TRUE(host.calls().join(";").contains("Wex_SeAnimtBrush_A"));
}

TEST_F(AnimatedBackgroundTest, CancelStopsTheRunAndSendsNothing) {
    const struct {
        const char* how;
        std::function<void(AnimatedBrushWindow&)> cancel;
    } ways[] = {
        {"the button", [](auto& a) { QTest::mouseClick(a.beginButton(), Qt::LeftButton); }},
        {"Esc", [](auto& a) { pressEscapeIn(a); }},
        {"closing the window", [](auto& a) { a.unload(); }},
    };
    begin("3");  // an animated brush for the host to keep
    settle();
    const FrameStackSet animBefore = h.model.animBrush();
    const FrameStackSet framesBefore = a->frames();
    ASSERT_EQ(animBefore.r.frames(), 3);
    // Frames that take a while each: the sample nebula at 1000 x 1000.
    pick("nebula.lfs");
    sizeTo(1000);
    settle();
    const PlaneSet brushBefore = hostBrush();
    for (const auto& way : ways) {
        if (!a) {
            QTest::mouseClick(w->animatedButton(), Qt::LeftButton);
            a = w->animatedWindow();
        }
        const QImage previewBefore = a->preview()->image();
        host.clear();
        h.services.clearCalls();
        begin("30");
        // Some frames land and show before the run is stopped.
        ASSERT_TRUE(QTest::qWaitFor([&] { return a->progress()->text() == "Frame 3 of 30"; },
                                    testing::kSettleMs))
            << way.how;
        EXPECT_GE(timerTicksWithin(100), 3) << way.how;
        EXPECT_NE(a->preview()->image(), previewBefore) << way.how;
        way.cancel(*a);
        EXPECT_FALSE(a->running()) << way.how;
        EXPECT_TRUE(a->worker().waitForThread(5000)) << way.how;
        // A closed window is deleted by the next turn of the event loop.
        const bool closed = !a->isLoaded();
        QTest::qWait(100);
        EXPECT_TRUE(host.calls().isEmpty()) << way.how;
        EXPECT_TRUE(h.serviceMessages().isEmpty()) << way.how;
        EXPECT_EQ(h.model.animBrush(), animBefore) << way.how;
        EXPECT_EQ(hostBrush(), brushBefore) << way.how;
        if (closed) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            a = w->animatedWindow();
            EXPECT_EQ(a, nullptr);
            continue;
        }
        EXPECT_EQ(a->preview()->image(), previewBefore) << way.how;
        EXPECT_EQ(a->frames(), framesBefore) << way.how;
        EXPECT_EQ(a->beginButton()->caption(), "Begin") << way.how;
        EXPECT_NE(a->cursor().shape(), Qt::BusyCursor) << way.how;
    }
}

}  // namespace
}  // namespace wex
