// Convolutions, the Sobel magnitude, the separable blur and the median, on
// small hand-computed cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/reference/reference.h"
#include "fixtures.h"

namespace wex::filterlib::test {
namespace {

// A 3 x 3 picture 1 2 3 / 4 5 6 / 7 8 9.
Plane ninePlane() {
    // p(x, y) = 1 + x + 3y, so the pixel at reading-order index i holds i + 1.
    Plane p(3, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            p(x, y) = static_cast<uint8_t>(1 + x + 3 * y);
    return p;
}

// Convolve8 takes 16-bit sizes. The kernel is read in reading order, top left to bottom right, and
// must have nine entries because w[8] is read. After the nine weights come the divisor and the
// bias.
Plane convolve8(const Plane& s, std::initializer_list<float> k, float div, int32_t bias) {
    Plane d(s.xBound(), s.yBound());
    const float* w = k.begin();
    Convolve8(d.data(), s.data(), static_cast<int16_t>(s.xBound()),
              static_cast<int16_t>(s.yBound()), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7],
              w[8], div, bias);
    return d;
}

// The identity kernel has centre 1, divisor 1 and bias 0. Mode 255 writes every pixel whatever its
// alpha.
TEST(Convolution, IdentityKernelsCopy) {
    std::mt19937 rng(1);
    const PlaneSet s = randomPlaneSet(31, 17, rng);
    PlaneSet d(31, 17);
    ConvolveAlpha(d.r.data(), d.g.data(), d.b.data(), s.r.data(), s.g.data(), s.b.data(),
                  s.a.data(), 255, 31, 17, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0);
    for (int32_t y = 0; y < 17; ++y)
        for (int32_t x = 0; x < 31; ++x) {
            ASSERT_EQ(d.r(x, y), s.r(x, y));
            ASSERT_EQ(d.g(x, y), s.g(x, y));
            ASSERT_EQ(d.b(x, y), s.b(x, y));
        }
    // Centre 2 over divisor 2 halves exactly, so alpha must come back unchanged.
    const Plane a = convolve8(s.a, {0, 0, 0, 0, 2, 0, 0, 0, 0}, 2, 0);
    for (int32_t y = 0; y < 17; ++y)
        for (int32_t x = 0; x < 31; ++x)
            ASSERT_EQ(a(x, y), s.a(x, y));
    // The float convolution must reproduce values up to ±1000 exactly.
    const FloatPlane f = randomFloatPlane(9, 6, rng, -1000.0f, 1000.0f);
    FloatPlane g(9, 6);
    ConvolveF(f.data(), g.data(), 9, 6, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 9; ++x)
            ASSERT_EQ(g(x, y), f(x, y));
}

// One hand-computed 3 x 3 convolution of ninePlane.
struct ConvolveCase {
    const char* what;
    float k[9];
    float div;
    int32_t bias;
    uint8_t expected[9];  // the 3 x 3 result in reading order
};

TEST(Convolution, SmallCasesWithClampedEdges) {
    const ConvolveCase cases[] = {
        // Box sums over the neighbours, edges repeating: the corner (0, 0) sees
        // 1 1 2 / 1 1 2 / 4 4 5 = 21, and 21 / 9 = 2.33.
        {"box blur", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0, {2, 3, 4, 4, 5, 6, 6, 7, 8}},
        // The pixel above: the top row has none and sees itself.
        {"pixel above", {0, 1, 0, 0, 0, 0, 0, 0, 0}, 1, 0, {1, 2, 3, 1, 2, 3, 4, 5, 6}},
        // Halves round to even: 0.5, 1, 1.5, 2, 2.5 ... -> 0 1 2 2 2 3 4 4 4.
        {"half", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 2, 0, {0, 1, 2, 2, 2, 3, 4, 4, 4}},
        // Bias, then the limits of a byte.
        {"bias",
         {0, 0, 0, 0, 1, 0, 0, 0, 0},
         1,
         250,
         {251, 252, 253, 254, 255, 255, 255, 255, 255}},
        {"negative", {0, 0, 0, 0, -1, 0, 0, 0, 0}, 1, 4, {3, 2, 1, 0, 0, 0, 0, 0, 0}},
        // A divisor of 0 counts as 1.
        {"zero divisor", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // Right minus left: columns 0 and 2 see themselves on one side.
        {"difference", {0, 0, 0, -1, 0, 1, 0, 0, 0}, 1, 10, {11, 12, 11, 11, 12, 11, 11, 12, 11}},
    };
    for (const ConvolveCase& c : cases) {
        const Plane d = convolve8(
            ninePlane(), {c.k[0], c.k[1], c.k[2], c.k[3], c.k[4], c.k[5], c.k[6], c.k[7], c.k[8]},
            c.div, c.bias);
        // i % 3 is the column and i / 3 the row, matching expected in reading order.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(d(i % 3, i / 3), c.expected[i]) << c.what << " " << i;
    }
}

// Rows alternating black and white, averaged with the row above: 127.5 rounds
// to 128; the top row has no row above and keeps its value.
TEST(Convolution, AveragingWithTheRowAboveRoundsHalvesToEven) {
    // Even rows are 0 and odd rows 255. The kernel adds the pixel above to the centre and divides
    // by 2.
    PlaneSet s(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            s.r(x, y) = s.g(x, y) = s.b(x, y) = y % 2 ? 255 : 0;
    PlaneSet d(4, 4);
    ConvolveAlpha(d.r.data(), d.g.data(), d.b.data(), s.r.data(), s.g.data(), s.b.data(),
                  s.a.data(), 255, 4, 4, 0, 1, 0, 0, 1, 0, 0, 0, 0, 2, 0);
    // The top row is black and sees itself twice, so it stays 0.
    EXPECT_TRUE(pictureIs(d.g, 4, 1, 0));
    for (int32_t y = 1; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(d.g(x, y), 128) << x << "," << y;
}

// The mode byte lets a pixel be written when its alpha is at least 255 - m.
TEST(Convolution, TheModeByteSelectsPixelsByAlpha) {
    // Each written flag is true exactly when alpha >= 255 - mode: mode 128 needs alpha 127 or
    // more, and mode 0 needs 255.
    const uint8_t alphas[] = {0, 1, 127, 128, 254, 255};
    struct Row {
        uint8_t mode;
        bool written[6];
    };
    const Row rows[] = {
        {255, {true, true, true, true, true, true}},
        {254, {false, true, true, true, true, true}},
        {128, {false, false, true, true, true, true}},
        {127, {false, false, false, true, true, true}},
        {0, {false, false, false, false, false, true}},
    };
    PlaneSet s(6, 1);
    for (int32_t x = 0; x < 6; ++x) {
        s.r(x, 0) = s.g(x, 0) = s.b(x, 0) = 200;
        s.a(x, 0) = alphas[x];
    }
    for (const Row& row : rows) {
        PlaneSet d(6, 1);
        // The destination is pre-filled with 7, so an unwritten pixel shows as 7 instead of 200.
        d.r.fill(7);
        d.g.fill(7);
        d.b.fill(7);
        ConvolveAlpha(d.r.data(), d.g.data(), d.b.data(), s.r.data(), s.g.data(), s.b.data(),
                      s.a.data(), row.mode, 6, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0);
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(d.b(x, 0), row.written[x] ? 200 : 7)
                << "mode " << int{row.mode} << " alpha " << int{alphas[x]};
    }
}

// A width beyond 16 bits arrives negative: nothing is done.
TEST(Convolution, NegativeSizesDoNothing) {
    Plane s = flatPlane(4, 4, 50), d = flatPlane(4, 4, 9);
    // A width of -5, then a height of -1; neither call may touch d, which must stay all 9.
    Convolve8(d.data(), s.data(), -5, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0);
    Convolve8(d.data(), s.data(), 4, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0);
    EXPECT_TRUE(pictureIs(d, 4, 4, 9));
}

// The kernel takes right minus left with divisor 2 and bias 128. The edges clamp: at x = 0 the
// left tap is -50 itself, and at x = 2 the right tap is 3 itself. The first result, 653.25, and
// the last, -370.75, lie outside a byte and must be kept.
TEST(Convolution, FloatResultsAreNotLimited) {
    FloatPlane f(3, 1);
    f(0, 0) = -50.0f;
    f(1, 0) = 1000.5f;
    f(2, 0) = 3.0f;
    FloatPlane g(3, 1);
    ConvolveF(f.data(), g.data(), 3, 1, 0, 0, 0, -1, 0, 1, 0, 0, 0, 2, 128);
    EXPECT_FLOAT_EQ(g(0, 0), (1000.5f + 50.0f) / 2 + 128);
    EXPECT_FLOAT_EQ(g(1, 0), (3.0f + 50.0f) / 2 + 128);
    EXPECT_FLOAT_EQ(g(2, 0), (3.0f - 1000.5f) / 2 + 128);
}

// Whatever a blur averages, a plane of one value gives that value back.
TEST(Blurs, KeepAFlatPlaneFlat) {
    // Odd sizes, so no width or height is a multiple of a vector length.
    const int32_t w = 23, h = 17;
    for (uint8_t v : {0, 1, 128, 254, 255}) {
        PlaneSet s(w, h);
        // All four channels are filled, alpha included.
        for (int k = 0; k < 4; ++k)
            s.channel(k).fill(v);
        auto blurred = [&](auto blur) {
            PlaneSet d(w, h);
            blur(d);
            return pictureIs(d.r, w, h, v) && pictureIs(d.g, w, h, v) && pictureIs(d.b, w, h, v);
        };
        EXPECT_TRUE(blurred([&](PlaneSet& d) {
            ConvolveAlpha(d.r.data(), d.g.data(), d.b.data(), s.r.data(), s.g.data(), s.b.data(),
                          s.a.data(), 255, w, h, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 0);
        })) << "box "
            << int{v};
        EXPECT_TRUE(blurred([&](PlaneSet& d) {
            // The motion segment runs from (0, 0) to (-9, 5).
            FastMotionBlur(s.r.data(), s.g.data(), s.b.data(), s.a.data(), d.r.data(), d.g.data(),
                           d.b.data(), 255, w, h, 0, 0, -9, 5, 1);
        })) << "motion "
            << int{v};
        EXPECT_TRUE(blurred([&](PlaneSet& d) {
            // FastZoom takes the last column and row indices rather than the sizes. Its centre (3,
            // 20) lies below the 17-row picture.
            FastZoom(s.r.data(), s.g.data(), s.b.data(), s.a.data(), d.r.data(), d.g.data(),
                     d.b.data(), 255, w - 1, h - 1, 3, 20, 11, 0.3f);
        })) << "zoom "
            << int{v};
        EXPECT_TRUE(blurred([&](PlaneSet& d) {
            FastMedian(s.r.data(), s.g.data(), s.b.data(), d.r.data(), d.g.data(), d.b.data(),
                       s.a.data(), 255, w, h);
        })) << "median "
            << int{v};
    }
}

// A vertical step of height h gives 4h on the two columns beside it and 0
// elsewhere, on every row (the clamped rows above and below are the same).
TEST(Sobel, AVerticalStepGivesItsKnownMagnitude) {
    FloatPlane f(8, 5);
    for (int32_t y = 0; y <= 5; ++y)
        for (int32_t x = 0; x <= 8; ++x)
            f(x, y) = x < 4 ? 10.0f : 35.0f;
    FloatPlane g(8, 5);
    // Sobel sums the column differences with weights 1, 2, 1, so a step of 25 gives 4 * 25 = 100.
    SobelF(f.data(), g.data(), 8, 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_FLOAT_EQ(g(x, y), x == 3 || x == 4 ? 100.0f : 0.0f) << x << "," << y;
}

TEST(Sobel, ADiagonalStepCombinesBothGradients) {
    // 1 below the diagonal, 0 on and above it: around (1, 1) the neighbours are
    // 0 0 0 / 1 0 0 / 1 1 0, so gx = 0 - (2 + 1) = -3, gy = (1 + 2) - 0 = 3.
    FloatPlane f(3, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            f(x, y) = y > x ? 1.0f : 0.0f;
    FloatPlane g(3, 3);
    SobelF(f.data(), g.data(), 3, 3);
    EXPECT_FLOAT_EQ(g(1, 1), std::sqrt(18.0f));
}

// The blur weights the effects make for a radius of 2 * half (a raised cosine).
std::vector<float> raisedCosine(int half) {
    std::vector<float> w(static_cast<size_t>(half) + 1);
    for (int i = 0; i <= half; ++i)
        w[i] = static_cast<float>((1.0 + std::cos(0.0174 * (360.0 * i / (2 * half)))) / 2.0);
    return w;
}

TEST(GaussPasses, AFlatPlaneStaysFlat) {
    for (int c : {0, 1, 3, 6, 20}) {
        // A half of 0 would divide 0 by 0 at i = 0, so it is raised to 1. With c = 0 only w[0] is
        // read.
        const std::vector<float> w = raisedCosine(std::max(c, 1));
        for (uint8_t v : {0, 1, 77, 254, 255}) {
            PlaneSet s(13, 9);
            s.r = flatPlane(13, 9, v);
            s.g = flatPlane(13, 9, v);
            s.b = flatPlane(13, 9, v);
            // Pass 1 writes into work, and pass 2 reads work; this is the two-pass blur.
            PlaneSet work(13, 9), d(13, 9);
            xFastGaussPass1(work.r.data(), work.g.data(), work.b.data(), s.r.data(), s.g.data(),
                            s.b.data(), 13, 9, w.data(), c);
            xFastGaussPass2(d.r.data(), d.g.data(), d.b.data(), work.r.data(), work.g.data(),
                            work.b.data(), 13, 9, w.data(), c);
            EXPECT_TRUE(pictureIs(d.r, 13, 9, v) && pictureIs(d.b, 13, 9, v)) << c << " " << int{v};
        }
    }
}

// A single bright pixel spreads into the normalised weights: along x for pass 1,
// along y for pass 2.
TEST(GaussPasses, AnImpulseSpreadsIntoTheNormalisedWeights) {
    // Mirrored taps 1 2 4 2 1 sum to 10, so 250 spreads as 25, 50, 100, 50, 25. Rows 3 and columns
    // 3 beside the impulse stay 0.
    const std::vector<float> w = {4.0f, 2.0f, 1.0f};  // sum over -2..2 is 10
    PlaneSet s(9, 9);
    s.r(4, 4) = s.g(4, 4) = s.b(4, 4) = 250;
    PlaneSet along_x(9, 9), along_y(9, 9);
    xFastGaussPass1(along_x.r.data(), along_x.g.data(), along_x.b.data(), s.r.data(), s.g.data(),
                    s.b.data(), 9, 9, w.data(), 2);
    xFastGaussPass2(along_y.r.data(), along_y.g.data(), along_y.b.data(), s.r.data(), s.g.data(),
                    s.b.data(), 9, 9, w.data(), 2);
    const uint8_t spread[9] = {0, 0, 25, 50, 100, 50, 25, 0, 0};
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(along_x.g(i, 4), spread[i]) << i;
        EXPECT_EQ(along_y.g(4, i), spread[i]) << i;
        EXPECT_EQ(along_x.g(i, 3), 0);
        EXPECT_EQ(along_y.g(3, i), 0);
    }
}

TEST(GaussPasses, WeightsThatCannotBeNormalisedCopy) {
    std::mt19937 rng(3);
    const PlaneSet s = randomPlaneSet(6, 4, rng);
    // The zero weights sum to 0 and cancelling sums to -1 + 2 - 1 = 0. These, and a radius of -1,
    // must all copy the source.
    const std::vector<float> zero = {0.0f, 0.0f, 0.0f};
    const std::vector<float> cancelling = {2.0f, -1.0f};
    for (const auto& [w, c] : {std::pair{zero, 2}, std::pair{cancelling, 1}, std::pair{zero, -1}}) {
        PlaneSet d(6, 4);
        xFastGaussPass1(d.r.data(), d.g.data(), d.b.data(), s.r.data(), s.g.data(), s.b.data(), 6,
                        4, w.data(), c);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x)
                ASSERT_EQ(d.g(x, y), s.g(x, y));
    }
}

// A radius beyond the picture gathers the far taps at the edges; the result
// stays within rounding of the plain loop that clamps every tap.
TEST(GaussPasses, ARadiusBeyondThePictureStaysWithinRoundingOfThePlainLoop) {
    std::mt19937 rng(11);
    const PlaneSet s = randomPlaneSet(5, 4, rng);
    // A radius of 12 on a 5 x 4 picture reaches past both axes.
    const std::vector<float> w = raisedCosine(12);
    for (bool second : {false, true}) {
        PlaneSet lib(5, 4), plain(5, 4);
        auto pass = second ? &xFastGaussPass2 : &xFastGaussPass1;
        auto plainPass = second ? &reference::xFastGaussPass2 : &reference::xFastGaussPass1;
        pass(lib.r.data(), lib.g.data(), lib.b.data(), s.r.data(), s.g.data(), s.b.data(), 5, 4,
             w.data(), 12);
        plainPass(plain.r.data(), plain.g.data(), plain.b.data(), s.r.data(), s.g.data(),
                  s.b.data(), 5, 4, w.data(), 12);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_NEAR(lib.b(x, y), plain.b(x, y), 1);
    }
}

// The median of the nine clamped neighbours: after sorting, index 4 is the fifth of nine.
uint8_t bruteMedian(const Plane& p, int32_t w, int32_t h, int32_t x, int32_t y) {
    std::vector<uint8_t> v;
    for (int32_t j = y - 1; j <= y + 1; ++j)
        for (int32_t i = x - 1; i <= x + 1; ++i)
            v.push_back(p(std::clamp(i, 0, w - 1), std::clamp(j, 0, h - 1)));
    std::sort(v.begin(), v.end());
    return v[4];
}

TEST(Median, EqualsABruteForceMedianOnARandomPlane) {
    std::mt19937 rng(17);
    // Sizes of 2 x 9 and 1 x 1 make most or all neighbours clamped copies.
    for (auto [w, h] : {std::pair{57, 31}, std::pair{2, 9}, std::pair{1, 1}}) {
        const PlaneSet s = randomPlaneSet(w, h, rng);
        PlaneSet d(w, h);
        FastMedian(s.r.data(), s.g.data(), s.b.data(), d.r.data(), d.g.data(), d.b.data(),
                   s.a.data(), 255, w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                ASSERT_EQ(d.r(x, y), bruteMedian(s.r, w, h, x, y)) << x << "," << y;
                ASSERT_EQ(d.b(x, y), bruteMedian(s.b, w, h, x, y)) << x << "," << y;
            }
    }
}

TEST(Median, KeepsAFlatPlaneAndRemovesLoneSpecks) {
    PlaneSet s(10, 8);
    for (Plane* p : {&s.r, &s.g, &s.b})
        *p = flatPlane(10, 8, 90);
    // Each speck is a single outlier among nine samples, so the median gives 90 back everywhere.
    s.g(4, 4) = 255;
    s.g(7, 2) = 0;
    PlaneSet d(10, 8);
    FastMedian(s.r.data(), s.g.data(), s.b.data(), d.r.data(), d.g.data(), d.b.data(), s.a.data(),
               255, 10, 8);
    EXPECT_TRUE(pictureIs(d.r, 10, 8, 90));
    EXPECT_TRUE(pictureIs(d.g, 10, 8, 90));
}

}  // namespace
}  // namespace wex::filterlib::test
