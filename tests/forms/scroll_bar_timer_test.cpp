/*
 * Checks two controls of the forms layer. The first is the scroll bar, whose kind depends on its
 * orientation and which raises Change for values it commits and Scroll while its thumb is held.
 * The second is the one-shot timer, which raises Timer once each time it is enabled and is already
 * off when its handler runs. The timer tests run the event loop through waits, so their counts
 * hold only once those waits have ended.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

#include "forms/control.h"
#include "forms/scroll_bar.h"
#include "forms/timer.h"

namespace wex {
namespace {

TEST(ScrollBar, KindFollowsOrientation) {
    ScrollBar horizontal(Qt::Horizontal);
    ScrollBar vertical(Qt::Vertical);
    EXPECT_EQ(controlKind(&horizontal), ControlKind::HScrollBar);
    EXPECT_EQ(controlKind(&vertical), ControlKind::VScrollBar);
}

// With Max 255 and LargeChange 16, setValue(10) commits once and the repeated 10 adds nothing. A
// page step then moves 10 + 16 = 26 for a second commit.
TEST(ScrollBar, StepsAndProgramChangesCommitWhileDraggingScrolls) {
    ScrollBar bar(Qt::Vertical);
    ASSERT_TRUE(setControlProperty(&bar, "Max", 255));
    ASSERT_TRUE(setControlProperty(&bar, "LargeChange", 16));
    QSignalSpy changes(&bar, &ScrollBar::Change);
    QSignalSpy scrolls(&bar, &ScrollBar::Scroll);

    bar.setValue(10);
    bar.setValue(10);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar.value(), 26);
    EXPECT_EQ(changes.count(), 2);

    // While the thumb is down, each new position raises Scroll only. Letting go commits the final
    // value 60 once.
    bar.setSliderDown(true);  // the user takes the thumb
    bar.setSliderPosition(40);
    bar.setSliderPosition(60);
    EXPECT_EQ(scrolls.count(), 2);
    EXPECT_EQ(changes.count(), 2);
    bar.setSliderDown(false);
    EXPECT_EQ(changes.count(), 3);

    // Moving away to 70 and back to 60 still raises Scroll twice. The release commits nothing
    // because the value ends where the last commit left it.
    bar.setSliderDown(true);  // taken and put back where it was
    bar.setSliderPosition(70);
    bar.setSliderPosition(60);
    bar.setSliderDown(false);
    EXPECT_EQ(scrolls.count(), 4);
    EXPECT_EQ(changes.count(), 3);
}

TEST(OneShotTimer, FiresOnceAfterBeingEnabledAndTurnsItselfOff) {
    OneShotTimer timer;
    timer.setInterval(10);
    QSignalSpy ticks(&timer, &OneShotTimer::Timer);
    QSignalSpy enabled(&timer, &OneShotTimer::enabledChanged);
    bool enabledInHandler = true;
    QObject::connect(&timer, &OneShotTimer::Timer, [&] { enabledInHandler = timer.isEnabled(); });
    timer.setEnabled(true);
    ASSERT_TRUE(ticks.wait(1000));
    // This extra wait is longer than several intervals, so a second tick would have arrived by now
    // if one were coming.
    QTest::qWait(60);
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_FALSE(enabledInHandler);
    EXPECT_FALSE(timer.isEnabled());
    // enabledChanged counts two: on when the test enables the timer, and off when it fires.
    EXPECT_EQ(enabled.count(), 2);
}

TEST(OneShotTimer, AHandlerMayEnableItAgain) {
    OneShotTimer timer;
    timer.setInterval(5);
    int ticks = 0;
    QObject::connect(&timer, &OneShotTimer::Timer, [&] {
        // Re-enabling from inside the handler starts another interval. The third call does not
        // re-enable, so the ticks stop at three.
        if (++ticks < 3) timer.setEnabled(true);
    });
    timer.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 3; }, 1000));
    // Waits well past the 5 ms interval to show that no fourth tick follows.
    QTest::qWait(40);
    EXPECT_EQ(ticks, 3);
}

TEST(OneShotTimer, DisabledOrZeroIntervalNeverFires) {
    OneShotTimer zero;
    // zero is enabled with its default interval. Per the checks below, it stays enabled without
    // ever ticking.
    zero.setEnabled(true);
    OneShotTimer stopped;
    stopped.setInterval(5);
    stopped.setEnabled(true);
    stopped.setEnabled(false);
    // The spies connect after the timers are enabled. That is soon enough, because no tick can be
    // delivered before the wait runs the event loop.
    QSignalSpy zeroTicks(&zero, &OneShotTimer::Timer);
    QSignalSpy stoppedTicks(&stopped, &OneShotTimer::Timer);
    QTest::qWait(50);
    EXPECT_EQ(zeroTicks.count(), 0);
    EXPECT_EQ(stoppedTicks.count(), 0);
    EXPECT_TRUE(zero.isEnabled());
}

}  // namespace
}  // namespace wex
