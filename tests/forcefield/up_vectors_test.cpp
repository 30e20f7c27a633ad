#include "forcefield/up_vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "effects/rotate_vector.h"
#include "filterlib/filterlib.h"

namespace wex::forcefield {
namespace {

// Angles whose turned vectors differ from RotateVector's in any bit (the
// sign of a zero included), up to a few of them in the failure message.
std::string differences(const std::vector<float>& angles) {
    const auto n = static_cast<int32_t>(angles.size());
    std::vector<float> x(angles.size()), y(angles.size());
    turnUp(angles.data(), n, x.data(), y.data());
    std::string found;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        float ex = 0.0f, ey = 1.0f;
        RotateVector(angles[i], ex, ey);
        if (std::bit_cast<uint32_t>(x[i]) == std::bit_cast<uint32_t>(ex) &&
            std::bit_cast<uint32_t>(y[i]) == std::bit_cast<uint32_t>(ey))
            continue;
        if (++count <= 5)
            found += testing::PrintToString(angles[i]) + " gives (" + testing::PrintToString(x[i]) +
                     ", " + testing::PrintToString(y[i]) + ") ";
    }
    return count == 0 ? "" : std::to_string(count) + " differ: " + found;
}

// The hues of all 2^24 byte colours are every angle the hue field turns by.
// Among them are the few whose sine or cosine lies too near a midpoint
// between two floats for the fast way, which RotateVector then settles.
TEST(UpVectors, EveryHueOfAByteColourTurnsAsRotateVectorTurnsIt) {
    std::vector<uint8_t> r(256 * 256), g(256 * 256), b(256 * 256);
    for (int32_t i = 0; i < 256 * 256; ++i) {
        g[i] = static_cast<uint8_t>(i >> 8);
        b[i] = static_cast<uint8_t>(i);
    }
    std::vector<float> hue(r.size()), value(r.size());
    for (int32_t red = 0; red < 256; ++red) {
        std::fill(r.begin(), r.end(), static_cast<uint8_t>(red));
        filterlib::RGB_To_HSV_Row(r.data(), g.data(), b.data(), static_cast<int32_t>(r.size()),
                                  hue.data(), value.data());
        ASSERT_EQ(differences(hue), "") << "red " << red;
    }
}

// Angles the hues never give: outside 0..360, the ends of the fast way, the
// quarter turns, zeros of both signs, and no numbers at all.
TEST(UpVectors, AnyOtherAngleTurnsAsRotateVectorTurnsIt) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<float> angles = {0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::denorm_min(),
                                 1e-30f,
                                 -1e-30f,
                                 90.0f,
                                 90.0155f,
                                 180.0f,
                                 180.031f,
                                 270.0f,
                                 270.046f,
                                 359.99997f,
                                 360.0f,
                                 360.0621f,
                                 401.1f,
                                 401.2f,
                                 -1.0f,
                                 -90.0f,
                                 720.0f,
                                 1e9f,
                                 -1e9f,
                                 std::numeric_limits<float>::max(),
                                 inf,
                                 -inf,
                                 std::nanf("")};
    // The largest angle of the fast way and its neighbours.
    for (float a = 401.14f; a < 401.16f; a = std::nextafter(a, inf))
        angles.push_back(a);
    std::mt19937 random(20);
    std::uniform_real_distribution<float> wide(-1000.0f, 1000.0f);
    for (int i = 0; i < 200000; ++i)
        angles.push_back(wide(random));
    for (int i = 0; i < 20000; ++i)
        angles.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
    EXPECT_EQ(differences(angles), "");
}

// Runs of every length around the chunks the work is done in.
TEST(UpVectors, RunsOfAnyLengthTurnEveryAngle) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> hue(0.0f, 360.0f);
    for (int32_t n : {0, 1, 3, 7, 8, 9, 1023, 1024, 1025, 2049}) {
        std::vector<float> angles(static_cast<size_t>(n));
        for (float& a : angles)
            a = hue(random);
        EXPECT_EQ(differences(angles), "") << n << " angles";
    }
}

}  // namespace
}  // namespace wex::forcefield
