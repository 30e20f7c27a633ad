// The transform, the zoom and motion blurs and the round pen.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "filterlib/filterlib.h"
#include "fixtures.h"

namespace wex::filterlib::test {
namespace {

PlaneSet transform(const PlaneSet& s, int32_t dw, int32_t dh, float tx, float ty, float scale,
                   float angle, int32_t edge = 0) {
    PlaneSet d = PlaneSet(dw, dh);
    for (int k = 0; k < 4; ++k)
        d.channel(k).fill(33);  // whatever was there before
    GoodTransform_32(s.r.data(), s.g.data(), s.b.data(), s.a.data(), d.r.data(), d.g.data(),
                     d.b.data(), d.a.data(), s.r.xBound(), s.r.yBound(), dw, dh, tx, ty, scale,
                     angle, edge);
    return d;
}

bool samePixel(const PlaneSet& a, int32_t ax, int32_t ay, const PlaneSet& b, int32_t bx,
               int32_t by) {
    for (int k = 0; k < 4; ++k)
        if (a.channel(k)(ax, ay) != b.channel(k)(bx, by)) return false;
    return true;
}

bool transparentBlack(const PlaneSet& p, int32_t x, int32_t y) {
    return p.r(x, y) == 0 && p.g(x, y) == 0 && p.b(x, y) == 0 && p.a(x, y) == 0;
}

TEST(Transform, ShiftZeroScale100AngleZeroReproducesTheSourceAlphaIncluded) {
    std::mt19937 rng(21);
    for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{2, 5}, std::pair{200, 150}}) {
        PlaneSet s = randomPlaneSet(w, h, rng);
        s.a(0, 0) = 0;  // transparent pixels keep their colour too
        const PlaneSet d = transform(s, w, h, 0, 0, 100, 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_TRUE(samePixel(d, x, y, s, x, y)) << x << "," << y;
    }
}

TEST(Transform, AWholePixelShiftMovesThePictureAndClearsWhatComesIn) {
    std::mt19937 rng(22);
    const PlaneSet s = randomPlaneSet(20, 10, rng);
    const PlaneSet d = transform(s, 20, 10, 3, -2, 100, 0);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            if (x >= 3 && y < 8)
                ASSERT_TRUE(samePixel(d, x, y, s, x - 3, y + 2)) << x << "," << y;
            else
                ASSERT_TRUE(transparentBlack(d, x, y)) << x << "," << y;
        }
}

// With edge not 0 the source's border pixels extend into what comes in.
TEST(Transform, ExtendingEdgesRepeatsTheBorderInstead) {
    std::mt19937 rng(23);
    const PlaneSet s = randomPlaneSet(12, 6, rng);
    const PlaneSet d = transform(s, 12, 6, 4, 0, 100, 0, 1);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 12; ++x)
            ASSERT_TRUE(samePixel(d, x, y, s, std::max(x - 4, 0), y)) << x << "," << y;
}

// A quarter turn clockwise on screen: the top row becomes the right column.
TEST(Transform, PositiveAnglesTurnClockwise) {
    std::mt19937 rng(24);
    const PlaneSet s = randomPlaneSet(16, 16, rng);
    const PlaneSet d = transform(s, 16, 16, 0, 0, 100, 90);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_TRUE(samePixel(d, 15 - y, x, s, x, y)) << x << "," << y;
}

TEST(Transform, ScalesAboutTheCentre) {
    // Doubling an 8 x 8 ramp (10 per pixel) about its centre: destination pixel x
    // samples source position (x + 0.5 - 4) / 2 + 4 - 0.5.
    PlaneSet s(8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            s.r(x, y) = static_cast<uint8_t>(10 * x);
            s.g(x, y) = static_cast<uint8_t>(10 * y);
            s.a(x, y) = 255;
        }
    const PlaneSet d = transform(s, 8, 8, 0, 0, 200, 0);
    EXPECT_EQ(d.r(4, 4), 38);  // 3.75 -> 37.5, rounded to even
    EXPECT_EQ(d.g(4, 4), 38);
    EXPECT_EQ(d.r(3, 4), 32);  // 3.25 -> 32.5 -> 32
    EXPECT_EQ(d.a(0, 0), 255);
}

TEST(Transform, NoScaleLeavesNothingToShow) {
    std::mt19937 rng(25);
    const PlaneSet s = randomPlaneSet(9, 7, rng);
    for (float scale : {0.0f, -50.0f, NAN}) {
        const PlaneSet d = transform(s, 9, 7, 0, 0, scale, 0);
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 9; ++x)
                ASSERT_TRUE(transparentBlack(d, x, y)) << scale;
    }
}

// Where the picture's edge falls between pixels, alpha fades and the colour
// stays that of the edge pixel: no dark fringe.
TEST(Transform, EdgesFadeInAlphaWithoutDarkeningTheColour) {
    PlaneSet s(4, 4);
    for (int k = 0; k < 4; ++k)
        s.channel(k).fill(200);
    const PlaneSet d = transform(s, 4, 4, 0.5f, 0, 100, 0);
    EXPECT_EQ(d.a(0, 0), 100);
    EXPECT_EQ(d.r(0, 0), 200);
    EXPECT_EQ(d.a(1, 0), 200);
}

TEST(Transform, ASmallerSourceLandsCentredInALargerFrame) {
    std::mt19937 rng(26);
    const PlaneSet s = randomPlaneSet(4, 4, rng);
    const PlaneSet d = transform(s, 8, 6, 0, 0, 100, 0);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            if (x >= 2 && x < 6 && y >= 1 && y < 5)
                ASSERT_TRUE(samePixel(d, x, y, s, x - 2, y - 1)) << x << "," << y;
            else
                ASSERT_TRUE(transparentBlack(d, x, y)) << x << "," << y;
        }
}

PlaneSet zoom(const PlaneSet& s, int32_t w, int32_t h, int32_t cx, int32_t cy, int32_t steps,
              float factor) {
    PlaneSet d(w, h);
    FastZoom(s.r.data(), s.g.data(), s.b.data(), s.a.data(), d.r.data(), d.g.data(), d.b.data(),
             255, w - 1, h - 1, cx, cy, steps, factor);
    return d;
}

bool sameColours(const PlaneSet& a, const PlaneSet& b, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (a.r(x, y) != b.r(x, y) || a.g(x, y) != b.g(x, y) || a.b(x, y) != b.b(x, y))
                return false;
    return true;
}

TEST(ZoomBlur, ZeroFactorOrOneStepLeavesThePictureUnchanged) {
    std::mt19937 rng(31);
    const PlaneSet s = randomPlaneSet(30, 20, rng);
    EXPECT_TRUE(sameColours(zoom(s, 30, 20, 15, 10, 16, 0.0f), s, 30, 20));
    EXPECT_TRUE(sameColours(zoom(s, 30, 20, 3, 40, 1, 0.2f), s, 30, 20));
    EXPECT_TRUE(sameColours(zoom(s, 30, 20, 3, 40, 0, 0.2f), s, 30, 20));
}

TEST(ZoomBlur, TheCentreKeepsItsColourAndFlatPlanesStayFlat) {
    std::mt19937 rng(32);
    const PlaneSet s = randomPlaneSet(30, 20, rng);
    const PlaneSet d = zoom(s, 30, 20, 12, 7, 12, 0.25f);
    EXPECT_EQ(d.g(12, 7), s.g(12, 7));
    PlaneSet flat(30, 20);
    flat.r.fill(61);
    EXPECT_TRUE(pictureIs(zoom(flat, 30, 20, 12, 7, 12, 0.25f).r, 30, 20, 61));
}

// Samples at t = 1, 0.75, 0.5 and 0.25 of the way from the centre: on a ramp
// that rises by 8 per pixel from the centre (0, 0), pixel (4, 0) averages
// 32, 24, 16 and 8.
TEST(ZoomBlur, AveragesSamplesAlongTheRay) {
    PlaneSet s(8, 1);
    for (int32_t x = 0; x < 8; ++x)
        s.b(x, 0) = static_cast<uint8_t>(8 * x);
    const PlaneSet d = zoom(s, 8, 1, 0, 0, 4, 1.0f);
    EXPECT_EQ(d.b(4, 0), 20);
    EXPECT_EQ(d.b(0, 0), 0);
}

PlaneSet motion(const PlaneSet& s, int32_t w, int32_t h, int32_t x2, int32_t y2, int32_t step) {
    PlaneSet d(w, h);
    FastMotionBlur(s.r.data(), s.g.data(), s.b.data(), s.a.data(), d.r.data(), d.g.data(),
                   d.b.data(), 255, w, h, 0, 0, x2, y2, step);
    return d;
}

TEST(MotionBlur, ZeroLengthLeavesThePictureUnchanged) {
    std::mt19937 rng(41);
    const PlaneSet s = randomPlaneSet(25, 14, rng);
    EXPECT_TRUE(sameColours(motion(s, 25, 14, 0, 0, 1), s, 25, 14));
}

TEST(MotionBlur, AveragesTheSamplesAlongTheSegment) {
    PlaneSet s(9, 3);
    s.g(6, 1) = 255;
    // Offsets 0, 1, 2 to the right: the bright pixel shows at x = 4, 5, 6.
    const PlaneSet d = motion(s, 9, 3, 2, 0, 1);
    const uint8_t row[9] = {0, 0, 0, 0, 85, 85, 85, 0, 0};
    for (int32_t x = 0; x < 9; ++x)
        EXPECT_EQ(d.g(x, 1), row[x]) << x;
    EXPECT_TRUE(pictureIs(d.g, 9, 1, 0));
    // Step 2: offsets 0 and 2 only (two samples).
    const PlaneSet sparse = motion(s, 9, 3, 2, 0, 2);
    EXPECT_EQ(sparse.g(5, 1), 0);
    EXPECT_EQ(sparse.g(4, 1), 128);  // 127.5 rounds to even
    // Straight down, three offsets: the pixel shows on rows 0 and 1 of its column.
    const PlaneSet down = motion(s, 9, 3, 0, 2, 1);
    EXPECT_EQ(down.g(6, 0), 85);
    EXPECT_EQ(down.g(6, 1), 85);
    EXPECT_EQ(down.g(6, 2), 0);
}

// A segment far longer than the picture reads the edges: still safe and
// equal to averaging the clamped samples.
TEST(MotionBlur, ASegmentLongerThanThePictureReadsItsEdges) {
    PlaneSet s(4, 2);
    for (int32_t x = 0; x < 4; ++x)
        s.r(x, 0) = s.r(x, 1) = static_cast<uint8_t>(x == 3 ? 250 : 10);
    const PlaneSet d = motion(s, 4, 2, 1000, 0, 1);
    // Pixel 0: offsets 0..1000 read x 0, 1, 2, then 998 times x = 3.
    EXPECT_EQ(d.r(0, 0), static_cast<uint8_t>(std::nearbyint((3 * 10.0 + 998 * 250.0) / 1001)));
}

// So many samples that their sums need more than 32 bits.
TEST(MotionBlur, AVeryLongSegmentStillAverages) {
    PlaneSet s(4, 1);
    for (int32_t x = 0; x < 4; ++x)
        s.b(x, 0) = static_cast<uint8_t>(x == 3 ? 250 : 10);
    const PlaneSet d = motion(s, 4, 1, 9000000, 0, 1);
    EXPECT_EQ(d.b(0, 0), 250);
    EXPECT_EQ(d.b(3, 0), 250);
}

double sumOf(const Plane& p) {
    double sum = 0;
    for (size_t i = 0; i < p.size(); ++i)
        sum += p.data()[i];
    return sum;
}

TEST(RoundPen, CoversCloseToTheDiscArea) {
    for (float r : {3.3f, 7.0f, 12.5f}) {
        for (float opacity : {1.0f, 0.5f}) {
            Plane p(60, 60);
            AAcpen(p.data(), 29.3f, 30.6f, r, 255.0f, opacity, 61, 61);
            const double expected = std::numbers::pi * r * r * opacity * 255.0;
            EXPECT_NEAR(sumOf(p), expected, 0.01 * expected) << r << " " << opacity;
        }
    }
}

TEST(RoundPen, FullyCoveredPixelsTakeTheValueAtTheOpacity) {
    Plane p(20, 20);
    p.fill(100);
    AAcpen(p.data(), 10.0f, 10.0f, 5.0f, 200.0f, 0.5f, 21, 21);
    EXPECT_EQ(p(10, 10), 150);
    EXPECT_EQ(p(10, 7), 150);
    EXPECT_EQ(p(0, 0), 100);
    EXPECT_EQ(p(10, 16), 100);
    // The rim is partly covered: between the two.
    EXPECT_GT(p(15, 10), 100);
    EXPECT_LT(p(15, 10), 150);
}

TEST(RoundPen, IsClippedToThePlane) {
    Plane p(30, 30);
    AAcpen(p.data(), 0.0f, 0.0f, 10.0f, 255.0f, 1.0f, 31, 31);
    // About a quarter of the disc plus the half pixels along the two edges.
    const double quarter = std::numbers::pi * 100.0 / 4.0 * 255.0;
    const double edges = 2 * 10 * 0.5 * 255.0;
    EXPECT_NEAR(sumOf(p), quarter + edges, 0.02 * quarter);
    Plane untouched(10, 10);
    AAcpen(untouched.data(), -50.0f, 5.0f, 10.0f, 255.0f, 1.0f, 11, 11);
    AAcpen(untouched.data(), 5.0f, 5.0f, 0.0f, 255.0f, 1.0f, 11, 11);
    AAcpen(untouched.data(), 5.0f, 5.0f, 3.0f, 255.0f, 0.0f, 11, 11);
    AAcpen(untouched.data(), 1e30f, -1e30f, 1e30f, 255.0f, 1.0f, 11, 11);
    EXPECT_EQ(sumOf(untouched), 0.0);
}

}  // namespace
}  // namespace wex::filterlib::test
