/*
 * Tests the host window against a HostModel created without any bus: pictures, brushes, animated
 * brushes and force fields set on the model show in the window's views once a burst of changes has
 * settled. Plugins menu actions start programs through a launcher the test injects, and the
 * model's dialog and status calls open modal dialogs and a progress window that a polling timer
 * answers. A fixture tests the picture viewer's fit and zoom menu, Ctrl+wheel zoom about the
 * pointer, wheel scrolling and panning. Further tests cover frame numbering, a checkerboard choice
 * kept beyond one window, how many thumbnails a long brush costs, and thumbnail shape and colour.
 */
#include "host/window/host_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <memory>

#include "host/window/frame_strip.h"
#include "host/window/picture_view.h"
#include "in_process_host.h"
#include "mouse_events.h"
#include "private_settings.h"

namespace wex::host {
namespace {

// Called during static initialisation, before any test runs; only the call's effect matters, hence
// maybe_unused.
[[maybe_unused]] const auto* const kPrivateSettings = testing::usePrivateSettings();

// The views show changes once a burst of them is over.
bool settles(const std::function<bool()>& shown) {
    // Runs events for up to 5 s until shown returns true; returns false on timeout, so each caller
    // wraps it in an ASSERT or EXPECT.
    return QTest::qWaitFor(shown, 5000);
}

// Pattern planes with alpha 255 at every visible pixel, so the shown picture can be compared with
// the planes' values.
PlaneSet opaque(int32_t w, int32_t h) {
    PlaneSet p = testing::patternPlanes(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.a(x, y) = 255;
    return p;
}

// Answers the next modal dialog of type D, again and again until it has
// closed: a file dialog may still be reading its folder when first asked.
template <class D>
void whenModal(std::function<void(D*)> answer) {
    // Parented to the application rather than to a window; it deletes itself once the dialog it
    // answered is hidden.
    auto* poll = new QTimer(qApp);
    // Shared by every copy of the lambda; it holds the first dialog answered, and QPointer turns
    // null if that dialog is destroyed.
    auto seen = std::make_shared<QPointer<D>>();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, seen] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        // Answers only a visible modal D that is either the first seen or the same one seen
        // before, so a second dialog opened later is not answered by this handler.
        if (dialog && dialog->isVisible() && (!*seen || *seen == dialog)) {
            *seen = dialog;
            answer(dialog);
        } else if (*seen && (!(*seen)->isVisible())) {
            poll->stop();
            poll->deleteLater();
        }
    });
    // Every 50 ms; whenModal must be called before the blocking call that opens the dialog,
    // because the timer fires inside that call's own event loop.
    poll->start(50);
}

TEST(HostWindow, ViewsFollowTheModel) {
    HostModel model;
    HostWindow window(model);
    window.show();
    EXPECT_EQ(window.stripCount(), 0);

    model.setPicture(opaque(40, 30));
    ASSERT_TRUE(settles([&] { return window.pictureShown().size() == QSize(40, 30); }));
    EXPECT_EQ(window.pictureShown().pixelColor(3, 2).red(), model.picture().r(3, 2));

    model.setBrush(testing::patternPlanes(16, 8));
    EXPECT_TRUE(settles([&] { return window.brushShown().size() == QSize(16, 8); }));

    // A frame bound of 4 means frames 0 to 4, so the strip shows five entries and the status says
    // 5 frames.
    FrameStackSet anim(16, 8, 4);
    model.setAnimBrush(anim);
    EXPECT_TRUE(settles([&] { return window.stripCount() == 5; }));
    EXPECT_TRUE(window.statusText().contains("animated brush: 5 frames of 16 × 8"))
        << window.statusText().toStdString();

    EXPECT_TRUE(window.fieldShown().isNull());
    model.Wex_CreateFF();
    Plane fx(40, 30), fy(40, 30);
    fx.fill(255);
    fy.fill(128);
    model.Wex_SetFF(fx, fy);
    // The power and drag given here are the ones the status text must show.
    model.Wex_SetFFSettings(2.5f, 0.4f, 0, 0, 0);
    ASSERT_TRUE(settles([&] { return window.fieldShown().size() == QSize(40, 30); }));
    EXPECT_TRUE(window.statusText().contains("force field (power 2.5, drag 0.4)"))
        << window.statusText().toStdString();
    // A field pointing right is bright; no force is dark.
    EXPECT_GT(window.fieldShown().pixelColor(1, 1).value(), 200);
    model.Wex_FreeFF();
    EXPECT_TRUE(settles([&] { return window.fieldShown().isNull(); }));

    model.clearAnimBrush();
    EXPECT_TRUE(settles([&] { return window.stripCount() == 0; }));
    EXPECT_TRUE(window.statusText().contains("no animated brush"));
    EXPECT_TRUE(window.statusText().contains("picture 40 × 30"));
}

TEST(HostWindow, PluginsMenuStartsEachProgramByName) {
    HostModel model;
    HostWindow window(model);
    QStringList started;
    // Stands in for starting a process: it only records the name it is given.
    window.setLauncher([&](const QString& program) {
        started << program;
        return QString();
    });
    const QStringList programs = {"Cadenza_pb",  "Driftmap_pm", "Featherly_pb", "Starloom_pb",
                                  "Plainout_px", "Gridreel_pb", "Reelgather_pb"};
    for (const QString& p : programs) {
        QAction* action = window.pluginAction(p);
        ASSERT_NE(action, nullptr) << p.toStdString();
        action->setEnabled(true);  // the test binary has no programs beside it
        action->trigger();
    }
    // The actions fire in list order and each passes its program name unchanged.
    EXPECT_EQ(started, programs);
    // A name outside the plugin list gets no action.
    EXPECT_EQ(window.pluginAction("Raw Saver"), nullptr);
}

TEST(HostWindow, DialogCallsReturnWhatTheDialogsReturn) {
    HostModel model;
    HostWindow window(model);
    window.show();

    whenModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
    // Blocks in the box's own event loop until the handler installed above accepts it; the model
    // keeps the text it showed.
    model.Wex_MessageBox("Hello");
    EXPECT_EQ(model.messages(), QStringList{"Hello"});

    // File and folder requests go to the same dialogs object; a cancelled
    // folder request keeps the folder it started from.
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    // A cancelled save request returns an empty path.
    EXPECT_EQ(model.Wex_RequestFile_save("Save a Raw file", "", "raw(*.raw)|*.raw"), "");
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(model.Wex_DirectoryBrowse("/tmp"), "/tmp");
}

TEST(HostWindow, StatusCallsShowAProgressWindow) {
    HostModel model;
    HostWindow window(model);
    window.show();
    model.Wex_StatusOpen("Loading Sequence...");
    // The progress dialog shows ten times the status value: 50 gives 500.
    model.Wex_Status(50);
    auto* progress = window.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->labelText(), "Loading Sequence...");
    EXPECT_EQ(progress->value(), 500);
    model.Wex_StatusClose();
    EXPECT_FALSE(progress->isVisible());
}

// The window's actions by their menu text, as a user finds them.
QAction* menuAction(const HostWindow& window, const QString& text) {
    for (QAction* menu : window.menuBar()->actions())
        for (QAction* a : menu->menu()->actions())
            if (a->text().remove('&') == text) return a;
    return nullptr;
}

// Sends synchronously, so the zoom or scroll has happened when this returns; delta is in wheel
// units along y, positive away from the user.
void wheel(QWidget* target, QPointF at, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// A window with a picture larger than its viewer, zoomed to 100 %.
class ViewerTest : public ::testing::Test {
  protected:
    // A 900 x 700 window with a 1200 x 900 picture, larger than the viewer in both directions; the
    // image size is awaited before any test starts, and the view starts out fitting.
    void SetUp() override {
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        model.setPicture(opaque(1200, 900));
        ASSERT_TRUE(settles([&] { return view().image().size() == QSize(1200, 900); }));
    }
    PictureView& view() { return window.pictureView(); }
    QWidget* viewport() { return view().viewport(); }
    QPoint scroll() {
        return {view().horizontalScrollBar()->value(), view().verticalScrollBar()->value()};
    }
    // The picture pixel under a point of the viewport.
    QPointF pictureAt(QPointF at) {
        // Subtracting the canvas position undoes scrolling, and origin is the margin that centres
        // the image on a canvas larger than it; dividing by zoom gives picture pixels. At zoom 1,
        // with the canvas at (-200, -200) and no margin, the viewport point (100, 80) is picture
        // pixel (300, 280).
        const QWidget* canvas = view().widget();
        const QSizeF shown = QSizeF(view().image().size()) * view().zoom();
        const QPointF origin((canvas->width() - shown.width()) / 2,
                             (canvas->height() - shown.height()) / 2);
        return (at - QPointF(canvas->pos()) - origin) / view().zoom();
    }

    // Declared before window, which is built on it: members are initialised in declaration order.
    HostModel model;
    HostWindow window{model};
};

TEST_F(ViewerTest, FitAndActualSizeFromTheViewMenuWithTheZoomInTheStatusLine) {
    EXPECT_TRUE(view().fitting());
    EXPECT_FALSE(view().horizontalScrollBar()->isVisible());
    EXPECT_LT(view().zoom(), 1.0);
    EXPECT_TRUE(window.zoomText().startsWith("zoom Fit (")) << window.zoomText().toStdString();

    menuAction(window, "100 %")->trigger();
    EXPECT_EQ(view().zoom(), 1.0);
    EXPECT_EQ(window.zoomText(), "zoom 100 %");
    EXPECT_TRUE(settles([&] {
        return view().horizontalScrollBar()->isVisible() && view().verticalScrollBar()->isVisible();
    }));
    // At 100 % the scroll range is exactly the picture width beyond what the viewport shows.
    EXPECT_EQ(view().horizontalScrollBar()->maximum(), 1200 - viewport()->width());

    menuAction(window, "Zoom in")->trigger();
    // One zoom step from 100 % is a factor of 1.25.
    EXPECT_EQ(window.zoomText(), "zoom 125 %");
    menuAction(window, "Fit")->trigger();
    EXPECT_TRUE(view().fitting());
    EXPECT_TRUE(settles([&] { return !view().horizontalScrollBar()->isVisible(); }));
    EXPECT_TRUE(window.zoomText().startsWith("zoom Fit (")) << window.zoomText().toStdString();
}

TEST_F(ViewerTest, CtrlWheelZoomsAboutThePointerAndTheWheelAloneScrolls) {
    menuAction(window, "100 %")->trigger();
    ASSERT_TRUE(settles([&] { return view().verticalScrollBar()->isVisible(); }));
    struct Case {
        QPointF pointer;
        int delta;    // 120 a notch
        double zoom;  // after this and the earlier cases
    };
    // Each notch of 120 multiplies or divides the zoom by 1.25, cumulatively from 1.0: 1.25; two
    // notches give 1.25^3 = 1.953125; one back gives 1.5625; four back give 1.5625 / 2.44140625 =
    // 0.64; one forward gives 0.8.
    const Case cases[] = {
        {{100, 80}, 120, 1.25},  {{400, 300}, 240, 1.953125}, {{30, 500}, -120, 1.5625},
        {{600, 20}, -480, 0.64}, {{250, 250}, 120, 0.8},
    };
    for (const Case& c : cases) {
        const QPointF before = pictureAt(c.pointer);
        wheel(viewport(), c.pointer, c.delta, Qt::ControlModifier);
        EXPECT_NEAR(view().zoom(), c.zoom, 1e-9);
        // The picture point stays under the pointer, to the pixel, while
        // the picture overflows the view and can be scrolled there.
        if (view().zoom() >= 1.0) {
            const QPointF after = pictureAt(c.pointer);
            EXPECT_NEAR(after.x(), before.x(), 1.0) << c.pointer.x();
            EXPECT_NEAR(after.y(), before.y(), 1.0) << c.pointer.y();
        }
    }
    // Zoom stops at its limits.
    for (int i = 0; i < 40; ++i)
        wheel(viewport(), {10, 10}, 120, Qt::ControlModifier);
    EXPECT_EQ(view().zoom(), PictureView::kMaxZoom);

    menuAction(window, "100 %")->trigger();
    struct Scroll {
        Qt::KeyboardModifiers modifiers;
        QPoint direction;  // of the scroll bars' move for a notch towards the user
    };
    // A notch towards the user scrolls down without modifiers and right with Shift, never back in
    // either direction and never changing the zoom.
    for (const Scroll& c : {Scroll{Qt::NoModifier, {0, 1}}, Scroll{Qt::ShiftModifier, {1, 0}}}) {
        const QPoint start = scroll();
        wheel(viewport(), {100, 100}, -120, c.modifiers);
        EXPECT_EQ(view().zoom(), 1.0);
        const QPoint moved = scroll() - start;
        EXPECT_EQ(QPoint(moved.x() > 0, moved.y() > 0), c.direction) << c.modifiers;
        EXPECT_EQ(QPoint(moved.x() < 0, moved.y() < 0), QPoint()) << c.modifiers;
    }
}

TEST_F(ViewerTest, PansWithTheMiddleButtonOrSpaceAndDrag) {
    menuAction(window, "100 %")->trigger();
    // Starts away from every edge, so a pan in any direction has room.
    view().horizontalScrollBar()->setValue(200);
    view().verticalScrollBar()->setValue(200);
    using testing::sendMouse;
    struct Case {
        const char* how;
        Qt::MouseButton button;
        bool space;
        bool pans;
    };
    const Case cases[] = {
        {"middle button", Qt::MiddleButton, false, true},
        {"space and left button", Qt::LeftButton, true, true},
        {"left button alone", Qt::LeftButton, false, false},
    };
    for (const Case& c : cases) {
        const QPoint start = scroll();
        // Focus lets the Space key reach the view.
        view().setFocus();
        if (c.space) QTest::keyPress(&view(), Qt::Key_Space);
        // From (300, 300) to (250, 340) in two moves, a drag of (-50, +40); a pan moves the scroll
        // bars by the opposite amount.
        sendMouse(viewport(), QEvent::MouseButtonPress, {300, 300}, c.button, c.button);
        sendMouse(viewport(), QEvent::MouseMove, {260, 330}, Qt::NoButton, c.button);
        sendMouse(viewport(), QEvent::MouseMove, {250, 340}, Qt::NoButton, c.button);
        sendMouse(viewport(), QEvent::MouseButtonRelease, {250, 340}, c.button, Qt::NoButton);
        if (c.space) QTest::keyRelease(&view(), Qt::Key_Space);
        // Dragging left and down shows more of the right and less of the top.
        const QPoint expected = c.pans ? start + QPoint(50, -40) : start;
        EXPECT_EQ(scroll(), expected) << c.how;
    }
}

TEST(HostWindow, FramesAreNumberedFromOneInTheStripAndTheCaption) {
    HostModel model;
    HostWindow window(model);
    window.show();
    // A frame bound of 29 means 30 frames; the checks below expect rows 0, 1 and 29 to read 1, 2
    // and 30 in both the strip and the caption.
    model.setAnimBrush(FrameStackSet(8, 8, 29));
    ASSERT_TRUE(settles([&] { return window.stripCount() == 30; }));
    const FrameStripModel& frames = window.strip().frames();
    EXPECT_EQ(window.frameCaption(), "frame 1 of 30");
    for (int row : {0, 1, 29}) {
        const QModelIndex item = frames.index(row);
        window.strip().setCurrentIndex(item);
        const QString number = frames.data(item, Qt::DisplayRole).toString();
        EXPECT_EQ(number, QString::number(row + 1));
        EXPECT_EQ(window.frameCaption(), QString("frame %1 of 30").arg(number));
    }
}

TEST(HostWindow, ADarkCheckerboardIsChosenInTheViewMenuAndRemembered) {
    HostModel model;
    PlaneSet clear(16, 16);  // all transparent: only the squares show
    model.setBrush(clear);
    // The brightest grey level anywhere in the shown brush; with every brush pixel clear, only the
    // squares add to it.
    auto brightness = [](const QImage& shown) {
        int most = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                most = std::max(most, qGray(shown.pixel(x, y)));
        return most;
    };
    {
        // The window is destroyed at the end of this scope, so the dark choice must survive it and
        // reach the next window.
        HostWindow window(model);
        window.show();
        ASSERT_EQ(window.checkerboard(), Checkerboard::Light);
        EXPECT_GT(brightness(window.brushShown()), 150);
        QAction* dark = menuAction(window, "Dark checkerboard");
        ASSERT_NE(dark, nullptr);
        dark->trigger();
        EXPECT_LT(brightness(window.brushShown()), 80);
    }
    HostWindow again(model);
    EXPECT_EQ(again.checkerboard(), Checkerboard::Dark);
    EXPECT_TRUE(menuAction(again, "Dark checkerboard")->isChecked());
    EXPECT_LT(brightness(again.brushShown()), 80);
    // Unchecking it goes back to light, which a third window then reads.
    menuAction(again, "Dark checkerboard")->trigger();
    EXPECT_EQ(HostWindow(model).checkerboard(), Checkerboard::Light);
}

// A program loads a long sequence as the sequence loader does: every frame
// sent channel by channel, the window's events running between calls as they
// do between calls over the bus.
TEST(HostWindow, ALongBrushSentFrameByFrameIsDrawnOncePerBurstNotPerCall) {
    HostModel model;
    HostWindow window(model);
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    constexpr int kFrames = 150;
    // A 64 x 64 brush with a frame bound of 149, so 150 frames.
    model.Wex_CreateEmptyBrush(64, 64);
    model.Wex_CreateNewAnBr(kFrames - 1);
    for (int f = 0; f < kFrames; ++f) {
        const PlaneSet frame = testing::patternPlanes(64, 64, static_cast<uint8_t>(f));
        for (int c = 0; c < 4; ++c) {
            const Plane& channel = frame.channel(c);
            switch (c) {
                case 0:
                    model.Wex_SetAnimBrushRFrame(channel, f);
                    break;
                case 1:
                    model.Wex_SetAnimBrushGFrame(channel, f);
                    break;
                case 2:
                    model.Wex_SetAnimBrushBFrame(channel, f);
                    break;
                default:
                    model.Wex_SetAnimBrushAFrame(channel, f);
                    break;
            }
            // Runs events after every channel call, as happens between calls over the bus, giving
            // the strip a chance to redraw each time.
            QCoreApplication::processEvents();
        }
        // Moves on between frames, not after the last one.
        if (f < kFrames - 1) model.Wex_Animbrush_Next();
    }
    ASSERT_TRUE(settles([&] { return window.stripCount() == kFrames; }));
    QTest::qWait(300);  // the last showing, painted
    // Each showing draws only the thumbnails in view, a few dozen at most;
    // one per frame and change would be 600 times the frames.
    EXPECT_GT(window.strip().frames().thumbnailsDrawn(), 0);
    // Fewer than 300 drawings in all, against 150 frames times 4 channel calls each.
    EXPECT_LT(window.strip().frames().thumbnailsDrawn(), 2 * kFrames);
}

// Thumbnails keep the frame's shape and colours: a frame whose left half is
// opaque red and right half clear blue.
TEST(HostImages, ThumbnailsKeepShapeAndColour) {
    struct Case {
        int w, h;
        QSize box, size;
    };
    // The box scales the larger side to 56: 400 x 200 becomes 56 x 28 and 90 x 360 becomes 14 x
    // 56; the 20 x 10 frame already fits and is not enlarged.
    const Case cases[] = {
        {400, 400, {56, 56}, {56, 56}},
        {400, 200, {56, 56}, {56, 28}},
        {90, 360, {56, 56}, {14, 56}},
        {20, 10, {56, 56}, {20, 10}},  // small frames come whole
    };
    for (const Case& c : cases) {
        // A frame bound of 1 makes frames 0 and 1; only frame 1 is painted.
        FrameStackSet frames(c.w, c.h, 1);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) {
                const bool left = x < c.w / 2;
                frames.r(x, y, 1) = left ? 255 : 0;
                frames.b(x, y, 1) = left ? 0 : 255;
                frames.a(x, y, 1) = left ? 255 : 0;
            }
        const QImage thumb = frameThumbnail(frames, 1, c.box);
        ASSERT_EQ(thumb.size(), c.size) << c.w << "x" << c.h;
        // Samples the middle row at the first and last columns, one in each half.
        const QColor left = thumb.pixelColor(0, c.size.height() / 2);
        const QColor right = thumb.pixelColor(c.size.width() - 1, c.size.height() / 2);
        EXPECT_EQ(left, QColor(255, 0, 0, 255)) << c.w << "x" << c.h;
        EXPECT_EQ(right.alpha(), 0) << c.w << "x" << c.h;
        // Frame 0 is empty: the frame asked for is the one shown.
        EXPECT_EQ(frameThumbnail(frames, 0, c.box).pixelColor(0, 0).alpha(), 0);
    }
}

}  // namespace
}  // namespace wex::host
