#include "pixels/pixels.h"
#include "pixels/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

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

// Copies are whole and independent whatever sizes meet: into an empty array,
// over one of the same size (whose memory is reused), over a larger and a
// smaller one, from an empty one, onto itself; moves leave the source empty.
TEST(Plane, CopiesAndMovesAreWholeAndIndependent) {
    Plane source(4, 3);
    for (size_t i = 0; i < source.size(); ++i)
        source.data()[i] = static_cast<uint8_t>(3 * i + 1);
    for (const Plane& before : {Plane(), Plane(4, 3), Plane(9, 9), Plane(1, 0)}) {
        Plane copy = before;
        const uint8_t* memory = copy.data();
        copy = source;
        EXPECT_EQ(copy, source);
        if (before.size() == source.size()) {
            EXPECT_EQ(copy.data(), memory);
        }
        copy(2, 2) ^= 0xFF;
        EXPECT_NE(copy(2, 2), source(2, 2));
    }
    Plane emptied = source;
    emptied = Plane();
    EXPECT_TRUE(emptied.empty());
    EXPECT_EQ(emptied.xBound(), -1);
    Plane self = source;
    const Plane& alias = self;
    self = alias;
    EXPECT_EQ(self, source);
    Plane moved = std::move(self);
    EXPECT_EQ(moved, source);
    EXPECT_TRUE(self.empty());  // NOLINT(bugprone-use-after-move): moved-from state is defined
}

// A working plane reshaped call after call: the bounds asked for, the memory
// kept while the element count stays, sizes checked as on construction.
TEST(FloatPlane, ReshapeForOverwriteGivesTheBoundsAndKeepsMemoryOfTheSameCount) {
    FloatPlane p(3, 4);  // 20 elements
    const float* memory = p.data();
    p.reshapeForOverwrite(4, 3);
    EXPECT_EQ(p.xBound(), 4);
    EXPECT_EQ(p.yBound(), 3);
    EXPECT_EQ(p.size(), 20u);
    EXPECT_EQ(p.data(), memory);
    p.reshapeForOverwrite(9, 9);
    EXPECT_EQ(p.size(), 100u);
    EXPECT_EQ(p.stride(), 10);
#ifdef WEX_BOUNDS_CHECK
    // Checking builds hand out NaN, so that a read of an unwritten element shows.
    for (float v : {p(0, 0), p(9, 9)})
        EXPECT_TRUE(std::isnan(v));
#endif
    p.reshapeForOverwrite(-1, 7);
    EXPECT_TRUE(p.empty());
    EXPECT_THROW(p.reshapeForOverwrite(-2, 3), SizeError);
    EXPECT_THROW(p.reshapeForOverwrite(1 << 16, 1 << 16), SizeError);
}

TEST(FloatPlane, ComparesAsNumbers) {
    FloatPlane a(1, 0), b(1, 0);
    a(0, 0) = 0.0f;
    b(0, 0) = -0.0f;
    EXPECT_EQ(a, b);  // equal numbers, different bits
    a(1, 0) = b(1, 0) = std::nanf("");
    EXPECT_NE(a, b);  // a NaN equals nothing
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
