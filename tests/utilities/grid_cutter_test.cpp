/*
 * Checks that cutGrid splits a picture into equal cells taken row by row, with cell sizes found by
 * integer division and leftover pixels dropped, and that each frame gets one spare column and row
 * of zero alpha. It also checks the messages readGridRequest gives for the text typed into the
 * three grid fields, against a 100 x 50 picture.
 */
#include "utilities/grid_cutter.h"

#include <gtest/gtest.h>

namespace wex {
namespace {

// Each pixel's channels encode its position, so a frame shows where it came from.
PlaneSet positionPicture(int32_t w, int32_t h) {
    PlaneSet p(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // uint8_t keeps only the low byte, so positions stay unique only while the picture is
            // under 256 pixels each way, as it is in every test here.
            p.r(x, y) = uint8_t(x);
            p.g(x, y) = uint8_t(y);
            p.b(x, y) = uint8_t(x ^ y);
            p.a(x, y) = 200;
        }
    return p;
}

TEST(GridCutter, SixCellsOfOneHundredByFifty) {
    const PlaneSet pic = positionPicture(100, 50);
    const FrameStackSet f = cutGrid(pic, 100, 50, {3, 2, 6});
    // 100 / 3 = 33 and 50 / 2 = 25, and the bounds are the highest valid index: x 33 and y 25
    // reach the spare column and row, and 5 is the last of six frames.
    ASSERT_EQ(f.r.xBound(), 33);
    ASSERT_EQ(f.r.yBound(), 25);
    ASSERT_EQ(f.r.fBound(), 5);
    // Only picture column 99 has red 99, and it lies beyond the last cell.
    for (size_t i = 0; i < f.r.size(); ++i)
        ASSERT_NE(f.r.data()[i], 99);
    for (int32_t k = 0; k < 6; ++k) {
        // Frame k comes from grid column k % 3 and grid row k / 3, so frame 4 starts at picture
        // (33, 25).
        const int32_t x0 = (k % 3) * 33, y0 = (k / 3) * 25;
        for (int32_t y = 0; y < 25; ++y)
            for (int32_t x = 0; x < 33; ++x) {
                ASSERT_EQ(f.r(x, y, k), x0 + x);
                ASSERT_EQ(f.g(x, y, k), y0 + y);
                ASSERT_EQ(f.a(x, y, k), 200);
            }
        for (int32_t y = 0; y <= 25; ++y)
            ASSERT_EQ(f.a(33, y, k), 0);  // spare column
        for (int32_t x = 0; x <= 33; ++x)
            ASSERT_EQ(f.a(x, 25, k), 0);  // spare row
        for (int32_t y = 0; y < 25; ++y)
            ASSERT_NE(f.r(y % 33, y, k), 99);  // column 99 unused
    }
}

TEST(GridCutter, FramesRowByRowAndSurplusCellsSkipped) {
    const PlaneSet pic = positionPicture(40, 40);
    // Cells are 10 x 10 and the frames fill rows left to right, so frame 9 is picture (10, 20) and
    // the last six cells give no frame.
    const FrameStackSet f = cutGrid(pic, 40, 40, {4, 4, 10});
    ASSERT_EQ(f.r.frames(), 10);
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(f.r(0, 0, k), (k % 4) * 10) << k;
        EXPECT_EQ(f.g(0, 0, k), (k / 4) * 10) << k;
    }
}

TEST(GridCutter, AllCellsUsedWhenNFillsTheGrid) {
    const PlaneSet pic = positionPicture(9, 4);
    const FrameStackSet f = cutGrid(pic, 9, 4, {3, 2, 6});
    // Cells are 3 x 2, and frame 5 starts at (6, 2), so its pixel (2, 1) is picture (8, 3).
    EXPECT_EQ(f.r(2, 1, 5), 8);
    EXPECT_EQ(f.g(2, 1, 5), 3);
}

TEST(GridCutter, RequestMessages) {
    struct Case {
        const char *nx, *ny, *n;
        const char* message;  // empty: accepted
    } cases[] = {
        {"3", "2", "6", ""},
        {" 4", "4 ", "+10", ""},
        {"2", "2", "5", "Invalid # of images"},
        {"", "2", "1", "Enter a number in \"Number of images x\"."},
        {"2", "  ", "1", "Enter a number in \"Number of images y\"."},
        {"2", "2", "2.5", "\"Total images\" must be a whole number, not \"2.5\"."},
        {"2", "2", "-", "\"Total images\" must be a whole number, not \"-\"."},
        {"99999999999", "2", "1",
         "\"Number of images x\" must be a whole number, not \"99999999999\"."},
        {"0", "2", "1", "\"Number of images x\" must be 1 or more."},
        {"2", "-3", "1", "\"Number of images y\" must be 1 or more."},
        {"2", "2", "0", "\"Total images\" must be 1 or more."},
        {"200", "1", "1",
         "The picture is 100 x 50 pixels: a grid of 200 x 1 images leaves cells smaller than "
         "one pixel. Use fewer images across or down."},
        {"65536", "65536", "5",
         "The picture is 100 x 50 pixels: a grid of 65536 x 65536 "
         "images leaves cells smaller than one pixel. Use fewer images "
         "across or down."},
    };
    for (const auto& c : cases) {
        // A result holding a string means the request was refused. Spaces and a leading plus are
        // accepted, and a count too big for an integer gets the whole-number message.
        const auto r = readGridRequest(c.nx, c.ny, c.n, 100, 50);
        if (*c.message == 0)
            EXPECT_TRUE(std::holds_alternative<GridRequest>(r))
                << c.nx << "," << c.ny << "," << c.n;
        else
            EXPECT_EQ(std::get<std::string>(r), c.message);
    }
}

}  // namespace
}  // namespace wex
