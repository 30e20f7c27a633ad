/*
 * Tests the Featherly transparency window against an in-process host model, comparing each result
 * with references computed directly through DoTransparency and DrawThumb. The helpers build an
 * elliptical test brush, wrap its planes in a BrushStore as a fetch would, and run the computation
 * for a chosen set of inputs. FeatherlyTest starts the window with a known brush and pens, then
 * clears the host's call log so each test sees only its own calls. Parameterised suites cover pad
 * drags, control changes, applying and restoring against a host brush that changed meanwhile,
 * refused host calls and the wallpaper load.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "apps/Featherly_pb/draw_thumb.h"
#include "apps/Featherly_pb/transparency_window.h"
#include "featherly_test_support.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/picture_box.h"
#include "forms/scroll_bar.h"
#include "in_process_host.h"
#include "mouse_events.h"

namespace wex {
namespace {

using transparency::BrushStore;

// The brush size most tests use; it differs from the preview's 153 × 117, so every preview
// comparison goes through DrawThumb's scaling.
constexpr int32_t W = 60;
constexpr int32_t H = 44;

// Colours that differ from pixel to pixel inside an opaque ellipse that
// touches the brush's edges; transparent outside it and in the spare column
// and row.
PlaneSet ellipseBrush(int32_t w, int32_t h, uint8_t seed) {
    // patternPlanes gives colours that vary per pixel; the alpha is then cleared so that only the
    // ellipse below becomes opaque.
    PlaneSet brush = testing::patternPlanes(w, h, seed);
    brush.a.fill(0);
    // For w = 60, cx = 29.5 and the divisor is 30, so column 0 gives dx ≈ -0.983 and lies inside
    // on the middle rows: the ellipse reaches both side edges.
    const double cx = (w - 1) / 2.0;
    const double cy = (h - 1) / 2.0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double dx = (x - cx) / (cx + 0.5);
            const double dy = (y - cy) / (cy + 0.5);
            if (dx * dx + dy * dy <= 1.0) brush.a(x, y) = 255;
        }
    return brush;
}

// Both sets start as the same planes, as they are right after a fetch, and the size comes from the
// red plane's bounds.
BrushStore storeOf(const PlaneSet& planes) {
    BrushStore brush;
    brush.W = planes.r.xBound();
    brush.H = planes.r.yBound();
    brush.working = planes;
    brush.backup = planes;
    return brush;
}

// The defaults are the window's state at start-up (centre of the pad, centre level 255, edge level
// 0, no softness), so an empty Inputs reproduces the freshly loaded window.
struct Inputs {
    float fx = 0.5f;
    float fy = 0.5f;
    int32_t LC = 255;
    int32_t LE = 0;
    int32_t S = 0;
};

// The brush as the computation leaves it for these inputs, fresh from a fetch.
BrushStore feathered(const PlaneSet& fetched, const Inputs& in) {
    transparency::TransparencyStore store;
    store.brush = storeOf(fetched);
    store.fx = in.fx;
    store.fy = in.fy;
    store.LC = in.LC;
    store.LE = in.LE;
    store.S = in.S;
    transparency::DoTransparency(store);
    return store.brush;
}

// 153 × 117 is the preview control's size, so this image can be compared pixel for pixel with the
// window's preview.
QImage previewFor(const PlaneSet& fetched, const Inputs& in) {
    return DrawThumb(feathered(fetched, in), 153, 117);
}

using testing::sendMouse;

// Sets the brush and pens before start-up because the load fetches and themes from them; the
// ASSERTs in SetUp end the test if start-up or the window fails.
class FeatherlyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.model.setBrush(fetched);
        h.model.setInterfacePen("background", 0x335577);
        h.model.setInterfacePen("outline", 0x112233);
        h.model.setInterfacePen("text", 0x00EEFF);
        ASSERT_TRUE(startFeatherly(h.host, h.services));
        w = h.window<TransparencyWindow>("Featherly");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        // Start-up calls are dropped here so that later call-log checks see only what the test
        // itself triggered.
        h.host.clear();
    }

    // Declared before h, so it is built before SetUp hands it to the host model.
    const PlaneSet fetched = ellipseBrush(W, H, 9);
    testing::InProcessHost h;
    TransparencyWindow* w = nullptr;
};

// With no brush, start-up stops after the two size queries and one message box: no form is sent
// and no window is registered.
TEST(FeatherlyStartup, WithoutABrushTheHostSaysSoOnceAndNoWindowOpens) {
    testing::InProcessHost h;
    EXPECT_FALSE(startFeatherly(h.host, h.services));
    EXPECT_EQ(h.host.calls(), QStringList({"Wex_GetBrushWidth()", "Wex_GetBrushHeight()",
                                           "Wex_MessageBox(\"No brush\")"}));
    EXPECT_EQ(h.model.messages(), QStringList({"No brush"}));
    EXPECT_TRUE(h.model.receivedForms().isEmpty());
    EXPECT_EQ(h.window<TransparencyWindow>("Featherly"), nullptr);
    EXPECT_TRUE(h.serviceMessages().isEmpty());
}

// The full start-up sequence, including the second fetch of all four planes, is the one listed in
// featherlyStartupCalls.
TEST(FeatherlyStartup, FetchesTheBrushTwiceThenHandsOverAndLoads) {
    testing::InProcessHost h;
    h.model.setBrush(ellipseBrush(W, H, 1));
    ASSERT_TRUE(startFeatherly(h.host, h.services));
    EXPECT_EQ(h.host.calls(), testing::featherlyStartupCalls());
    EXPECT_TRUE(h.model.messages().isEmpty());
}

TEST_F(FeatherlyTest, EveryControlSitsAtItsPlace) {
    EXPECT_EQ(w->caption(), "Brush transparency");
    EXPECT_EQ(w->size(), QSize(440, 192));
    struct Place {
        QWidget* control;
        QRect rect;
    };
    const auto& c = w->centreButtons();
    const auto& e = w->edgeButtons();
    for (const Place& p :
         {Place{w->pad(), {78, 8, 119, 119}}, Place{w->centreBar(), {56, 8, 19, 121}},
          Place{w->edgeBar(), {200, 8, 19, 121}}, Place{c[0], {10, 8, 43, 37}},
          Place{c[1], {10, 49, 43, 37}}, Place{c[2], {10, 90, 43, 37}},
          Place{e[0], {222, 8, 43, 37}}, Place{e[1], {222, 49, 43, 37}},
          Place{e[2], {222, 90, 43, 37}}, Place{w->preview(), {276, 8, 153, 117}},
          Place{w->softness(), {78, 136, 119, 19}}, Place{w->applyButton(), {4, 168, 111, 19}},
          Place{w->getButton(), {166, 168, 111, 19}},
          Place{w->restoreButton(), {326, 168, 111, 19}}})
        EXPECT_EQ(p.control->geometry(), p.rect) << p.control->metaObject()->className();
    EXPECT_EQ(w->applyButton()->caption(), "Apply to brush");
    EXPECT_EQ(w->getButton()->caption(), "Get current brush");
    EXPECT_EQ(w->restoreButton()->caption(), "Restore brush");
    // Both bars run 0–255, but their values are 255 minus the level: at start the centre bar reads
    // 0 for level 255 and the edge bar 255 for level 0.
    for (ScrollBar* bar : {w->centreBar(), w->edgeBar()}) {
        EXPECT_EQ(bar->orientation(), Qt::Vertical);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 255);
    }
    EXPECT_EQ(w->centreBar()->value(), 0);
    EXPECT_EQ(w->edgeBar()->value(), 255);
    EXPECT_EQ(w->softness()->min(), 0);
    EXPECT_EQ(w->softness()->max(), 8);
    EXPECT_EQ(w->softness()->value(), 0);
    EXPECT_TRUE(w->wallpaper()->isHidden());
    // The bars and swatches say what they set.
    EXPECT_EQ(w->centreBar()->toolTip(), "Centre level");
    EXPECT_EQ(w->edgeBar()->toolTip(), "Edge level");
    const char* shades[] = {"white", "grey", "black"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c[i]->toolTip(), QString("Centre level: ") + shades[i]);
        EXPECT_EQ(e[i]->toolTip(), QString("Edge level: ") + shades[i]);
    }
}

TEST_F(FeatherlyTest, LoadThemesTheWindowFromThePens) {
    EXPECT_EQ(w->backColor(), 0x335577);
    EXPECT_EQ(w->applyButton()->backColor(), 0x335577);
    EXPECT_EQ(w->applyButton()->highlight(), 0x112233);
    // Theming reaches the softness bar as well as the buttons; only the picture areas keep their
    // own colour.
    EXPECT_EQ(w->softness()->foreColor(), 0xEEEEEE);
    EXPECT_EQ(w->softness()->backColor(), 0x335577);
    EXPECT_EQ(w->preview()->backColor(), 0x000000) << "picture areas keep their colours";
}

TEST_F(FeatherlyTest, AtStartThePreviewShowsAnOpaqueCentreAndClearBorders) {
    // At start the window already holds the feathered brush for the default inputs, while backup
    // keeps the fetched planes unchanged.
    const BrushStore expected = feathered(fetched, {});
    EXPECT_EQ(w->store().brush, expected);
    EXPECT_EQ(w->store().brush.backup, fetched);
    const Plane& a = w->store().brush.working.a;
    // The fetched ellipse is opaque at the middle of each edge; after feathering with edge level 0
    // those pixels are clear while the centre stays opaque.
    EXPECT_EQ(a(W / 2, H / 2), 255);
    EXPECT_EQ(a(0, H / 2), 0);
    EXPECT_EQ(a(W / 2, 0), 0);

    const QImage preview = w->preview()->image();
    EXPECT_EQ(preview, previewFor(fetched, {}));
    // The middle of the preview is the brush's own colour, its corner the checkerboard.
    const float stepX = static_cast<float>(static_cast<double>(W) / 153);
    const float stepY = static_cast<float>(static_cast<double>(H) / 117);
    const auto sx = static_cast<int32_t>(double{stepX} * 77);
    const auto sy = static_cast<int32_t>(double{stepY} * 59);
    ASSERT_EQ(a(sx, sy), 255);
    EXPECT_EQ(preview.pixel(77, 59), qRgb(fetched.r(sx, sy), fetched.g(sx, sy), fetched.b(sx, sy)));
    // Transparent areas show the checkerboard: (0, 0) lies in a 128 square and (20, 0) in the next
    // square along, which is 190.
    EXPECT_EQ(preview.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(preview.pixel(20, 0), qRgb(190, 190, 190));
}

TEST_F(FeatherlyTest, ThePadShowsItsGuideAndTheWhiteMarkerInTheMiddle) {
    const QImage& guide = w->pad()->picture();
    // The guide has no pure white pixel, so any white pixel found later can only come from the
    // marker.
    ASSERT_EQ(guide.size(), QSize(119, 119));
    for (int y = 0; y < guide.height(); ++y)
        for (int x = 0; x < guide.width(); ++x)
            ASSERT_NE(guide.pixel(x, y), qRgb(255, 255, 255)) << "the marker must stand out";
    const QImage& pad = w->pad()->image();
    // 119 × 0.5 = 59.5: the marker's corners round to 54 and 66.
    for (const QPoint p : {QPoint(54, 54), QPoint(60, 60), QPoint(66, 66)})
        EXPECT_EQ(pad.pixel(p), qRgb(255, 255, 255)) << p.x() << ", " << p.y();
    // Pixels just outside the marker's 54–66 span, and far corners, show the guide unchanged.
    for (const QPoint p : {QPoint(53, 60), QPoint(67, 60), QPoint(5, 5), QPoint(118, 118)})
        EXPECT_EQ(pad.pixel(p), guide.pixel(p)) << p.x() << ", " << p.y();
}

// press is where the button goes down; to is the move target, which can lie outside the pad; held
// lists the buttons during the move; fx, fy are the expected centre fractions.
struct DragCase {
    const char* name;
    QPoint press;
    QPointF to;
    Qt::MouseButtons held;
    float fx, fy;
};

class FeatherlyDrag : public FeatherlyTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(FeatherlyDrag, MovesTheCentreWithinThePad) {
    const DragCase& d = GetParam();
    const QImage guide = w->pad()->picture();
    sendMouse(w->pad(), QEvent::MouseButtonPress, d.press, Qt::LeftButton, Qt::LeftButton);
    // The centre moves only on a move event, not on the press.
    ASSERT_EQ(w->store().fx, 0.5f) << "a press alone does nothing";
    sendMouse(w->pad(), QEvent::MouseMove, d.to, Qt::NoButton, d.held);

    EXPECT_EQ(w->store().fx, d.fx);
    EXPECT_EQ(w->store().fy, d.fy);
    EXPECT_EQ(w->preview()->image(), previewFor(fetched, {d.fx, d.fy}));
    const QImage& pad = w->pad()->image();
    // The marker sits at 119 × f rounded, kept inside the pad: f = 1 gives 119, which is limited
    // to 118, and f = 0 gives 0.
    const QPoint marker(std::min(qRound(119 * d.fx), 118), std::min(qRound(119 * d.fy), 118));
    EXPECT_EQ(pad.pixel(marker), qRgb(255, 255, 255));
    // Only when the marker has left the middle must the middle show the guide again.
    if (marker != QPoint(60, 60)) {
        EXPECT_EQ(pad.pixel(60, 60), guide.pixel(60, 60));
    }
    // Ends the drag, so no button stays held in the pad.
    sendMouse(w->pad(), QEvent::MouseButtonRelease, d.to, Qt::LeftButton, Qt::NoButton);
}

// One pad pixel as a fraction of the 119-pixel pad; the expected fractions multiply it in double
// and narrow to float, so x = 30 gives about 0.252.
const float kStep = static_cast<float>(1.0 / 119);

// Moves beyond the pad clamp to 0 or 1 (x = -40 → 0, y = 500 → 1); the right button drags as the
// left does, and a move with no button held leaves the centre at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Pad, FeatherlyDrag,
    ::testing::Values(DragCase{"LeftAndBelow", {60, 60}, {-40, 500}, Qt::LeftButton, 0.0f, 1.0f},
                      DragCase{"RightAndAbove", {60, 60}, {400, -9.5}, Qt::LeftButton, 1.0f, 0.0f},
                      DragCase{"BelowOnly",
                               {10, 10},
                               {30, 200},
                               Qt::LeftButton,
                               static_cast<float>(double{kStep} * 30),
                               1.0f},
                      DragCase{"InsideWithTheRightButton",
                               {10, 10},
                               {90, 17},
                               Qt::RightButton,
                               static_cast<float>(double{kStep} * 90),
                               static_cast<float>(double{kStep} * 17)},
                      DragCase{"NoButtonHeld", {10, 10}, {90, 17}, Qt::NoButton, 0.5f, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// act changes the window through its controls; expected holds the levels and softness that should
// follow, with the centre left at the default 0.5.
struct InputCase {
    const char* name;
    std::function<void(TransparencyWindow&)> act;
    Inputs expected;
};

class FeatherlyInputs : public FeatherlyTest, public ::testing::WithParamInterface<InputCase> {};

// Each change recomputes from the same fetched brush and repaints the preview, and none of it
// reaches the host.
TEST_P(FeatherlyInputs, EveryChangeRecomputesAndRepaints) {
    const InputCase& c = GetParam();
    c.act(*w);
    const Inputs& in = c.expected;
    EXPECT_EQ(w->store().LC, in.LC);
    EXPECT_EQ(w->store().LE, in.LE);
    EXPECT_EQ(w->store().S, in.S);
    EXPECT_EQ(w->store().brush, feathered(fetched, in));
    EXPECT_EQ(w->preview()->image(), previewFor(fetched, in));
    EXPECT_TRUE(h.host.calls().isEmpty()) << "nothing goes to the host";
}

void click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// The three buttons of each column set 255, 127 and 0 from top to bottom; the bars set 255 minus
// their value, so one step down on the centre bar gives 254 and edge bar value 55 gives 200.
INSTANTIATE_TEST_SUITE_P(
    Controls, FeatherlyInputs,
    ::testing::Values(
        InputCase{"CentreMiddleButton", [](auto& w) { click(w.centreButtons()[1]); }, {.LC = 127}},
        InputCase{"CentreBottomButton", [](auto& w) { click(w.centreButtons()[2]); }, {.LC = 0}},
        InputCase{"EdgeTopButton", [](auto& w) { click(w.edgeButtons()[0]); }, {.LE = 255}},
        InputCase{"EdgeMiddleThenBackToTheBottom",
                  [](auto& w) {
                      // The second click overrides the first, leaving the edge level back at 0.
                      click(w.edgeButtons()[1]);
                      click(w.edgeButtons()[2]);
                  },
                  {.LE = 0}},
        InputCase{"CentreBarArrow",
                  [](auto& w) { w.centreBar()->triggerAction(QScrollBar::SliderSingleStepAdd); },
                  {.LC = 254}},
        InputCase{"EdgeBarDragged",
                  [](auto& w) {
                      // With the slider held down the change arrives while dragging, and it must
                      // still take effect before any release.
                      w.edgeBar()->setSliderDown(true);
                      w.edgeBar()->setValue(55);  // Scroll, before any release
                  },
                  {.LE = 200}},
        InputCase{"SoftnessKey",
                  [](auto& w) {
                      // Each Right key raises the softness by one, 0 → 2.
                      QTest::keyClick(w.softness(), Qt::Key_Right);
                      QTest::keyClick(w.softness(), Qt::Key_Right);
                  },
                  {.S = 2}},
        InputCase{"SoftnessDragged",
                  [](auto& w) {  // pressed at the right end, not yet released
                      // A press near the right end of the 119-pixel softness bar jumps straight to
                      // its maximum of 8, with no release needed.
                      QTest::mousePress(w.softness(), Qt::LeftButton, {}, QPoint(118, 9));
                  },
                  {.S = 8}},
        InputCase{"EverythingAtOnce",
                  [](auto& w) {
                      // The three changes combine in one recomputation without resetting each
                      // other.
                      click(w.centreButtons()[1]);
                      click(w.edgeButtons()[0]);
                      w.softness()->setValue(5);
                  },
                  {.LC = 127, .LE = 255, .S = 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeatherlyTest, BothBarsAtTheBottomMakeTheWholeBrushTransparent) {
    // The bottom centre button sets the centre level to 0, which moves the centre bar to 255; the
    // edge bar is already at 255 (edge level 0).
    click(w->centreButtons()[2]);
    ASSERT_EQ(w->edgeBar()->value(), 255);
    ASSERT_EQ(w->centreBar()->value(), 255);
    const Plane& a = w->store().brush.working.a;
    // Every alpha byte must be 0: the count of zeros equals the plane's size.
    EXPECT_EQ(std::count(a.data(), a.data() + a.size(), 0), static_cast<ptrdiff_t>(a.size()));
    const QImage preview = w->preview()->image();
    for (int i = 0; i < preview.height(); ++i)
        for (int j = 0; j < preview.width(); ++j) {
            // The checkerboard alternates 16-pixel squares: (20, 0) has i/16 = 0 and j/16 = 1,
            // which differ, so it is 190.
            const int tone = (i / 16) % 2 == (j / 16) % 2 ? 128 : 190;
            ASSERT_EQ(preview.pixel(j, i), qRgb(tone, tone, tone)) << j << ", " << i;
        }
}

// change alters the host's brush after the window fetched it; remade says whether the size the
// host then reports differs from the fetched one.
struct HostBrushCase {
    const char* name;
    std::function<void(host::HostModel&)> change;  // what happens to the host's brush
    bool remade;                                   // the brush is made again at the fetched size
};

class FeatherlyHostBrush : public FeatherlyTest,
                           public ::testing::WithParamInterface<HostBrushCase> {};

// Apply asks the host for its size; if the size still matches, only the alpha plane is sent and
// the host keeps its own colours, otherwise the brush is created afresh and all four planes go.
TEST_P(FeatherlyHostBrush, ApplySendsAlphaAloneUnlessTheSizeChanged) {
    w->softness()->setValue(3);
    const PlaneSet hostColours = ellipseBrush(W, H, 77);  // the host's colours since the fetch
    // The host's red plane changes after the fetch, so a later red comparison tells whether Apply
    // sent colours.
    h.model.Wex_SetBrushRBuffer(hostColours.r);
    GetParam().change(h.model);
    h.host.clear();
    click(w->applyButton());

    const PlaneSet& working = w->store().brush.working;
    // Softness 3 (set above) makes the working alpha differ from the fetched one, so the alpha
    // check below cannot pass by accident.
    ASSERT_NE(working.a, fetched.a) << "the alpha sent is the feathered one";
    const QString plane = QString("plane %1x%2").arg(W).arg(H);
    QStringList calls = {"Wex_GetBrushWidth()", "Wex_GetBrushHeight()"};
    if (GetParam().remade)
        calls << QString("Wex_CreateEmptyBrush(%1, %2)").arg(W).arg(H)
              << "Wex_SetBrushRBuffer(" + plane + ")"
              << "Wex_SetBrushGBuffer(" + plane + ")"
              << "Wex_SetBrushBBuffer(" + plane + ")";
    calls << "Wex_SetBrushABuffer(" + plane + ")";
    EXPECT_EQ(h.host.calls(), calls);
    EXPECT_EQ(h.model.brush().a, working.a);
    EXPECT_EQ(h.model.brush().r, GetParam().remade ? working.r : hostColours.r);
    EXPECT_TRUE(h.serviceMessages().isEmpty());
}

// Restore sends all four backup planes whatever the host holds, creating the brush afresh first
// when the host's size differs or it has no brush.
TEST_P(FeatherlyHostBrush, RestoreSendsTheFetchedBrushBack) {
    click(w->applyButton());  // the host now holds the feathered alpha
    GetParam().change(h.model);
    h.host.clear();
    click(w->restoreButton());

    const QString plane = QString("plane %1x%2").arg(W).arg(H);
    QStringList calls = {"Wex_GetBrushWidth()", "Wex_GetBrushHeight()"};
    if (GetParam().remade) calls << QString("Wex_CreateEmptyBrush(%1, %2)").arg(W).arg(H);
    for (const char* c : {"R", "G", "B", "A"})
        calls << QString("Wex_SetBrush%1Buffer(%2)").arg(c, plane);
    EXPECT_EQ(h.host.calls(), calls);
    EXPECT_EQ(h.model.brush(), fetched);
}

// Changing only the width, only the height or removing the brush all count as a size change that
// makes the window create the brush again.
INSTANTIATE_TEST_SUITE_P(
    Host, FeatherlyHostBrush,
    ::testing::Values(
        HostBrushCase{"SameSize", [](host::HostModel&) {}, false},
        HostBrushCase{"Resized", [](host::HostModel& m) { m.Wex_CreateEmptyBrush(W + 5, H); },
                      true},
        HostBrushCase{"HeightOnly", [](host::HostModel& m) { m.Wex_CreateEmptyBrush(W, 3); }, true},
        HostBrushCase{"Gone", [](host::HostModel& m) { m.clearBrush(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeatherlyTest, RestoreRightAfterStartSendsTheFetchedBrushByteForByte) {
    // Even a same-size host brush painted over since the fetch is replaced entirely by the backup.
    h.model.setBrush(ellipseBrush(W, H, 200));  // the host's brush was painted over
    click(w->restoreButton());
    EXPECT_EQ(h.model.brush(), fetched);
}

// Get repeats start-up's fetch (size, then both sets of four planes) and recomputes with the
// levels already chosen, here centre 127, for a brush of a new size.
TEST_F(FeatherlyTest, GetCurrentBrushReplacesBothSetsAndRecomputes) {
    click(w->centreButtons()[1]);
    const PlaneSet other = ellipseBrush(25, 70, 40);
    h.model.setBrush(other);
    h.host.clear();
    click(w->getButton());

    QStringList names = {"Wex_GetBrushWidth", "Wex_GetBrushHeight"};
    for (int set = 0; set < 2; ++set)
        for (const char* c : {"R", "G", "B", "A"})
            names << QString("Wex_GetBrush%1Buffer").arg(c);
    EXPECT_EQ(h.host.names(), names);
    const BrushStore expected = feathered(other, {.LC = 127});
    EXPECT_EQ(w->store().brush, expected);
    EXPECT_EQ(w->store().brush.backup, other);
    EXPECT_EQ(w->preview()->image(), previewFor(other, {.LC = 127}));
}

// Without a host brush Get shows one message and leaves the size, both sets and the preview as
// they were.
TEST_F(FeatherlyTest, GetCurrentBrushWithoutABrushKeepsTheOneShown) {
    click(w->edgeButtons()[1]);
    const BrushStore before = w->store().brush;
    const QImage previewBefore = w->preview()->image();
    h.model.clearBrush();
    click(w->getButton());

    EXPECT_EQ(h.model.messages(), QStringList({"No brush"}));
    EXPECT_EQ(w->store().brush, before) << "size and both sets stay as they were";
    EXPECT_EQ(w->preview()->image(), previewBefore);
    // The window goes on: the kept brush can still be sent back.
    click(w->restoreButton());
    EXPECT_EQ(h.model.brush(), fetched);
    EXPECT_TRUE(h.serviceMessages().isEmpty());
}

// A host that refuses one call, once the window is up.
class RefusingHost : public RecordingHost {
  public:
    using RecordingHost::RecordingHost;
    // Name of the one call that throws; tests set it only after start-up, so start-up runs
    // unhindered.
    QString refused;

    // The refusal throws before delegating, so a refused call never reaches the model.
    Plane Wex_GetBrushBBuffer() override {
        refuse("Wex_GetBrushBBuffer");
        return RecordingHost::Wex_GetBrushBBuffer();
    }
    void Wex_SetBrushABuffer(const Plane& plane) override {
        refuse("Wex_SetBrushABuffer");
        RecordingHost::Wex_SetBrushABuffer(plane);
    }

  private:
    void refuse(const QString& method) {
        // The tests expect the HostError to reach the services as "method: message".
        if (method == refused) throw HostError(method, "the host is busy");
    }
};

// button picks which of the window's buttons triggers the refused call.
struct RefusalCase {
    const char* name;
    const char* refused;
    QWidget* (*button)(TransparencyWindow&);
};

class FeatherlyRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FeatherlyRefusal, IsNamedAndTheWindowKeepsItsBrush) {
    testing::InProcessHost h;
    // Calls go through the refusing wrapper around h.model rather than through h.host.
    RefusingHost host(h.model);
    const PlaneSet first = ellipseBrush(W, H, 5);
    h.model.setBrush(first);
    ASSERT_TRUE(startFeatherly(host, h.services));
    auto* w = h.window<TransparencyWindow>("Featherly");
    ASSERT_NE(w, nullptr);
    const BrushStore before = w->store().brush;
    // The host brush is one pixel wider now, so Apply takes the path that recreates the brush and
    // fails only at the alpha plane.
    h.model.setBrush(ellipseBrush(W + 1, H, 6));
    host.refused = GetParam().refused;
    click(GetParam().button(*w));

    // The refusal is reported once, naming the call, while the window stays loaded with its brush
    // unchanged.
    EXPECT_EQ(h.serviceMessages(),
              QStringList({QString("%1: the host is busy").arg(GetParam().refused)}));
    EXPECT_EQ(w->store().brush, before);
    EXPECT_TRUE(w->isLoaded());
}

INSTANTIATE_TEST_SUITE_P(Host, FeatherlyRefusal,
                         ::testing::Values(RefusalCase{"GetCurrentBrush", "Wex_GetBrushBBuffer",
                                                       [](TransparencyWindow& w) -> QWidget* {
                                                           return w.getButton();
                                                       }},
                                           RefusalCase{"Apply", "Wex_SetBrushABuffer",
                                                       [](TransparencyWindow& w) -> QWidget* {
                                                           return w.applyButton();
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WallpaperCase {
    const char* name;
    bool writeFile;
    QSize picture;
};

class FeatherlyWallpaper : public ::testing::TestWithParam<WallpaperCase> {};

// The wallpaper only goes into the hidden picture; a missing file leaves it empty without any
// message, and the preview is the same either way.
TEST_P(FeatherlyWallpaper, IsLoadedIntoTheHiddenImageAndAFailureIsIgnored) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("wallpaper.png");
    if (GetParam().writeFile) {
        // A small solid tile written as a PNG whose 24 × 16 size the hidden picture must report.
        QImage tile(24, 16, QImage::Format_RGB32);
        tile.fill(qRgb(20, 30, 40));
        ASSERT_TRUE(tile.save(path));
    }
    testing::InProcessHost h;
    h.model.setBrush(ellipseBrush(8, 8, 3));
    h.model.setWallpaperFilename(path);
    ASSERT_TRUE(startFeatherly(h.host, h.services));
    auto* w = h.window<TransparencyWindow>("Featherly");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->wallpaper()->picture().size(), GetParam().picture);
    EXPECT_TRUE(w->wallpaper()->isHidden());
    EXPECT_TRUE(h.serviceMessages().isEmpty());
    EXPECT_EQ(w->preview()->image(), previewFor(ellipseBrush(8, 8, 3), {}));
}

INSTANTIATE_TEST_SUITE_P(Load, FeatherlyWallpaper,
                         ::testing::Values(WallpaperCase{"Readable", true, QSize(24, 16)},
                                           WallpaperCase{"Missing", false, QSize(0, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wex
