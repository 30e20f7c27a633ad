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

}  // namespace
}  // namespace wex
