/*
 * Exercises PictureBox through the Canvas interface on a 40 x 30 black picture. The tests cover
 * point and setPixel with rounding and out-of-range reads, pixel counts of lines, the dotted pen,
 * boxes, circles, XOR mode, and clipping of far and non-finite coordinates. They also check the
 * background picture and colour, paintPicture, resizing, the merging of many writes into one Paint
 * repaint, the button and shift masks in mouse reports, and the mouse pointer.
 */
#include <gtest/gtest.h>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "forms/canvas.h"
#include "forms/picture_box.h"

namespace wex {
namespace {

// Colours hold red in the low byte: a red picture reads back as 0x0000FF.
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Pixels = std::set<std::pair<int, int>>;

// A 40 x 30 picture area on black.
class CanvasTest : public ::testing::Test {
  protected:
    CanvasTest() {
        canvas.resize(40, 30);
        canvas.setBackColor(kBlack);
        canvas.clear();
    }

    Pixels pixelsOf(int32_t colour) const {
        Pixels found;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.point(x, y) == colour) found.insert({x, y});
        return found;
    }

    // A picture in which every pixel differs from its neighbours.
    void paintNoise() {
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                canvas.setPixel(x, y, (x * 2654435761u + y * 40503u) & 0xFFFFFF);
    }

    PictureBox canvas;
};

TEST_F(CanvasTest, PointReadsWhatSetPixelWroteAndMinusOneOutside) {
    canvas.setPixel(3, 4, 0x123456);
    EXPECT_EQ(canvas.point(3, 4), 0x123456);
    EXPECT_EQ(canvas.point(4, 4), kBlack);
    // Halves round to even: (2.5, 1.5) is pixel (2, 2).
    canvas.setPixel(2.5, 1.5, 0x00FF00);
    EXPECT_EQ(canvas.point(2, 2), 0x00FF00);
    EXPECT_EQ(canvas.point(2.4, 2.49), 0x00FF00);
    // Column 40 and row 30 are one past the edges, and NaN and infinity never name a pixel.
    for (auto [x, y] : {std::pair{-1.0, 0.0}, {40.0, 0.0}, {0.0, 30.0}, {kNaN, 1.0}, {1.0, kInf}})
        EXPECT_EQ(canvas.point(x, y), -1) << x << ", " << y;
}

// A line has one pixel per step along its longer axis, both ends included,
// each step moving at most one pixel across.
TEST_F(CanvasTest, LinesHaveOnePixelPerStepAndIncludeBothEnds) {
    const int ends[][4] = {{0, 0, 9, 0},   {5, 2, 5, 20},  {0, 0, 29, 29},
                           {39, 0, 0, 13}, {3, 25, 10, 2}, {7, 7, 7, 7}};
    for (const auto& e : ends) {
        SCOPED_TRACE(testing::Message() << e[0] << "," << e[1] << " - " << e[2] << "," << e[3]);
        canvas.clear();
        canvas.line(e[0], e[1], e[2], e[3], kWhite);
        const Pixels drawn = pixelsOf(kWhite);
        // For (3, 25) to (10, 2) the longer axis spans 23, so 24 pixels are expected.
        const int steps = std::max(std::abs(e[2] - e[0]), std::abs(e[3] - e[1]));
        EXPECT_EQ(drawn.size(), static_cast<size_t>(steps + 1));
        EXPECT_TRUE(drawn.count({e[0], e[1]}));
        EXPECT_TRUE(drawn.count({e[2], e[3]}));
        const bool alongX = std::abs(e[2] - e[0]) >= std::abs(e[3] - e[1]);
        // If no two pixels share a coordinate on the longer axis, each step set exactly one pixel.
        std::set<int> majors;
        for (auto [x, y] : drawn)
            majors.insert(alongX ? x : y);
        EXPECT_EQ(majors.size(), drawn.size());
    }
}

TEST_F(CanvasTest, DottedPenSetsEveryOtherPixelFromTheFirst) {
    canvas.setDrawStyle(Canvas::DrawStyle::Dotted);
    canvas.line(0, 3, 9, 3, kWhite);
    // Drawn upward from row 29, so the pattern counts from the first end point, not from the top.
    canvas.line(20, 29, 20, 20, kWhite);
    for (int i = 0; i <= 9; ++i) {
        EXPECT_EQ(canvas.point(i, 3), i % 2 == 0 ? kWhite : kBlack) << i;
        EXPECT_EQ(canvas.point(20, 29 - i), i % 2 == 0 ? kWhite : kBlack) << i;
    }
    // A dotted line that starts outside keeps its pattern.
    canvas.clear();
    // Counting from x = -3, the set pixels are -3, -1, 1, 3, 5, so column 0 stays black and column
    // 1 is white.
    canvas.line(-3, 5, 6, 5, kWhite);
    EXPECT_EQ(canvas.point(0, 5), kBlack);
    EXPECT_EQ(canvas.point(1, 5), kWhite);
}

TEST_F(CanvasTest, BoxesOutlineAndFillTheirCornersInAnyOrder) {
    canvas.box(12, 8, 2, 3, kWhite);
    const Pixels outline = pixelsOf(kWhite);
    // With corners given in reverse, the outline spans x 2..12 (11) and y 3..8 (6): 2 * 11 + 2 * 6
    // - 4 = 30, each corner counted once.
    EXPECT_EQ(outline.size(), 2u * 11 + 2u * 6 - 4);
    for (auto corner : {std::pair{2, 3}, {12, 3}, {2, 8}, {12, 8}})
        EXPECT_TRUE(outline.count(corner));
    EXPECT_EQ(canvas.point(5, 5), kBlack);

    canvas.filledBox(20, 10, 22, 12, 0x00FF00);
    // Both corners are included, so 20..22 by 10..12 is 3 x 3.
    EXPECT_EQ(pixelsOf(0x00FF00).size(), 9u);
}

TEST_F(CanvasTest, CircleIsRoundSymmetricAndClosed) {
    const int cx = 20, cy = 15, r = 10;
    canvas.circle(cx, cy, r, kWhite);
    const Pixels drawn = pixelsOf(kWhite);
    for (auto p : {std::pair{cx + r, cy}, {cx - r, cy}, {cx, cy + r}, {cx, cy - r}})
        EXPECT_TRUE(drawn.count(p));
    std::set<int> columns;
    for (auto [x, y] : drawn) {
        const double distance = std::hypot(x - cx, y - cy);
        EXPECT_LT(std::abs(distance - r), 1.0) << x << ", " << y;
        const int dx = x - cx, dy = y - cy;
        // Checks the eight-way symmetry of each drawn pixel about the centre.
        for (auto mirror : {std::pair{-dx, dy}, {dx, -dy}, {dy, dx}, {-dy, -dx}})
            EXPECT_TRUE(drawn.count({cx + mirror.first, cy + mirror.second}));
        columns.insert(x);
    }
    // Columns from cx - r to cx + r, 21 for r = 10.
    EXPECT_EQ(columns.size(), static_cast<size_t>(2 * r + 1));

    canvas.clear();
    canvas.circle(5, 5, 0, kWhite);
    EXPECT_EQ(pixelsOf(kWhite), (Pixels{{5, 5}}));
    // A negative or NaN radius draws nothing, so only the radius-0 pixel remains.
    canvas.circle(5, 5, -2, kWhite);
    canvas.circle(5, 5, kNaN, kWhite);
    EXPECT_EQ(pixelsOf(kWhite).size(), 1u);
}

// Every shape touches each pixel once: XOR twice gives the picture back, and
// XOR once changes exactly the pixels a copy-mode drawing would set.
TEST_F(CanvasTest, XorPenTwiceRestoresThePicture) {
    // The shapes include a line clipped at both ends, a box with no width, a filled box partly off
    // the picture, and a circle larger than the picture.
    const std::vector<std::function<void(Canvas&, int32_t)>> shapes = {
        [](Canvas& c, int32_t colour) { c.setPixel(4, 4, colour); },
        [](Canvas& c, int32_t colour) { c.line(-5, 2, 50, 27, colour); },
        [](Canvas& c, int32_t colour) { c.box(3, 3, 30, 20, colour); },
        [](Canvas& c, int32_t colour) { c.box(8, 8, 8, 20, colour); },
        [](Canvas& c, int32_t colour) { c.filledBox(10, -4, 45, 12, colour); },
        [](Canvas& c, int32_t colour) { c.circle(20, 15, 9, colour); },
        [](Canvas& c, int32_t colour) { c.circle(20, 15, 22, colour); },
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        canvas.setDrawMode(Canvas::DrawMode::Copy);
        canvas.clear();
        shapes[i](canvas, kWhite);
        const Pixels copied = pixelsOf(kWhite);
        ASSERT_FALSE(copied.empty());

        canvas.clear();
        // On black, XOR with white turns white exactly the pixels touched an odd number of times,
        // so matching the copy-mode set proves each pixel was touched once.
        canvas.setDrawMode(Canvas::DrawMode::Xor);
        shapes[i](canvas, kWhite);
        EXPECT_EQ(pixelsOf(kWhite), copied);

        paintNoise();
        const QImage before = canvas.image().copy();
        shapes[i](canvas, 0xFF00FF);
        // Checking for a change first keeps a shape that draws nothing from passing the restore
        // check.
        EXPECT_NE(canvas.image(), before);
        shapes[i](canvas, 0xFF00FF);
        EXPECT_EQ(canvas.image(), before);
    }
}

TEST_F(CanvasTest, FarAndInvalidCoordinatesAreClippedWithoutHarm) {
    // Both ends lie far outside, yet the row's 40 visible pixels are all set.
    canvas.line(-1e12, 5, 1e12, 5, kWhite);
    EXPECT_EQ(pixelsOf(kWhite).size(), 40u);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(canvas.point(x, 5), kWhite);

    canvas.clear();
    canvas.line(-10, -10, 50, 50, kWhite);
    // The diagonal from -10 to 50 crosses the 30 rows, ending at (29, 29).
    EXPECT_EQ(pixelsOf(kWhite).size(), 30u);
    EXPECT_EQ(canvas.point(29, 29), kWhite);

    canvas.clear();
    canvas.box(-5, -5, 10, 10, kWhite);
    // Only the right edge at x = 10 (rows 0..10, 11 pixels) and the bottom edge at y = 10 (columns
    // 0..9, 10 more) are visible.
    EXPECT_EQ(pixelsOf(kWhite).size(), 11u + 10u);
    canvas.box(-1e9, -1e9, 1e9, 1e9, 0x0000FF);
    canvas.filledBox(1e6, 1e6, 2e6, 2e6, 0x0000FF);
    EXPECT_TRUE(pixelsOf(0x0000FF).empty());

    // The rightmost pixel of a huge circle whose centre lies far to the left.
    canvas.clear();
    // A centre of -1e8 with radius 1e8 + 5 puts the rightmost point at x = 5, which must survive
    // the large values.
    canvas.circle(-1e8, 15, 1e8 + 5, kWhite);
    EXPECT_EQ(canvas.point(5, 15), kWhite);
    EXPECT_EQ(canvas.point(6, 15), kBlack);

    canvas.clear();
    for (double bad : {kNaN, kInf, -kInf}) {
        canvas.setPixel(bad, 1, kWhite);
        canvas.line(0, 0, bad, 5, kWhite);
        canvas.box(bad, 0, 5, 5, kWhite);
        canvas.filledBox(0, 0, 5, bad, kWhite);
        canvas.circle(bad, 5, 3, kWhite);
        // A non-finite position also keeps paintPicture from drawing.
        canvas.paintPicture(QImage(2, 2, QImage::Format_RGB32), bad, 0);
    }
    EXPECT_TRUE(pixelsOf(kWhite).empty());
    // Huge finite corners fill all 40 * 30 = 1200 pixels.
    canvas.filledBox(-1e12, -1e12, 1e12, 1e12, kWhite);
    EXPECT_EQ(pixelsOf(kWhite).size(), 40u * 30u);
}

TEST_F(CanvasTest, ClearPutsBackTheBackgroundPictureAndBackColorClears) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    canvas.setPixel(10, 10, kWhite);
    // Setting the picture wipes the drawing and puts the picture at the top left.
    canvas.setPicture(picture);
    EXPECT_EQ(canvas.point(1, 1), 0x0000FF);
    EXPECT_EQ(canvas.point(10, 10), kBlack);
    canvas.setPixel(10, 10, kWhite);
    // A new back colour clears the drawing to that colour and draws the picture again.
    canvas.setBackColor(0x00FF00);
    EXPECT_EQ(canvas.point(10, 10), 0x00FF00);
    EXPECT_EQ(canvas.point(0, 0), 0x0000FF);
}

TEST_F(CanvasTest, PaintPictureCopiesAtItsOwnSizeAndClips) {
    QImage tile(3, 2, QImage::Format_ARGB32);
    tile.fill(qRgb(0, 0, 255));
    tile.setPixel(1, 0, qRgba(0, 0, 0, 0));  // transparent: leaves the drawing alone
    canvas.setPixel(6, 4, kWhite);
    // The 3 x 2 tile covers x 5..7 and y 4..5, so (8, 5) stays black, and its transparent pixel
    // keeps the white at (6, 4).
    canvas.paintPicture(tile, 5, 4);
    EXPECT_EQ(canvas.point(5, 4), 0xFF0000);
    EXPECT_EQ(canvas.point(6, 4), kWhite);
    EXPECT_EQ(canvas.point(7, 5), 0xFF0000);
    EXPECT_EQ(canvas.point(8, 5), kBlack);
    canvas.paintPicture(tile, 38, 29);
    // At (-2, -1) only the tile's bottom-right pixel lands on the picture, at (0, 0).
    canvas.paintPicture(tile, -2, -1);
    EXPECT_EQ(canvas.point(38, 29), 0xFF0000);
    EXPECT_EQ(canvas.point(0, 0), 0xFF0000);
    EXPECT_EQ(canvas.point(1, 0), kBlack);
}

TEST_F(CanvasTest, ResizingKeepsTheDrawingAlsoWhileHidden) {
    canvas.setPixel(1, 1, kWhite);
    // The canvas is never shown here, so this checks that the drawing is kept without a repaint.
    canvas.resize(60, 50);
    EXPECT_EQ(canvas.point(1, 1), kWhite);
    EXPECT_EQ(canvas.point(50, 40), kBlack);
    canvas.setPixel(50, 40, kWhite);
    EXPECT_EQ(canvas.point(50, 40), kWhite);
    canvas.resize(10, 10);
    // Shrinking drops pixels outside the new size, and point then reports them as -1.
    EXPECT_EQ(canvas.point(50, 40), -1);
    EXPECT_EQ(canvas.point(1, 1), kWhite);
}

TEST_F(CanvasTest, ManyWritesGiveOneRepaintAndPaintHandlersDrawIntoIt) {
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    // Lets the first paint after showing happen before the count begins.
    QCoreApplication::processEvents();
    int paints = 0;
    QObject::connect(&canvas, &Canvas::Paint, [&] {
        ++paints;
        canvas.setPixel(0, 0, 0x0000FF);
    });
    for (int i = 0; i < 1000; ++i)
        canvas.setPixel(i % 40, 10 + i / 40 % 20, kWhite);
    QCoreApplication::processEvents();
    // A second round gives the queued repaint time to be delivered.
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, 1);

    // What a handler draws shows in the very repaint that raised it.
    canvas.clear();
    const QImage shown = canvas.grab().toImage();
    // The handler set (0, 0) to red during the repaint that grab caused, and the grabbed picture
    // already shows it.
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(20, 15), qRgb(0, 0, 0));

    canvas.image().setPixel(5, 5, qRgb(0, 255, 0));
    // A write straight into image() shows only after imageChanged().
    canvas.imageChanged();
    EXPECT_EQ(canvas.grab().toImage().pixel(5, 5), qRgb(0, 255, 0));
}

TEST_F(CanvasTest, MouseEventsReportButtonMasksShiftAndPixelPosition) {
    struct Report {
        int button, shift;
        double x, y;
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> downs, moves, ups;
    QObject::connect(&canvas, &Canvas::MouseDown, [&](int b, int s, double x, double y) {
        downs.push_back({b, s, x, y});
    });
    QObject::connect(&canvas, &Canvas::MouseMove, [&](int b, int s, double x, double y) {
        moves.push_back({b, s, x, y});
    });
    QObject::connect(&canvas, &Canvas::MouseUp, [&](int b, int s, double x, double y) {
        ups.push_back({b, s, x, y});
    });
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                          Qt::KeyboardModifiers modifiers, QPointF at) {
        QMouseEvent event(type, at, canvas.mapToGlobal(at), button, held, modifiers);
        QCoreApplication::sendEvent(&canvas, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier, {5, 6});
    send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::LeftButton | Qt::MiddleButton,
         Qt::ControlModifier | Qt::AltModifier, {5, 6});
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::MiddleButton, {}, {-3, 45});
    send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {}, {7, 8});
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {}, {1, 2});
    // Buttons are masked left 1, right 2, middle 4, and shift 1, ctrl 2, alt 4. A press reports
    // only the button that changed: middle gives 4, with ctrl and alt giving 6.
    EXPECT_EQ(downs, (std::vector<Report>{{1, 1, 5, 6}, {4, 6, 5, 6}}));
    // A move reports the buttons held, left and middle making 5. Positions pass through unclipped,
    // as (-3, 45) shows.
    EXPECT_EQ(moves, (std::vector<Report>{{5, 0, -3, 45}, {0, 0, 1, 2}}));
    // A release reports the released button, right being 2, even though no button is held
    // afterwards.
    EXPECT_EQ(ups, (std::vector<Report>{{2, 0, 7, 8}}));
}

TEST_F(CanvasTest, MousePointerShowsTheAskedCursor) {
    canvas.setMousePointer(MousePointer::SizeAll);
    EXPECT_EQ(canvas.cursor().shape(), Qt::SizeAllCursor);
    canvas.setMousePointer(MousePointer::Custom);
    EXPECT_EQ(canvas.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(canvas.cursor().hotSpot(), pickerCursor().hotSpot());
    // After Custom, setMouseIcon replaces the picker cursor with the given one.
    canvas.setMouseIcon(QCursor(Qt::CrossCursor));
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);
    canvas.setMousePointer(MousePointer::Default);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace wex
