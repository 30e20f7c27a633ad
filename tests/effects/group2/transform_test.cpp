/*
 * Checks Transform, Globe, Mosaic and Mirrage against plain-loop restatements of their arithmetic
 * and against hand-worked pixels. Each comparison runs the effect into a TestFrame's D and
 * compares it with a copy of the source that the helper rewrote. Pixels a helper does not write
 * must therefore come out as the source.
 */
#include "effects/transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "effects/process_frame.h"
#include "fixtures.h"

namespace wex {
namespace {

using test::planesEqual;
using test::randomPlanes;
using test::TestFrame;

// --- The arithmetic as written, plain loops -------------------------------------

void globeAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H) {
    // nearbyint rounds halves to even, so W = 37 gives cx = 18 and H = 23 gives cy = 12. The
    // radius is half the shorter side, 11.5 there.
    const int16_t cx = int16_t(std::nearbyint(W / 2.0)), cy = int16_t(std::nearbyint(H / 2.0));
    const float radius = float(std::min(W, H) / 2.0);
    // Both loops include the spare column and row.
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            const int32_t dx = x - cx, dy = y - cy;
            const double d = std::sqrt(double(dx * dx + dy * dy));
            // m is 255 at the centre, falls to 0 on the circle and is negative outside. A pixel
            // inside samples the source at its offset scaled by s = m/255, so the centre keeps its
            // own pixel and points near the rim sample close to the centre.
            float m = float((1 - (d / radius) * (d / radius)) * 255);
            if (m > 0) {
                if (m > 255) m = 255;
                const float s = m / 255;
                float sx = s * dx + cx;
                float sy = cy + dy * s;
                sx = std::clamp(sx, 0.0f, float(W - 1));
                sy = std::clamp(sy, 0.0f, float(H - 1));
                // Bilinear sampling reads x0 + 1 and y0 + 1, which at the clamped edge W - 1
                // reaches into the spare column and row.
                const int32_t x0 = int32_t(std::floor(sx)), y0 = int32_t(std::floor(sy));
                const float fx = sx - x0, fy = sy - y0;
                for (int c = 0; c < 3; ++c) {
                    const Plane& P = S.channel(c);
                    int32_t v = int32_t(
                        std::nearbyint(((1 - fx) * P(x0, y0 + 1) + fx * P(x0 + 1, y0 + 1)) * fy +
                                       ((1 - fx) * P(x0, y0) + fx * P(x0 + 1, y0)) * (1 - fy)));
                    // Pixels brighten by (255 - m)/4, just under 64 near the rim, capped at 255.
                    // Inside the circle alpha becomes opaque; outside, all four channels go to 0.
                    v = int32_t(std::nearbyint((255 - m) / 4 + v));
                    if (v > 255) v = 255;
                    D.channel(c)(x, y) = uint8_t(v);
                }
                D.a(x, y) = 255;
            } else {
                D.r(x, y) = D.g(x, y) = D.b(x, y) = 0;
                D.a(x, y) = 0;
            }
        }
}

void mosaicAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, int32_t b) {
    for (int32_t y = 0; y <= H - 1; ++y) {
        // Each pixel takes the colour of its block's centre, clamped into the frame. With b = 8
        // and W = 37, x = 35 maps to 8*4 + 4 = 36, and with b = 100 every pixel maps to (36, 22).
        // b = 1 gives b/2 = 0 and so the identity.
        const int32_t cy = std::clamp(b * (y / b) + b / 2, 0, H - 1);
        for (int32_t x = 0; x <= W - 1; ++x) {
            const int32_t cx = std::clamp(b / 2 + b * (x / b), 0, W - 1);
            for (int c = 0; c < 3; ++c)
                D.channel(c)(x, y) = S.channel(c)(cx, cy);
        }
    }
}

void mirrageAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H) {
    // Row y blends toward its mirror row H - y with weight y/H under truncating integer division;
    // row 0 and column 0 are not written.
    for (int32_t y = 1; y <= H - 1; ++y)
        for (int32_t x = 1; x <= W - 1; ++x)
            for (int c = 0; c < 3; ++c)
                D.channel(c)(x, y) =
                    uint8_t((y * S.channel(c)(x, H - y) + (H - y) * S.channel(c)(x, y)) / H);
}

// --- Transform ------------------------------------------------------------------

TEST(Transform, IdentityReproducesTheSourceAlphaIncluded) {
    TestFrame t(randomPlanes(37, 23, 60));
    t.D = randomPlanes(37, 23, 61);  // every pixel must be written
    for (int c = 0; c < 4; ++c)      // but for the spare column and row
        for (int32_t y = 0; y <= 23; ++y)
            for (int32_t x = 0; x <= 37; ++x)
                if (x == 37 || y == 23) t.D.channel(c)(x, y) = t.S.channel(c)(x, y);
    EffectFrame f = t.frame();
    EffectState state;
    // Slots 0, 0, 100, 0 are expected to act as the identity, alpha included.
    effectTable().at("Transform")(f, Slots{0, 0, 100, 0}, state);
    EXPECT_TRUE(planesEqual(t.D, t.S));
}

TEST(Transform, TheSlotsShiftByHalfTheirValue) {
    TestFrame t(randomPlanes(37, 23, 62));
    EffectFrame f = t.frame();
    EffectState state;
    effectTable().at("Transform")(f, Slots{20, 6, 100, 0}, state);  // 10 across, 3 down
    // All four channels are checked in the shifted region; pixels left of x = 10 or above y = 3
    // have no source pixel and are uncovered.
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 3; y < 23; ++y)
            for (int32_t x = 10; x < 37; ++x)
                ASSERT_EQ(t.D.channel(c)(x, y), t.S.channel(c)(x - 10, y - 3)) << x << " " << y;
    EXPECT_EQ(t.D.a(2, 2), 0);  // uncovered: transparent
}

// --- Globe ----------------------------------------------------------------------

// Rows of every length around the vector lengths the rows are computed in,
// wide and tall frames, a single pixel and empty ones.
TEST(Globe, AsWritten) {
    std::vector<std::pair<int32_t, int32_t>> sizes = {{37, 23}, {16, 16}, {1, 5},
                                                      {0, 4},   {6, 0},   {0, 0}};
    for (int32_t W : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65})
        for (int32_t H : {1, 8, 33, 70})
            sizes.emplace_back(W, H);
    for (auto [W, H] : sizes) {
        TestFrame t(randomPlanes(W, H, 63));
        EffectFrame f = t.frame();
        globe(f);
        PlaneSet want = t.S;
        globeAsWritten(t.S, want, W, H);
        EXPECT_TRUE(planesEqual(t.D, want)) << W << " x " << H;
    }
}

TEST(Globe, CentreKeepsItsColourAndCornersGoTransparentBlack) {
    TestFrame t(randomPlanes(16, 16, 64));
    EffectFrame f = t.frame();
    globe(f);
    // For 16 x 16 the centre (8, 8) has m = 255 and s = 1, so it samples itself with no
    // brightening. A corner lies about 11.3 from the centre, past the radius 8, so m < 0 there.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(t.D.channel(c)(8, 8), t.S.channel(c)(8, 8));
    EXPECT_EQ(t.D.a(8, 8), 255);
    for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}})
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.D.channel(c)(x, y), 0) << x << " " << y;
}

// --- Mosaic and Mirrage -------------------------------------------------------------

TEST(Mosaic, AsWritten) {
    for (int32_t step : {1, 2, 3, 8, 24, 100}) {
        TestFrame t(randomPlanes(37, 23, 65));
        EffectFrame f = t.frame();
        mosaic(f, step);
        PlaneSet want = t.S;
        mosaicAsWritten(t.S, want, 37, 23, step);
        EXPECT_TRUE(planesEqual(t.D, want)) << step;
        if (step == 1) {
            EXPECT_TRUE(planesEqual(t.D, t.S));
        }
    }
}

TEST(Mosaic, StepBelowOneLeavesTheFrame) {
    TestFrame t(randomPlanes(37, 23, 66));
    EffectFrame f = t.frame();
    // A step of 0 cannot go through the helper's x / b, so the effect must leave the frame as it
    // was.
    mosaic(f, 0);
    EXPECT_TRUE(planesEqual(t.D, t.S));
}

TEST(Mirrage, AsWritten) {
    TestFrame t(randomPlanes(37, 23, 67));
    EffectFrame f = t.frame();
    mirrage(f);
    PlaneSet want = t.S;
    mirrageAsWritten(t.S, want, 37, 23);
    EXPECT_TRUE(planesEqual(t.D, want));
}

TEST(Mirrage, FourRowsHigh) {
    TestFrame t(randomPlanes(9, 4, 68));
    EffectFrame f = t.frame();
    mirrage(f);
    for (int c = 0; c < 3; ++c)
        for (int32_t x = 1; x <= 8; ++x) {
            const Plane& s = t.S.channel(c);
            // With H = 4 the weights are y/4 toward the mirror row: row 1 mixes 1 part row 3 with
            // 3 parts itself, and row 3 the other way round. Row 0 is not written.
            EXPECT_EQ(t.D.channel(c)(x, 1), (1 * s(x, 3) + 3 * s(x, 1)) / 4);
            EXPECT_EQ(t.D.channel(c)(x, 3), (3 * s(x, 1) + 1 * s(x, 3)) / 4);
            EXPECT_EQ(t.D.channel(c)(x, 0), s(x, 0));
        }
}

}  // namespace
}  // namespace wex
