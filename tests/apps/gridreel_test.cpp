/*
 * Tests the Gridreel window, which cuts a picture fetched from the host into a grid of equal cells
 * and sends them as frames of an animated brush. The fixture loads a 100 × 50 pattern picture,
 * starts the window and clears the call log; type fills the three boxes through keystrokes so the
 * boxes' input filtering applies. Tests then check the exact host calls for a valid grid, the
 * message for each bad input, and that cancelling sends nothing.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "apps/Gridreel_pb/grid_window.h"
#include "forms/controls.h"
#include "forms/kv_button.h"
#include "in_process_host.h"

namespace wex {
namespace {

class GridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.model.setPicture(testing::patternPlanes(100, 50));
        ASSERT_TRUE(startGridreel(h.host, h.services));
        w = h.window<GridWindow>("Gridreel");
        ASSERT_NE(w, nullptr);
        h.host.clear();
    }
    // Each box is cleared first, so earlier text in the box never mixes with the new text.
    void type(const QString& nx, const QString& ny, const QString& n) {
        for (auto [box, text] :
             {std::pair{w->nxBox(), nx}, std::pair{w->nyBox(), ny}, std::pair{w->nBox(), n}}) {
            box->clear();
            QTest::keyClicks(box, text);
        }
    }
    testing::InProcessHost h;
    GridWindow* w = nullptr;
};

TEST(GridStartup, FetchesThePictureOnceAndHandsOver) {
    testing::InProcessHost h;
    h.model.setPicture(testing::patternPlanes(8, 4));
    ASSERT_TRUE(startGridreel(h.host, h.services));
    // The picture is fetched once, height first, before the form is handed over and themed from
    // five pens.
    EXPECT_EQ(h.host.names(),
              QStringList({"Wex_BufferHeight", "Wex_BufferWidth", "Wex_GetRBuffer",
                           "Wex_GetGBuffer", "Wex_GetBBuffer", "Wex_GetABuffer",
                           "Wex_SendFormObject", "Wex_GetInterfacePen", "Wex_GetInterfacePen",
                           "Wex_GetInterfacePen", "Wex_GetInterfacePen", "Wex_GetInterfacePen"}));
    EXPECT_EQ(h.window<GridWindow>("Gridreel")->caption(), "Image array to animated brush");
}

// A 3 × 2 grid of a 100 × 50 picture gives 33 × 25 cells (100 / 3 and 50 / 2, rounded down).
TEST_F(GridTest, SixCellsBecomeSixFrames) {
    type("3", "2", "6");
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    EXPECT_EQ(
        h.host.calls(),
        QStringList({"Wex_CreateEmptyBrush(33, 25)", "Wex_CreateNewAnBr(5)",
                     "Wex_SeAnimtBrush_R(frames 33x25x5)", "Wex_SeAnimtBrush_G(frames 33x25x5)",
                     "Wex_SeAnimtBrush_B(frames 33x25x5)", "Wex_SeAnimtBrush_A(frames 33x25x5)",
                     "Wex_ActivateCustomBrush()", "Wex_Refresh_BrushDisplays()"}));
    const PlaneSet pic = testing::patternPlanes(100, 50);
    const FrameStackSet& got = h.model.animBrush();
    ASSERT_EQ(got.r.fBound(), 5);
    // Frames follow the cells row by row across 3 columns, so frame 4 = 1 × 3 + 1 is row 1, column
    // 1, starting at (33, 25) in the picture.
    EXPECT_EQ(got.g(10, 3, 4), pic.g(0 + 33 + 10, 25 + 3));  // frame 4: row 1, column 1
    EXPECT_FALSE(w->isLoaded());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(GridTest, LettersAreSwallowedWhileTyping) {
    // Letters are dropped as they are typed, so "3x" leaves "3".
    QTest::keyClicks(w->nxBox(), "3x");
    QTest::keyClicks(w->nyBox(), "Q2z");
    QTest::keyClicks(w->nBox(), "6");
    EXPECT_EQ(w->nxBox()->text(), "3");
    EXPECT_EQ(w->nyBox()->text(), "2");
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    EXPECT_EQ(h.model.animBrush().r.frames(), 6);
}

TEST_F(GridTest, BadInputsSayWhatToCorrectAndSendNothing) {
    struct Case {
        QString nx, ny, n, message;
    } cases[] = {
        {"2", "2", "5", "Invalid # of images"},
        {"", "2", "1", "Enter a number in \"Number of images x\"."},
        {"2", "2", "2.5", "\"Total images\" must be a whole number, not \"2.5\"."},
        {"0", "2", "1", "\"Number of images x\" must be 1 or more."},
        {"2", "-3", "1", "\"Number of images y\" must be 1 or more."},
        {"2", "2", "0", "\"Total images\" must be 1 or more."},
        {"200", "1", "1",
         "The picture is 100 x 50 pixels: a grid of 200 x 1 images leaves cells smaller than "
         "one pixel. Use fewer images across or down."},
    };
    for (const Case& c : cases) {
        type(c.nx, c.ny, c.n);
        // Clearing before each click means the next check sees only that click's message.
        h.services.clearCalls();
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
        EXPECT_EQ(h.serviceMessages(), QStringList{c.message});
        // A failed check keeps the window open for another try.
        EXPECT_TRUE(w->isLoaded()) << c.message.toStdString();
    }
    // Pasted text goes through the same checks.
    type("2", "2", "1");
    // setText bypasses the keystroke filter, so the check at OK must catch the letters itself.
    w->nBox()->setText("ten");
    h.services.clearCalls();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    EXPECT_EQ(h.serviceMessages(),
              QStringList{"\"Total images\" must be a whole number, not \"ten\"."});
    EXPECT_TRUE(h.host.calls().isEmpty());
}

TEST_F(GridTest, CancelClosesWithoutSending) {
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(w->isLoaded());
    EXPECT_TRUE(h.host.calls().isEmpty());
}

}  // namespace
}  // namespace wex
