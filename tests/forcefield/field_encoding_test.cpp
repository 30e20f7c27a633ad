/*
 * Checks that encodeComponent turns a vector component into a byte as 128 + 128 × c, limited to
 * 0..255 with ties rounding to even and NaN giving 0, and that encodeField applies this to both
 * planes of a VectorField while keeping its bounds.
 */
#include "forcefield/field_encoding.h"

#include <gtest/gtest.h>

#include <limits>

namespace wex::forcefield {
namespace {

TEST(FieldEncoding, Components) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct {
        float c;
        int byte;
    } cases[] = {
        {2.5f, 255},         // a strong slope, limited
        {-1.7f, 0},          //
        {0.0f, 128},         //
        {-0.0f, 128},        //
        {1.0f / 256, 128},   // 128.5: the tie goes to the even 128
        {3.0f / 256, 130},   // 129.5: to the even 130
        {0.99609375f, 255},  // 255.5 is limited to 255 before rounding
        {-1.0f, 0},          //
        {0.5f, 192},         //
        {1.0f, 255},         //
        {-0.5f, 64},         //
        {nan, 0},            //
        {inf, 255},          //
        {-inf, 0},           //
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeComponent(c.c), c.byte) << c.c;
}

TEST(FieldEncoding, FieldKeepsItsBoundsAndComponents) {
    VectorField f{FloatPlane(2, 1), FloatPlane(2, 1)};
    const float xs[] = {-1, -0.5f, 0, 0.25f, 1, 3};
    const float ys[] = {1, 0.5f, 0, -0.25f, -1, -3};
    // A 2 x 1 plane holds 3 x 2 elements, spare column and row included, so i % 3 and i / 3 reach
    // all six.
    for (int i = 0; i < 6; ++i) {
        f.X(i % 3, i / 3) = xs[i];
        f.Y(i % 3, i / 3) = ys[i];
    }
    const EncodedField e = encodeField(f);
    ASSERT_EQ(e.BX.xBound(), 2);
    ASSERT_EQ(e.BY.yBound(), 1);
    // 0.25 gives 128 + 32 = 160, and 3 is limited to 255 just as 1 is.
    const uint8_t bx[] = {0, 64, 128, 160, 255, 255};
    const uint8_t by[] = {255, 192, 128, 96, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(e.BX(i % 3, i / 3), bx[i]) << i;
        EXPECT_EQ(e.BY(i % 3, i / 3), by[i]) << i;
    }
}

}  // namespace
}  // namespace wex::forcefield
