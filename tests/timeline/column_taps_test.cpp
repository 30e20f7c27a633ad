#include "timeline/column_taps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace wex {
namespace {

// A preview of `view` columns over a frame row of pixels 0..last, as the
// preview asks: 2 x view supersample columns, step last / (2 x view).
struct Case {
    int32_t last, view;
};

const Case kCases[] = {
    {256, 151},   // enlarged a little: every group's bytes within 16
    {37, 151},    // enlarged a lot, a short row: groups near its end cannot load 16 bytes
    {151, 151},   // the view's own width
    {900, 151},   // reduced about 3 times: pixels of a group 9 to 12 bytes apart
    {1450, 151},  // 4.8 times: some groups fit in 16 bytes, some do not
    {2000, 151},  // 6.6 times: no group fits
    {14, 3},      // a row shorter than one load
    {15, 40},     // a row of exactly 16 bytes
    {64, 1},      // two columns, no whole group
    {100, 7},     // fourteen columns: three groups and two left over
    {0, 20},      // no brush pixels: only the spare column
};

std::vector<uint8_t> randomRow(int32_t last, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> row(static_cast<size_t>(last) + 1);  // nothing readable beyond
    for (uint8_t& b : row)
        b = static_cast<uint8_t>(rng());
    return row;
}

TEST(ColumnTaps, BlendAcrossGivesTheBilinearBlendOfEveryColumnBitForBit) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "pixels 0.." << c.last << ", view " << c.view);
        const float step = static_cast<float>(static_cast<double>(c.last) / (2.0 * c.view));
        const ColumnTaps taps(2 * c.view, step, c.last);
        const std::vector<uint8_t> row = randomRow(c.last, static_cast<uint32_t>(c.last));
        std::vector<double> got(static_cast<size_t>(2 * c.view), -1.0);
        std::vector<double> plain(got.size(), -2.0);
        blendAcross(row.data(), taps, got.data());
        blendAcrossPlain(row.data(), taps, plain.data());
        for (int32_t j = 0; j < 2 * c.view; ++j) {
            // The blend as written: position j x step, its floor and fraction.
            const double xf = j * static_cast<double>(step);
            const int32_t x0 = static_cast<int32_t>(std::floor(xf));
            const double tx = xf - x0;
            const int32_t x1 = std::min(x0 + 1, c.last);
            const double expected =
                tx * row[static_cast<size_t>(x1)] + (1 - tx) * row[static_cast<size_t>(x0)];
            const size_t k = static_cast<size_t>(j);
            ASSERT_EQ(std::memcmp(&plain[k], &expected, sizeof(double)), 0) << "column " << j;
            ASSERT_EQ(std::memcmp(&got[k], &expected, sizeof(double)), 0) << "column " << j;
        }
    }
}

// Which groups gather by shuffles follows from how far apart their pixels
// are and where the row ends.
TEST(ColumnTaps, GroupsGatherByShufflesOnlyWithin16BytesOfTheRow) {
    const auto shuffled = [](const Case& c) {
        const float step = static_cast<float>(static_cast<double>(c.last) / (2.0 * c.view));
        const ColumnTaps taps(2 * c.view, step, c.last);
        int32_t n = 0;
        for (const ColumnTaps::Group& g : taps.groups) {
            if (g.first < 0) continue;
            ++n;
            EXPECT_LE(g.first + 16, c.last + 1);
        }
        return std::pair<int32_t, size_t>(n, taps.groups.size());
    };
    // Enlarged a little: every group, the last ones with their 16 bytes
    // ending at the row's end.
    EXPECT_EQ(shuffled({256, 151}), std::make_pair(75, size_t{75}));
    // Reduced 4.8 times: the pixels of a group are 15 or 16 bytes apart.
    const auto [someFit, ofGroups] = shuffled({1450, 151});
    EXPECT_GT(someFit, 0);
    EXPECT_LT(someFit, static_cast<int32_t>(ofGroups));
    EXPECT_EQ(shuffled({2000, 151}).first, 0);
    EXPECT_EQ(shuffled({14, 3}).first, 0);
    EXPECT_EQ(shuffled({15, 40}), std::make_pair(20, size_t{20}));  // the whole row is one load
}

}  // namespace
}  // namespace wex
