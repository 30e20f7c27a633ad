#include "effects/perlin_curves.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace wex {
namespace {

// addOctaveRow against addOctave sample by sample, bit for bit.
testing::AssertionResult rowMatchesSamples(const std::vector<float>& sums,
                                           const std::vector<float>& v, int32_t type) {
    std::vector<float> row = sums;
    addOctaveRow(row.data(), v.data(), row.size(), type);
    for (size_t i = 0; i < row.size(); ++i) {
        const float want = addOctave(sums[i], v[i], type);
        if (std::bit_cast<uint32_t>(row[i]) != std::bit_cast<uint32_t>(want))
            return testing::AssertionFailure() << "type " << type << ", sum " << sums[i] << ", v "
                                               << v[i] << ": got " << row[i] << ", want " << want;
    }
    return testing::AssertionSuccess();
}

// Random samples over the whole range the effect gives (noise -1..1, the
// ends and zero among them; sums of up to eight octaves), in rows of lengths
// around the vector widths, for every type.
TEST(PerlinCurves, RowsGiveEachSampleItsCurveToTheBit) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f), sum(0.0f, 2048.0f);
    const size_t lengths[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 513, 100000};
    for (int32_t type : {-1, 0, 1, 2, 3, 4}) {
        for (size_t n : lengths) {
            std::vector<float> sums(n), v(n);
            for (size_t i = 0; i < n; ++i) {
                sums[i] = i % 5 == 0 ? sum(rng) / 64 : sum(rng);
                v[i] = i % 97 == 1 ? 1.0f : i % 97 == 2 ? -1.0f : i % 97 == 3 ? 0.0f : noise(rng);
            }
            ASSERT_TRUE(rowMatchesSamples(sums, v, type)) << "length " << n;
        }
    }
}

// With v = 0 the sine adds exactly 128 and the cosine 256; sums with their
// last bit set then land exactly midway between two floats, where the sum
// must round to even as the library's sine has it. Noise outside -1..1, which
// the effect never gives, and non-finite noise are taken as written too.
TEST(PerlinCurves, SumsOnAMidpointAndOddNoiseAsWritten) {
    std::vector<float> sums, v;
    for (float start : {128.0f, 200.0f, 255.0f, 1024.0f, 1500.0f}) {
        float s = start;
        for (int i = 0; i < 40; ++i) {
            sums.push_back(s);
            v.push_back(0.0f);
            s = std::nextafter(s, 4096.0f);
        }
    }
    const float odd[] = {1.0000001f,
                         -1.5f,
                         7.0f,
                         -300.0f,
                         1e9f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (float o : odd) {
        sums.push_back(300.5f);
        v.push_back(o);
    }
    for (int32_t type : {2, 3})
        EXPECT_TRUE(rowMatchesSamples(sums, v, type));
}

// octaveRowBytes against the sum taken sample by sample and rounded, byte for
// byte: every octave count up to one past the eight the estimate covers and
// every type, random noise over -1..1 (its ends and zero among it) in rows
// long enough that values land next to a midpoint between two bytes, where the
// estimate leaves the sample to the exact sum, and rows of lengths around the
// vector widths. Some rows carry noise outside -1..1, which is summed exactly.
TEST(PerlinCurves, RowBytesAreTheRoundedSumOfTheOctaves) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const float odd[] = {1.0000001f,
                         -1.5f,
                         7.0f,
                         -300.0f,
                         1e9f,
                         std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    const size_t lengths[] = {0, 1, 7, 8, 9, 31, 33, 513, 40000};
    for (int32_t type : {-1, 0, 1, 2, 3, 4})
        for (int32_t count = 0; count <= 9; ++count)
            for (size_t n : lengths)
                for (bool wild : {false, true}) {
                    std::vector<std::vector<float>> octaves(count, std::vector<float>(n));
                    std::vector<const float*> rows;
                    for (auto& octave : octaves) {
                        for (size_t i = 0; i < n; ++i)
                            octave[i] = i % 89 == 1          ? 1.0f
                                        : i % 89 == 2        ? -1.0f
                                        : i % 89 == 3        ? 0.0f
                                        : wild && i % 7 == 0 ? odd[i / 7 % 7]
                                                             : noise(rng);
                        rows.push_back(octave.data());
                    }
                    std::vector<uint8_t> got(n);
                    octaveRowBytes(rows.data(), count, type, n, got.data());
                    for (size_t i = 0; i < n; ++i) {
                        float sum = 0.0f;
                        for (int32_t k = 0; k < count; ++k)
                            sum = addOctave(sum, octaves[k][i], type);
                        const float value = sum / static_cast<float>(count);
                        const uint8_t want = !(value > 0.0f)   ? 0
                                             : value >= 255.0f ? 255
                                                               : uint8_t(std::nearbyint(value));
                        ASSERT_EQ(got[i], want)
                            << "type " << type << ", " << count << " octaves, sample " << i
                            << " of " << n << (wild ? " with wild noise" : "");
                    }
                }
}

}  // namespace
}  // namespace wex
