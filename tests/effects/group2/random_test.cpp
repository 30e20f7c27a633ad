#include "effects/random.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace wex {
namespace {

// What the editor's numbers are: std::mt19937's words, top 24 bits, scaled.
float plainNext(std::mt19937& engine) {
    return static_cast<float>(engine() >> 8) * (1.0f / 16777216.0f);
}

// Single numbers and blocks of every awkward length, one after another so
// that blocks start and end anywhere within the generator's state, match the
// plain generator number for number, and go on matching after a reseed.
TEST(UniformRandom, BlocksAndSingleNumbersFollowThePlainSequence) {
    const size_t lengths[] = {1, 0, 7, 623, 1, 624, 625, 3, 1248, 1249, 8, 9, 31, 5000, 2};
    for (uint32_t seed : {0x5EED1234u, 0u, 1u, 0xFFFFFFFFu}) {
        UniformRandom rnd(seed);
        std::mt19937 plain(seed);
        for (int round = 0; round < 2; ++round) {
            for (size_t n : lengths) {
                std::vector<float> block(n + 1, -1.0f);
                rnd.fill(block.data(), n);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(block[i], plainNext(plain)) << seed << " block " << n << " at " << i;
                EXPECT_EQ(block[n], -1.0f);  // nothing written past the block
                ASSERT_EQ(rnd.next(), plainNext(plain)) << seed << " after a block of " << n;
            }
            rnd.reseed(seed ^ 0x9E3779B9u);
            plain.seed(seed ^ 0x9E3779B9u);
        }
    }
}

}  // namespace
}  // namespace wex
