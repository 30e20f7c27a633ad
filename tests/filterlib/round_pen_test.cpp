// The round pen against the plain per-pixel loop, byte for byte, where its
// faster paths part from it: whole pixels along a line in 16-bit or 32-bit
// lanes or through the table, in runs around the 16-byte blocks; rim pixels
// with their exact share; centres on quarter pixels; discs clipped by every
// edge and corner of the plane.
#include <gtest/gtest.h>

#include <random>

#include "filterlib/filterlib.h"
#include "filterlib/reference/reference.h"
#include "fixtures.h"

namespace wex::filterlib::test {
namespace {

struct Blend {
    float value, opacity;
};

// A line in 8 fraction bits (snow: 255 at 0.2), one that needs 16 (0 at
// 0.3), none (200 at 0.5, whose halves round to even), full strength, and
// odd values and opacities.
const Blend kBlends[] = {{255.0f, 0.2f}, {0.0f, 0.3f},   {200.0f, 0.5f},
                         {255.0f, 1.0f}, {17.0f, 0.77f}, {128.5f, 0.05f}};

// Radii whose whole runs fall around the 16-byte blocks (diameters 14..18
// and 30..34), tiny discs and large ones.
const float kRadii[] = {0.3f,  1.0f,   7.0f,  7.5f,  8.0f,  8.25f, 8.5f, 9.0f,
                        15.0f, 15.75f, 16.0f, 16.5f, 17.0f, 31.9f, 40.0f};

TEST(RoundPen, MatchesThePlainLoop) {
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

}  // namespace
}  // namespace wex::filterlib::test
