#include "pixels/pixels.h"
#include "pixels/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wex {
namespace {

TEST(Plane, HasSpareColumnAndRowAndIsZeroFilled) {
    Plane p(3, 2);  // a 3 x 2 picture
    EXPECT_EQ(p.stride(), 4);
    EXPECT_EQ(p.rows(), 3);
    ASSERT_EQ(p.size(), 12u);
    for (size_t i = 0; i < p.size(); ++i)
        EXPECT_EQ(p.data()[i], 0);
    p(3, 2) = 7;  // the spare corner is addressable
    p(1, 0) = 5;
    EXPECT_EQ(p.data()[11], 7);
    EXPECT_EQ(p.row(0)[1], 5);
}

TEST(Plane, EmptyByDefaultAndForBoundMinusOne) {
    EXPECT_TRUE(Plane().empty());
    EXPECT_TRUE(Plane(-1, 5).empty());
    EXPECT_TRUE(FrameStack(4, 4, -1).empty());
}

TEST(Plane, RefusesBadSizes) {
    struct Case {
        int32_t x, y;
    } cases[] = {{-2, 0},
                 {0, -5},
                 {65535, 32767},  // exactly 2^31 bytes
                 {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()}};
    for (auto c : cases)
        EXPECT_THROW(Plane(c.x, c.y), SizeError) << c.x << " " << c.y;
    EXPECT_THROW(FloatPlane(30000, 30000), SizeError);  // 3.6 GB of floats
    EXPECT_THROW(FrameStack(4095, 4095, 200), SizeError);
}

TEST(FrameStack, FramesOutermostAndFrameCopies) {
    FrameStack s(2, 1, 2);  // 3 x 2 elements per frame, three frames
    EXPECT_EQ(s.frameSize(), 6u);
    s(1, 1, 2) = 9;
    EXPECT_EQ(s.data()[2 * 6 + 1 * 3 + 1], 9);
    Plane f = s.framePlane(2);
    EXPECT_EQ(f(1, 1), 9);
    f(0, 0) = 4;
    s.setFrame(0, f);
    EXPECT_EQ(s(0, 0, 0), 4);
    EXPECT_EQ(s(1, 1, 0), 9);
    EXPECT_THROW(s.setFrame(1, Plane(3, 1)), SizeError);
}

TEST(Rounding, TiesToEvenAndClamps) {
    struct Case {
        double v;
        int32_t r;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (auto c : cases)
        EXPECT_EQ(roundEven(c.v), c.r) << c.v;
    EXPECT_EQ(roundEven(2.5f), 2);
    EXPECT_EQ(floorInt(-0.5), -1);
    EXPECT_EQ(truncInt(-0.5), 0);
    EXPECT_EQ(clampByte(-3), 0);
    EXPECT_EQ(clampByte(300), 255);
    EXPECT_EQ(roundClampByte(254.5), 254);
    EXPECT_EQ(roundClampByte(255.5), 255);
    EXPECT_EQ(roundClampByte(-0.2), 0);
    EXPECT_EQ(roundClampByte(std::nan("")), 0);
    EXPECT_EQ(roundClampByte(127.5f), 128);
}

}  // namespace
}  // namespace wex
