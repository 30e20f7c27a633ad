// The host window's Edit menu: it names the step it would take, whoever made
// it, and takes it from the menu or the keyboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QTest>

#include "host/window/host_window.h"
#include "in_process_host.h"

namespace wex::host {
namespace {

// Finds the first action among all of the window's child objects whose text starts with an
// ampersand and the verb, so "Undo" matches "&Undo brush from Create fx brush"; returns null when
// none does.
QAction* editAction(const HostWindow& window, const QString& verb) {
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text().startsWith("&" + verb)) return a;
    return nullptr;
}

TEST(HostWindowEdit, TheEditMenuNamesTheStepsAndTakesThemByKey) {
    testing::InProcessHost h;
    HostModel& model = h.model;
    HostWindow window(model);
    window.show();
    // Key clicks reach the actions' shortcuts only in an active window, so the test waits for that
    // before sending Ctrl+Z.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAction* undo = editAction(window, "Undo");
    QAction* redo = editAction(window, "Redo");
    ASSERT_TRUE(undo && redo);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // The brush before the fx brush's calls, which one undo must bring back.
    const PlaneSet first = model.brush();
    {
        // The fx brush window's still brush, as it sends it.
        HostModel::CallerScope as(model, {":1.5", "Create fx brush"});
        const PlaneSet made = testing::patternPlanes(12, 12, 9);
        model.Wex_CreateEmptyBrush(12, 12);
        model.Wex_SetBrushRBuffer(made.r);
        model.Wex_SetBrushGBuffer(made.g);
        model.Wex_SetBrushBBuffer(made.b);
        model.Wex_SetBrushABuffer(made.a);
        model.Wex_ActivateCustomBrush();
        model.Wex_Refresh_BrushDisplays();
    }
    const PlaneSet made = model.brush();
    // The undo text names the caller given to the scope, not any of the calls, and the eight calls
    // made in the scope became a single step: one Ctrl+Z below restores the first brush and leaves
    // nothing more to undo.
    EXPECT_EQ(undo->text(), "&Undo brush from Create fx brush");
    EXPECT_TRUE(undo->isEnabled());

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model.brush(), first);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), "&Redo brush from Create fx brush");
    // Ctrl+Shift+Z is redo.
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.brush(), made);
    EXPECT_EQ(undo->text(), "&Undo brush from Create fx brush");
    EXPECT_FALSE(redo->isEnabled());
}

TEST(HostWindowEdit, TheStatusLineSaysWhenANewPictureClearedTheForceField) {
    HostModel model;
    HostWindow window(model);
    window.show();
    model.Wex_CreateFF();
    // A picture of the field's own size, 640 x 480, leaves the field in place and shows no
    // message.
    model.setPicture(PlaneSet(640, 480));
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(model.forceFieldCreated());
    // A picture of another size, 100 x 80, clears the field and says so with both sizes; the undo
    // below brings back the field and the 640 x 480 picture together.
    model.setPicture(PlaneSet(100, 80));
    EXPECT_EQ(window.statusBar()->currentMessage(),
              "The force field (640 x 480) was cleared: the new picture is 100 x 80.");
    editAction(window, "Undo")->trigger();
    EXPECT_TRUE(model.forceFieldCreated());
    EXPECT_EQ(model.picture().r.xBound(), 640);
}

}  // namespace
}  // namespace wex::host
