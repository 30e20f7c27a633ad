#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <vector>

#include "forms/control.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"

namespace wex {
namespace {

void showAtSize(QWidget& widget, int width, int height) {
    widget.resize(width, height);
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// A slider of the editor's size, on screen so the mouse can reach it: the
// thumb's centre runs from x = 4.5 to x = 125.5.
class HPropTest : public ::testing::Test {
  protected:
    HPropTest() { showAtSize(slider, 130, 17); }

    HProp slider;
    QSignalSpy changes{&slider, &HProp::Change};
    QSignalSpy scrolls{&slider, &HProp::Scroll};
};

TEST_F(HPropTest, StartsAtZeroOnZeroToHundred) {
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(slider.min(), 0);
    EXPECT_EQ(slider.max(), 100);
}

TEST_F(HPropTest, DraggingScrollsAndReleasingCommitsOnce) {
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(65, 8));
    EXPECT_EQ(slider.value(), 50);
    QTest::mouseMove(&slider, QPoint(100, 8));
    EXPECT_EQ(slider.value(), 79);
    QTest::mouseMove(&slider, QPoint(-40, 8));
    EXPECT_EQ(slider.value(), 0);
    QTest::mouseMove(&slider, QPoint(80, 30));
    EXPECT_EQ(slider.value(), 62);
    EXPECT_EQ(scrolls.count(), 4);
    EXPECT_EQ(changes.count(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(80, 30));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(scrolls.count(), 4);
}

TEST_F(HPropTest, TakingTheThumbWithoutMovingItChangesNothing) {
    slider.setValue(50);
    changes.clear();
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(67, 8));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(67, 8));
    EXPECT_EQ(slider.value(), 50);
    EXPECT_EQ(scrolls.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    // A drag away and back leaves the value as it was: scrolled, not changed.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(67, 8));
    QTest::mouseMove(&slider, QPoint(90, 8));
    QTest::mouseMove(&slider, QPoint(67, 8));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(67, 8));
    EXPECT_EQ(scrolls.count(), 2);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(HPropTest, KeysCommitEachStepWithinTheRange) {
    slider.setFocus();
    const std::pair<Qt::Key, int> steps[] = {
        {Qt::Key_Right, 1}, {Qt::Key_Up, 2},      {Qt::Key_PageUp, 12},   {Qt::Key_Left, 11},
        {Qt::Key_End, 100}, {Qt::Key_Right, 100}, {Qt::Key_PageDown, 90}, {Qt::Key_Home, 0}};
    for (auto [key, expected] : steps) {
        QTest::keyClick(&slider, key);
        EXPECT_EQ(slider.value(), expected) << key;
    }
    EXPECT_EQ(changes.count(), 7);
    EXPECT_EQ(scrolls.count(), 0);
}

// A program's own changes commit too, so its Change handler runs for them.
TEST_F(HPropTest, ProgramChangesCommitOnlyWhenTheValueMoves) {
    slider.setValue(40);
    slider.setValue(40);
    slider.setMax(30);  // moves the value to 30
    slider.setMin(10);
    EXPECT_EQ(slider.value(), 30);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(scrolls.count(), 0);
}

// The value asked for holds whatever order value, Min and Max are set in,
// as far as the final range allows.
TEST(HProp, TheValueLastAskedForReturnsWhenTheRangeLetsItIn) {
    using Step = std::function<void(HProp&)>;
    const auto value = [](int v) { return Step([v](HProp& s) { s.setValue(v); }); };
    const auto min = [](int v) { return Step([v](HProp& s) { s.setMin(v); }); };
    const auto max = [](int v) { return Step([v](HProp& s) { s.setMax(v); }); };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int expected;
    } cases[] = {
        {"value before a wider range", {value(255), min(0), max(512)}, 255},
        {"below a minimum of 0", {max(255), value(15), value(-10), min(-100), max(100)}, -10},
        {"max before min", {max(255), value(100), max(1000), min(10)}, 100},
        {"still out of range", {value(500), min(0), max(255)}, 255},
        {"a drag-like value after a range", {min(-179), max(180), value(-500)}, -179},
        {"min above max on the way", {max(20), value(25), min(30), max(50)}, 30},
    };
    for (const Case& c : cases) {
        HProp slider;
        for (const Step& step : c.steps)
            step(slider);
        EXPECT_EQ(slider.value(), c.expected) << c.what;
        EXPECT_GE(slider.value(), std::min(slider.min(), slider.max())) << c.what;
        EXPECT_LE(slider.value(), std::max(slider.min(), slider.max())) << c.what;
    }
}

TEST_F(HPropTest, RelayoutFollowsAWidthChange) {
    slider.resize(260, 17);
    EXPECT_TRUE(callControlMethod(&slider, "Relayout"));
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(100, 8));
    EXPECT_EQ(slider.value(), 38);
}

TEST_F(HPropTest, TheThumbIsDrawnAtTheValueInForeColor) {
    slider.setForeColor(0x00FF00);
    slider.setBackColor(0x000080);
    slider.setGradient(1.0f);
    const QPoint rightEnd(124, 8);
    EXPECT_NE(slider.grab().toImage().pixel(rightEnd), qRgb(0, 255, 0));
    slider.setValue(100);
    EXPECT_EQ(slider.grab().toImage().pixel(rightEnd), qRgb(0, 255, 0));
}

class ButtonTest : public ::testing::Test {
  protected:
    ButtonTest() { showAtSize(button, 40, 20); }

    kv_button button;
    QSignalSpy clicks{&button, &kv_button::Click};
    QSignalSpy values{&button, &kv_button::valueChanged};
};

TEST_F(ButtonTest, PushButtonClicksAndStaysOff) {
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_FALSE(button.isOn());
    EXPECT_EQ(values.count(), 0);
}

TEST_F(ButtonTest, ToggleButtonFlipsBeforeItsClick) {
    button.setToggle(true);
    std::vector<bool> seenInClick;
    QObject::connect(&button, &kv_button::Click, [&] { seenInClick.push_back(button.isOn()); });
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(seenInClick, (std::vector<bool>{true, false}));
    EXPECT_EQ(values.count(), 2);
    // A program setting the value raises no Click.
    button.setProperty("Value", true);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(values.count(), 3);
}

TEST_F(ButtonTest, ReleasingOutsideOrRightClickingOrDisabledDoesNotClick) {
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&button, QPoint(80, 5));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(80, 5));
    QTest::mouseClick(&button, Qt::RightButton);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
}

// What a key does to the focused button, as a window system delivers it
// (times in milliseconds): a held key arrives as pairs of a release and a
// press at one time, marked as repeats or not; a key held while the focus
// moves arrives at the new button as such pairs, or as a press that is not.
TEST_F(ButtonTest, AKeyClicksOnceWhenLetGoAfterGoingDownHere) {
    struct Step {
        QEvent::Type type;
        Qt::Key key;
        quint64 time;
        bool markedRepeat = false;
    };
    constexpr auto P = QEvent::KeyPress;
    constexpr auto R = QEvent::KeyRelease;
    constexpr auto Enter = Qt::Key_Return;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int clicks;
    };
    const Case cases[] = {
        {"Space tapped", {{P, Qt::Key_Space, 10}, {R, Qt::Key_Space, 90}}, 1},
        {"Enter tapped twice",
         {{P, Enter, 10}, {R, Enter, 90}, {P, Enter, 200}, {R, Enter, 280}},
         2},
        {"Enter held, repeats marked, let go",
         {{P, Enter, 10}, {R, Enter, 500, true}, {P, Enter, 500, true}, {R, Enter, 540}},
         1},
        {"Enter held, repeats unmarked, let go",
         {{P, Enter, 10},
          {R, Enter, 500},
          {P, Enter, 500},
          {R, Enter, 540},
          {P, Enter, 540},
          {R, Enter, 580}},
         1},
        {"held Enter arriving with the focus, then let go",
         {{R, Enter, 500}, {P, Enter, 500}, {R, Enter, 540}, {P, Enter, 540}, {R, Enter, 580}},
         0},
        {"held Enter arriving as a marked repeat, still held",
         {{P, Enter, 500, true}, {R, Enter, 540, true}, {P, Enter, 540, true}},
         0},
        {"Enter down, Space up", {{P, Enter, 10}, {R, Qt::Key_Space, 90}}, 0},
        {"another key", {{P, Qt::Key_A, 10}, {R, Qt::Key_A, 90}}, 0},
    };
    for (const Case& c : cases) {
        clicks.clear();
        button.clearFocus();
        button.setFocus();
        for (const Step& step : c.steps) {
            QKeyEvent event(step.type, step.key, Qt::NoModifier, QString(), step.markedRepeat);
            event.setTimestamp(step.time);
            QApplication::sendEvent(&button, &event);
        }
        EXPECT_EQ(clicks.count(), c.clicks) << c.what;
    }
}

// Face from BackColor and Gradient, bevel from Highlight and Shadow, swapped
// when sunken, none when borderless.
TEST_F(ButtonTest, FaceAndBevelFollowTheColours) {
    button.setBackColor(0x000080);
    button.setHighlight(0x00FF00);
    button.setShadow(0xFF0000);
    button.setGradient(1.0f);
    QImage shown = button.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(39, 19), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(30, 10), qRgb(128, 0, 0));

    button.setGradient(1.2f);
    shown = button.grab().toImage();
    EXPECT_GT(qRed(shown.pixel(30, 1)), 128);
    EXPECT_LT(qRed(shown.pixel(30, 18)), 128);

    button.setToggle(true);
    button.setOn(true);
    shown = button.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_LT(qRed(shown.pixel(30, 1)), 128);

    button.setBorderless(true);
    EXPECT_EQ(qGreen(button.grab().toImage().pixel(0, 0)), 0);
}

// Themed with one colour for the bevel and a flat face, as the force field
// window's mode buttons are, an option that is on still stands out.
TEST_F(ButtonTest, AToggleThatIsOnStandsOutWhateverTheTheme) {
    button.setBackColor(0x202020);
    button.setHighlight(0x808080);
    button.setShadow(0x808080);
    button.setGradient(1.0f);
    button.setToggle(true);
    const QImage off = button.grab().toImage();
    button.setOn(true);
    const QImage on = button.grab().toImage();
    int differing = 0;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            differing += on.pixel(x, y) != off.pixel(x, y);
    EXPECT_GT(differing, on.width() + on.height()) << "more than a caption's shift";
    // The frame is in the caption's colour, light on this dark face.
    EXPECT_GT(qGray(on.pixel(2, on.height() / 2)), 160);
    EXPECT_LT(qGray(off.pixel(2, off.height() / 2)), 60);
}

TEST(KV_Button3, ToggleValueReadsMinusOneWhenOn) {
    KV_Button3 button;
    showAtSize(button, 23, 23);
    QSignalSpy clicks(&button, &KV_Button3::Click);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.value(), 0);  // a push button
    button.setToggle(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.property("Value").toInt(), -1);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.value(), 0);
    EXPECT_EQ(clicks.count(), 3);
    button.setValue(1);
    EXPECT_EQ(button.value(), -1);
}

}  // namespace
}  // namespace wex
