/*
 * Tests Form: how it indexes controls, sizes its client area under a menu bar, colours and paints
 * that area, runs its load and unload hooks, and builds menus. CountingForm overrides the three
 * hooks to count calls. Its paint hook also draws into the canvas, so the grabbed image shows
 * whether painting reached the screen.
 */
#include <gtest/gtest.h>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "forms/controls.h"
#include "forms/form.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/menu.h"
#include "forms/picture_box.h"
#include "forms/timer.h"

namespace wex {
namespace {

// Counts each hook; the paint hook also sets pixel (0,0) to 0x0000FF, which is red in the
// 0x00BBGGRR format.
class CountingForm : public Form {
  public:
    int loads = 0, paints = 0, unloads = 0;

  protected:
    void onLoad() override { ++loads; }
    void onPaint() override {
        ++paints;
        canvas()->setPixel(0, 0, 0x0000FF);
    }
    void onUnload() override { ++unloads; }
};

TEST(Form, ControlsAreIndexedInTheOrderTheyWereAddedWhereverTheyLive) {
    Form form;
    auto* frame = form.add<Frame>();
    // A control added into a frame still takes the next form-wide index, as do the timer and the
    // menu, which are not placed on the canvas.
    auto* inside = form.addTo<OptionButton>(frame);
    auto* timer = form.add<OneShotTimer>();
    Menu* menu = form.addMenu("Options");
    auto* button = form.add<kv_button>();
    const QObject* expected[] = {frame, inside, timer, menu, button};
    ASSERT_EQ(form.controlCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form.control(i), expected[i]) << i;
    EXPECT_EQ(inside->parent(), frame);
    EXPECT_EQ(frame->parent(), form.canvas());
    EXPECT_EQ(form.control(-1), nullptr);
    EXPECT_EQ(form.control(5), nullptr);

    // Deleting a control drops it from the index and shifts later ones down, so the menu moves
    // from index 3 to 2.
    delete timer;
    ASSERT_EQ(form.controlCount(), 4);
    EXPECT_EQ(form.control(2), menu);
    // Once the frame and its option button are gone, only the menu and the button remain, at
    // indexes 0 and 1.
    delete frame;  // takes the option button with it
    ASSERT_EQ(form.controlCount(), 2);
    EXPECT_EQ(form.control(0), menu);

    PictureBox outsider;
    // An object created outside the form is appended at the next index, 2.
    form.addControl(&outsider);
    EXPECT_EQ(form.control(2), &outsider);
}

TEST(Form, ScaleSizeIsTheClientAreaUnderTheMenuBar) {
    Form form;
    form.resize(251, 163);
    EXPECT_EQ(form.scaleWidth(), 251);
    EXPECT_EQ(form.scaleHeight(), 163);
    form.addMenu("Options");
    const int barHeight = form.findChild<QMenuBar*>()->sizeHint().height();
    EXPECT_GT(barHeight, 0);
    // ScaleHeight is the window height less the menu bar: with a bar 20 pixels high it would be
    // 143.
    EXPECT_EQ(form.property("ScaleHeight").toInt(), 163 - barHeight);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.canvas()->geometry(), QRect(0, barHeight, 251, 163 - barHeight));
}

TEST(Form, BackColorIsTheClientAreasAndCaptionTheTitle) {
    Form form;
    form.resize(30, 20);
    QSignalSpy colours(&form, &Form::backColorChanged);
    form.setBackColor(0x0000FF);
    // Setting the same colour again raises no second change signal.
    form.setBackColor(0x0000FF);
    EXPECT_EQ(colours.count(), 1);
    // The canvas reports the stored 0x00BBGGRR value, while the screen shows that value as red.
    EXPECT_EQ(form.canvas()->point(10, 10), 0x0000FF);
    EXPECT_EQ(form.grab().toImage().pixel(10, 10), qRgb(255, 0, 0));
    form.setCaption("Raw Saver");
    EXPECT_EQ(form.windowTitle(), "Raw Saver");
}

TEST(Form, LoadRunsOnceUntilUnloadAndTheCloseBoxUnloads) {
    CountingForm form;
    QSignalSpy unloaded(&form, &Form::unloaded);
    // Unload before any load does nothing, and a second load while loaded does not run onLoad
    // again; show after an unload loads again.
    form.unload();
    EXPECT_EQ(form.unloads, 0);
    form.load();
    form.load();
    form.show();
    EXPECT_EQ(form.loads, 1);
    EXPECT_TRUE(form.isLoaded());

    form.unload();
    EXPECT_EQ(form.unloads, 1);
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isLoaded());

    form.show();
    EXPECT_EQ(form.loads, 2);
    // Closing the window goes through the same unload path and raises both onUnload and the
    // unloaded signal.
    form.close();  // what the close box does
    EXPECT_EQ(form.unloads, 2);
    EXPECT_EQ(unloaded.count(), 2);

    CountingForm hidden;
    hidden.load();
    // Unloading works even when the form was never shown.
    hidden.unload();  // never shown
    EXPECT_EQ(hidden.unloads, 1);
}

TEST(Form, PaintHandlerDrawsIntoTheRepaint) {
    CountingForm form;
    form.resize(30, 20);
    form.setBackColor(0x000000);
    const QImage shown = form.grab().toImage();
    EXPECT_GE(form.paints, 1);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(Form, MenusHoldItemsSeparatorsAndHiddenEntries) {
    Form form;
    Menu* options = form.addMenu("Options");
    Menu* keep = form.addMenu("Keep render", options);
    // "-" makes a separator, and a hidden item stays in the action list, so three actions are
    // counted.
    Menu* line = form.addMenu("-", options);
    Menu* hidden = form.addMenu("Delete undos", options);
    hidden->setVisible(false);
    const QList<QAction*> items = options->subMenu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], keep->action());
    EXPECT_TRUE(line->action()->isSeparator());
    EXPECT_FALSE(items[2]->isVisible());

    QSignalSpy clicks(keep, &Menu::Click);
    keep->action()->trigger();
    EXPECT_EQ(clicks.count(), 1);
    // The action of a disabled item does not raise Click when triggered.
    keep->setEnabled(false);
    keep->action()->trigger();
    EXPECT_EQ(clicks.count(), 1);

    // Adding a child under an item turns that item into a submenu that holds the child.
    Menu* nested = form.addMenu("More", keep);
    EXPECT_EQ(keep->action()->menu(), keep->subMenu());
    EXPECT_EQ(keep->subMenu()->actions().value(0), nested->action());
}

}  // namespace
}  // namespace wex
