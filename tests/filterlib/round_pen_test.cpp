// The round pen against the plain per-pixel loop, byte for byte, where its
// faster paths part from it: whole pixels along a line in 16-bit or 32-bit
// lanes or through the table, in runs around the 8, 16 and 32-byte blocks;
// rim pixels with their exact share; runs' ends found four rows at a time;
// centres on quarter pixels; discs clipped by every edge and corner of the
// plane.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/integer_convolve.h"
#include "filterlib/reference/reference.h"
#include "fixtures.h"

namespace wex::filterlib::test {
namespace {

struct Blend {
    float value, opacity;
};

// A line in 8 fraction bits that the pen works out as the high half of a
// product (snow: 255 at 0.2) and one it cannot (200 at 0.001), one that needs
// 16 (0 at 0.3), none (200 at 0.5, whose halves round to even), full
// strength, and odd values and opacities.
const Blend kBlends[] = {{255.0f, 0.2f}, {200.0f, 0.001f}, {0.0f, 0.3f},   {200.0f, 0.5f},
                         {255.0f, 1.0f}, {17.0f, 0.77f},   {128.5f, 0.05f}};

// Radii whose whole runs fall around the blocks (diameters 14..18, 30..34
// and 64), tiny discs and large ones.
const float kRadii[] = {0.3f,  1.0f,   7.0f,  7.5f,  8.0f,  8.25f, 8.5f,  9.0f,
                        15.0f, 15.75f, 16.0f, 16.5f, 17.0f, 31.9f, 32.5f, 40.0f};

// Each test runs at every vector level the processor has: the plainer paths
// are what processors without AVX2 (or FMA) take.
class RoundPen : public ::testing::TestWithParam<detail::VectorLevel> {
  protected:
    void SetUp() override { detail::limitVectorLevel(GetParam()); }
    void TearDown() override { detail::limitVectorLevel(std::nullopt); }
};

TEST_P(RoundPen, MatchesThePlainLoop) {
    constexpr int32_t W = 61, H = 47;
    std::mt19937 rng(31);
    // Centres inside, on quarter pixels, and beyond each edge and corner.
    const float xs[] = {30.0f, 30.25f, 30.5f, 30.75f, 0.0f, -3.25f, 60.75f, 64.5f};
    const float ys[] = {23.0f, 23.25f, 23.5f, 23.75f, 0.0f, -2.5f, 46.25f, 50.75f};
    for (const Blend& blend : kBlends)
        for (float r : kRadii)
            for (size_t i = 0; i < std::size(xs); ++i)
                for (size_t j = 0; j < std::size(ys); j += i < 4 ? 1 : 3) {
                    const Plane start = randomPlane(W, H, rng);
                    Plane got = start, want = start;
                    AAcpen(got.data(), xs[i], ys[j], r, blend.value, blend.opacity, W + 1, H + 1);
                    reference::AAcpen(want.data(), xs[i], ys[j], r, blend.value, blend.opacity,
                                      W + 1, H + 1);
                    ASSERT_TRUE(got == want)
                        << "disc at " << xs[i] << ", " << ys[j] << " radius " << r << ", value "
                        << blend.value << " at " << blend.opacity;
                }
}

// Radii of Pythagorean triples about whole and half pixels: the disc's edge
// then meets pixel corners exactly, where a pixel's nearest or farthest point
// lies on the circle, and estimates of where a row's runs end from its
// chords fall on a pixel's edge.
TEST_P(RoundPen, DiscsThroughPixelCornersMatchThePlainLoop) {
    constexpr int32_t W = 71, H = 67;
    std::mt19937 rng(11);
    for (float r : {5.0f, 10.0f, 13.0f, 17.0f, 25.0f, 29.0f})
        for (float dx : {0.0f, 0.5f})
            for (float dy : {0.0f, 0.5f}) {
                const Plane start = randomPlane(W, H, rng);
                Plane got = start, want = start;
                AAcpen(got.data(), 35.0f + dx, 33.0f + dy, r, 255.0f, 0.2f, W + 1, H + 1);
                reference::AAcpen(want.data(), 35.0f + dx, 33.0f + dy, r, 255.0f, 0.2f, W + 1,
                                  H + 1);
                ASSERT_TRUE(got == want) << "radius " << r << " about " << dx << ", " << dy;
            }
}

// A plane whose bytes are mostly 0 or 255, where the blends clamp, with some
// in between.
Plane mostlyBlackAndWhite(int32_t w, int32_t h, std::mt19937& rng) {
    Plane p = randomPlane(w, h, rng);
    for (size_t i = 0; i < p.size(); ++i)
        if (p.data()[i] % 4 != 0) p.data()[i] = p.data()[i] % 2 == 0 ? 0 : 255;
    return p;
}

// Discs that overlap one another, painted into three planes at once, give
// the bytes of one call per plane in turn, and of the plain loop.
TEST_P(RoundPen, PlanesTogetherMatchOnePlaneAtATime) {
    constexpr int32_t W = 83, H = 59;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const Blend& blend : kBlends) {
        Plane together[3], inTurn[3], plain[3];
        for (int c = 0; c < 3; ++c) {
            together[c] = c == 1 ? mostlyBlackAndWhite(W, H, rng) : randomPlane(W, H, rng);
            inTurn[c] = plain[c] = together[c];
        }
        uint8_t* const planes[3] = {together[0].data(), together[1].data(), together[2].data()};
        for (int i = 0; i < 60; ++i) {
            const float r = 0.3f + 40.0f * unit(rng) * unit(rng);
            const float x = -10.0f + (W + 20.0f) * unit(rng);
            const float y = i % 4 == 0 ? std::round(4.0f * H * unit(rng)) / 4.0f
                                       : -10.0f + (H + 20.0f) * unit(rng);
            AAcpenPlanes(planes, x, y, r, blend.value, blend.opacity, W + 1, H + 1);
            for (int c = 0; c < 3; ++c) {
                AAcpen(inTurn[c].data(), x, y, r, blend.value, blend.opacity, W + 1, H + 1);
                reference::AAcpen(plain[c].data(), x, y, r, blend.value, blend.opacity, W + 1,
                                  H + 1);
            }
        }
        for (int c = 0; c < 3; ++c) {
            EXPECT_TRUE(together[c] == inTurn[c]) << "plane " << c << ", value " << blend.value;
            EXPECT_TRUE(together[c] == plain[c]) << "plane " << c << ", value " << blend.value;
        }
    }
}

// Planes that share bytes (one plane twice, or two a byte apart) take the
// blends one after another, as separate calls do.
TEST_P(RoundPen, PlanesThatShareBytesArePaintedInTurn) {
    constexpr int32_t PW = 41, PH = 31;
    constexpr ptrdiff_t kBytes = PW * PH;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> start(2 * kBytes);
    for (uint8_t& b : start)
        b = static_cast<uint8_t>(byte(rng));
    for (ptrdiff_t apart : {ptrdiff_t{0}, ptrdiff_t{1}, kBytes - 1, kBytes}) {
        std::vector<uint8_t> together = start, inTurn = start;
        uint8_t* const planes[2] = {together.data(), together.data() + apart};
        AAcpenPlanes(planes, 20.3f, 14.6f, 12.5f, 255.0f, 0.2f, PW, PH);
        AAcpen(inTurn.data(), 20.3f, 14.6f, 12.5f, 255.0f, 0.2f, PW, PH);
        AAcpen(inTurn.data() + apart, 20.3f, 14.6f, 12.5f, 255.0f, 0.2f, PW, PH);
        EXPECT_TRUE(together == inTurn) << "planes " << apart << " bytes apart";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryVectorLevel, RoundPen,
                         ::testing::ValuesIn(detail::supportedVectorLevels()),
                         [](const ::testing::TestParamInfo<detail::VectorLevel>& info) {
                             switch (info.param) {
                                 case detail::VectorLevel::plain:
                                     return "plain";
                                 case detail::VectorLevel::avx2:
                                     return "avx2";
                                 default:
                                     return "avx512";
                             }
                         });

}  // namespace
}  // namespace wex::filterlib::test
