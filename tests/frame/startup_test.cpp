/*
 * Checks three start-up helpers used by programs on the plug-in frame. The first is a key filter
 * that swallows letters. The second is the placement of a program's window over its host's window.
 * The third is fetching the host's brush into a working and a backup plane set. The brush tests
 * run against the in-process host model, once through a recording host that logs each call and
 * once directly. The model also records the messages it is asked to show.
 */
#include "frame/startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "automation/recording_host.h"
#include "forms/controls.h"
#include "forms/recording_services.h"
#include "frame/plugin_window.h"
#include "host/model/host_model.h"

namespace wex {
namespace {

// The key is passed by reference and set to 0 when swallowed. Only ASCII letters of either case
// are swallowed. Neighbouring characters such as '@', '[', '`' and '{', and 0xE9, pass through.
TEST(RejectLetterKey, SwallowsLettersOnly) {
    struct Case {
        int16_t key;
        bool swallowed;
    } cases[] = {{'x', true},  {'Q', true},  {'z', true},  {'a', true},  {'A', true}, {'Z', true},
                 {'7', false}, {'-', false}, {'.', false}, {' ', false}, {8, false},  {'@', false},
                 {'[', false}, {'`', false}, {'{', false}, {0xE9, false}};
    for (const Case& c : cases) {
        int16_t key = c.key;
        RejectLetterKey(key);
        EXPECT_EQ(key, c.swallowed ? 0 : c.key) << c.key;
    }
}

TEST(RejectLetterKey, TextBoxKeepsDigitsAndEditing) {
    TextBox box;
    // With the filter installed, typed letters vanish while digits, '-' and '.' remain, and
    // Backspace still edits.
    box.setKeyPressFilter(RejectLetterKey);
    QTest::keyClicks(&box, "1x2Q-.z3");
    EXPECT_EQ(box.text(), "12-.3");
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "12-.");
    box.insert("ab");  // pasted text is not filtered
    EXPECT_EQ(box.text(), "12-.ab");
}

// Gives each of the four channels a distinct ramp, base + x + 3y + 50c, so swapped channels or
// rows show as a mismatch. For example, base 1 at (2, 1) in channel 3 gives 1 + 2 + 3 + 150 = 156.
PlaneSet brushPlanes(int32_t w, int32_t h, uint8_t base) {
    PlaneSet p(w, h);
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                p.channel(c)(x, y) = uint8_t(base + x + 3 * y + 50 * c);
    return p;
}

// Shown by a host with a window, every program's window is centred over it,
// whatever placement it has for a host without one.
TEST(ShowOverOwner, CentresOverTheHostsWindowWhateverThePlacement) {
    host::HostModel model;
    RecordingServices services;
    const QRect owner(200, 150, 800, 600);
    // Every placement is tried in turn, and every one must end within 8 pixels of the owner's
    // centre.
    for (WindowPlacement placement : {WindowPlacement::OwnerCentre, WindowPlacement::ScreenCentre,
                                      WindowPlacement::SystemDefault}) {
        PluginWindow window(model, services, WindowBorder::FixedTool, 251, 163, placement);
        window.showOverOwner(owner);
        // Within the frame the window gains once shown; elsewhere it would
        // be hundreds of pixels off.
        const QPoint off = window.frameGeometry().center() - owner.center();
        EXPECT_LE(off.manhattanLength(), 8) << static_cast<int>(placement);
        window.close();
    }
}

TEST(FetchBrush, FillsBothSetsAsSeparateCopies) {
    host::HostModel model;
    model.setBrush(brushPlanes(4, 3, 1));
    RecordingHost host(model);
    int32_t w = -1, h = -1;
    PlaneSet working, backup;
    ASSERT_TRUE(FetchBrush(host, w, h, working, backup));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(working, model.brush());
    EXPECT_EQ(backup, model.brush());
    // Width and height are asked first, then all four buffers twice, once for each set. The
    // working and backup sets therefore come from separate reads.
    EXPECT_EQ(host.names(),
              QStringList({"Wex_GetBrushWidth", "Wex_GetBrushHeight", "Wex_GetBrushRBuffer",
                           "Wex_GetBrushGBuffer", "Wex_GetBrushBBuffer", "Wex_GetBrushABuffer",
                           "Wex_GetBrushRBuffer", "Wex_GetBrushGBuffer", "Wex_GetBrushBBuffer",
                           "Wex_GetBrushABuffer"}));
    working.a(1, 1) = 0;
    EXPECT_EQ(backup, model.brush());  // editing the working set leaves the backup

    // A second brush of a different size, 6x2, must replace both sets rather than keep the old 4x3
    // shape.
    model.setBrush(brushPlanes(6, 2, 9));
    ASSERT_TRUE(FetchBrush(host, w, h, working, backup));
    EXPECT_EQ(working, model.brush());
    EXPECT_EQ(backup, model.brush());
}

TEST(FetchBrush, NoBrushSaysSoAndKeepsThePlanes) {
    host::HostModel model;
    model.setBrush(brushPlanes(4, 3, 1));
    int32_t w, h;
    PlaneSet working, backup;
    // A first fetch fills the planes, so the failing fetch can be seen to leave them as they were.
    ASSERT_TRUE(FetchBrush(model, w, h, working, backup));
    const PlaneSet kept = working;
    model.clearBrush();
    // With no brush, the fetch returns false, gives width 0 and shows "No brush" through the host.
    EXPECT_FALSE(FetchBrush(model, w, h, working, backup));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(model.messages(), QStringList({"No brush"}));
    EXPECT_EQ(working, kept);
    EXPECT_EQ(backup, kept);
}

}  // namespace
}  // namespace wex

int main(int argc, char** argv) {
    // A full QApplication is needed because these tests create widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
