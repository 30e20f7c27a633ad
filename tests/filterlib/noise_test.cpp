// Gradient noise, the per-pixel random offsets, jitter and paper shading.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "filterlib/filterlib.h"
#include "fixtures.h"

namespace wex::filterlib::test {
namespace {

float noiseAt(float x, float y, float z) {
    const float v[3] = {x, y, z};
    return noise3(v);
}

TEST(Noise3, NeighbouringSamplesDifferByLittle) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> d(-1000.0f, 1000.0f);
    float largest = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float x = d(rng), y = d(rng), z = d(rng) / 100.0f;
        const float n = noiseAt(x, y, z);
        largest = std::max({largest, std::fabs(noiseAt(x + 1e-3f, y, z) - n),
                            std::fabs(noiseAt(x, y + 1e-3f, z) - n),
                            std::fabs(noiseAt(x, y, z + 1e-3f) - n)});
    }
    EXPECT_LT(largest, 0.01f);
}

// Bit for bit, so that even the sign of a zero must agree.
uint32_t bitsOf(float v) {
    return std::bit_cast<uint32_t>(v);
}

// A row of noise over xs on (y, z), written by row(out), against noise3 per
// sample, bit for bit, and nothing written past the row.
template <typename Row>
void expectNoise3(const std::vector<float>& xs, float y, float z, const char* what, Row&& row) {
    std::vector<float> out(xs.size() + 9, 77.0f);
    row(out.data());
    for (size_t i = 0; i < xs.size(); ++i)
        ASSERT_EQ(bitsOf(out[i]), bitsOf(noiseAt(xs[i], y, z)))
            << what << ": sample " << i << " of " << xs.size() << ", x " << xs[i] << " y " << y
            << " z " << z;
    for (size_t i = xs.size(); i < out.size(); ++i)
        ASSERT_EQ(out[i], 77.0f) << what << ": written past the row at " << i;
}

// noise3Row over xs on (y, z), from the coordinates and from their split.
void expectRowIsNoise3(const std::vector<float>& xs, float y, float z, const char* what) {
    expectNoise3(xs, y, z, what,
                 [&](float* out) { noise3Row(xs.data(), int32_t(xs.size()), y, z, out); });
    Noise3Columns columns;
    columns.set(xs.data(), int32_t(xs.size()));
    expectNoise3(xs, y, z, what, [&](float* out) { noise3Row(columns, y, z, out); });
}

// Coordinates latticeSplit holds or treats specially.
const float kAwkward[] = {
    NAN,           -NAN,           INFINITY,      -INFINITY,      0.0f,          -0.0f,
    1e-45f,        -1e-45f,        1e-38f,        0.99999994f,    -0.99999994f,  1.0f,
    -1.0f,         0.5f,           -0.5f,         8388607.5f,     -8388607.5f,   8388608.0f,
    16777217.0f,   -16777217.0f,   1073741824.0f, -1073741824.0f, 1073741952.0f, -1073741952.0f,
    2147483648.0f, -2147483648.0f, 2e30f,         -2e30f,         3.4e38f,       -3.4e38f};

TEST(Noise3, RowGivesExactlyTheSamplesOfNoise3) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> d(-3000.0f, 3000.0f);
    std::vector<float> xs(300);
    for (int r = 0; r < 400; ++r) {
        const float y = d(rng) / float(r % 7 + 1), z = d(rng) / 1000.0f;
        const float x0 = d(rng), step = r % 4 == 0 ? 0.003f : float(r % 4) * 0.37f;
        for (size_t i = 0; i < xs.size(); ++i)  // runs within one cell, across cells, or scattered
            xs[i] = r % 9 == 0 ? d(rng) : x0 + float(i) * step;
        if (r == 5) {
            xs[3] = NAN;
            xs[4] = INFINITY;
            xs[5] = -0.0f;
            xs[6] = 2e30f;
        }
        expectRowIsNoise3(xs, y, z, "mixed rows");
    }
    noise3Row(xs.data(), 0, 1.0f, 2.0f, nullptr);  // an empty row touches nothing
}

// One split of the x coordinates serves every row: rows far apart in y and z,
// with x rising, falling, jumping cells and holding the coordinates noise3
// treats specially, and row lengths around the vector width.
TEST(Noise3, ColumnsSplitOnceServeEveryRow) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> d(-500.0f, 500.0f);
    Noise3Columns columns;
    for (int32_t n : {1, 7, 8, 9, 16, 17, 63, 513}) {
        std::vector<float> xs(static_cast<size_t>(n));
        const float x0 = d(rng), step = n % 2 ? 0.07f : -0.31f;
        for (int32_t i = 0; i < n; ++i)
            xs[i] = i % 11 == 5 ? kAwkward[i % std::size(kAwkward)] : x0 + float(i) * step;
        columns.set(xs.data(), n);
        ASSERT_EQ(columns.size(), n);
        for (int row = 0; row < 20; ++row) {
            const float y = d(rng), z = row == 3 ? -0.0f : d(rng) / 50.0f;
            expectNoise3(xs, y, z, "split once",
                         [&](float* out) { noise3Row(columns, y, z, out); });
        }
    }
    columns.set(nullptr, 0);
    noise3Row(columns, 1.0f, 2.0f, nullptr);  // an empty row touches nothing
}

// Every length up to a few vectors, and rows longer than the row's working
// chunks, with the cell changing anywhere within a vector of samples.
TEST(Noise3, RowOfAnyLengthAndCellPattern) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (size_t n : {1,  2,  3,  5,  7,  8,   9,   15,  16,   17,   23,
                     31, 33, 63, 64, 65, 511, 512, 513, 1023, 1025, 1700}) {
        for (float step :
             {0.0f, 1e-3f, 0.07f, 0.125f, 0.3f, 0.9f, 1.0f, 1.3f, 7.5f, -0.07f, -0.45f, -1.7f}) {
            const float x0 = (unit(rng) - 0.5f) * 40.0f;
            std::vector<float> xs(n);
            for (size_t i = 0; i < n; ++i)
                xs[i] = x0 + float(i) * step;
            const float y = (unit(rng) - 0.5f) * 20.0f, z = (unit(rng) - 0.5f) * 4.0f;
            expectRowIsNoise3(xs, y, z, "steady steps");
        }
        // Back and forth between a few neighbouring cells, and jumps between far ones.
        std::vector<float> xs(n);
        for (size_t i = 0; i < n; ++i)
            xs[i] = -3.0f + unit(rng) * 6.0f;
        expectRowIsNoise3(xs, 0.25f, -1.5f, "neighbouring cells at random");
        for (size_t i = 0; i < n; ++i)
            xs[i] = (unit(rng) - 0.5f) * 2e6f;
        expectRowIsNoise3(xs, -7.75f, 3.0f, "far cells at random");
    }
}

// Whole-number and awkward coordinates: exact lattice points (zero
// fractions), negative zero, NaN, infinities and huge values held at +-2^30, in
// any lane of a vector and in y and z as well.
TEST(Noise3, RowHoldsCoordinatesAsNoise3Does) {
    std::mt19937 rng(34);
    std::vector<float> xs;
    for (int i = -40; i <= 40; ++i)
        xs.push_back(float(i) * 0.5f);
    for (float v : kAwkward)
        for (int copies = 0; copies < 3; ++copies)
            xs.push_back(v);
    for (float y : {0.0f, -0.0f, 1.5f, -2.0f, NAN, INFINITY, -3e9f})
        for (float z : {0.0f, -0.0f, -0.25f, 7.0f, -INFINITY, 2e30f}) {
            expectRowIsNoise3(xs, y, z, "awkward, in order");
            std::shuffle(xs.begin(), xs.end(), rng);
            expectRowIsNoise3(xs, y, z, "awkward, shuffled");
        }
    // Awkward values dropped into steady rows, so that they land in every lane.
    std::vector<float> row(101);
    for (size_t at = 0; at < 16; ++at)
        for (float v : kAwkward) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = -12.0f + float(i) * 0.23f;
            for (size_t i = at; i < row.size(); i += 17)
                row[i] = v;
            expectRowIsNoise3(row, 3.5f, -0.5f, "awkward within a row");
        }
}

// Across lattice cells as well: a fine walk over whole-number boundaries.
TEST(Noise3, IsContinuousAcrossCellBoundaries) {
    float previous = noiseAt(-3.0f, 0.37f, 2.5f);
    for (int i = 1; i <= 60000; ++i) {
        const float x = -3.0f + i * 1e-4f;
        const float n = noiseAt(x, 0.37f, 2.5f);
        ASSERT_LT(std::fabs(n - previous), 0.01f) << x;
        previous = n;
    }
}

TEST(Noise3, StaysWithinMinusOneToOneAndUsesTheRange) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> d(-500.0f, 500.0f);
    float lo = 0.0f, hi = 0.0f;
    double sum = 0.0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const float v = noiseAt(d(rng), d(rng), d(rng));
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    EXPECT_LT(lo, -0.6f);
    EXPECT_GT(hi, 0.6f);
    EXPECT_LT(std::fabs(sum / n), 0.02);
}

TEST(Noise3, IsDeterministic) {
    EXPECT_EQ(noiseAt(12.34f, -5.5f, 0.25f), noiseAt(12.34f, -5.5f, 0.25f));
}

// No repeat at any shift a picture could show: samples a lattice period apart
// (for the common 256-cell tables) or any whole number of cells apart are
// unrelated.
TEST(Noise3, DoesNotRepeat) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> d(0.0f, 300.0f);
    for (float shift : {1.0f, 16.0f, 256.0f, 4096.0f}) {
        double sab = 0, saa = 0, sbb = 0;
        for (int i = 0; i < 20000; ++i) {
            const float x = d(rng), y = d(rng), z = d(rng);
            const double a = noiseAt(x, y, z), b = noiseAt(x + shift, y, z);
            sab += a * b;
            saa += a * a;
            sbb += b * b;
        }
        EXPECT_LT(std::fabs(sab / std::sqrt(saa * sbb)), 0.1) << "shift " << shift;
    }
}

TEST(Noise3, NonFiniteCoordinatesGiveAFiniteValue) {
    for (float bad : {NAN, INFINITY, -INFINITY, 3e38f}) {
        const float v = noiseAt(bad, 1.5f, bad);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LE(std::fabs(v), 1.0f);
    }
}

struct NoisyPicture {
    PlaneSet p;
    explicit NoisyPicture(uint8_t grey, uint8_t alpha = 255) : p(40, 30) {
        p.r.fill(grey);
        p.g.fill(grey);
        p.b.fill(grey);
        p.a.fill(alpha);
    }
};

TEST(ValueNoise, AddsOneOffsetPerPixelToAllThreeChannels) {
    NoisyPicture n(128);
    seedNoise(1);
    ApplyValueNoise(n.p.r.data(), n.p.g.data(), n.p.b.data(), n.p.a.data(), 255, 40, 30, 100);
    std::set<int> offsets;
    double sum = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            ASSERT_EQ(n.p.r(x, y), n.p.g(x, y));
            ASSERT_EQ(n.p.g(x, y), n.p.b(x, y));
            const int offset = n.p.r(x, y) - 128;
            ASSERT_LE(std::abs(offset), 50);
            offsets.insert(offset);
            sum += offset;
        }
    EXPECT_GT(offsets.size(), 60u);
    EXPECT_LT(std::fabs(sum / 1200), 4.0);
}

TEST(ColorNoise, GivesEachChannelItsOwnOffset) {
    NoisyPicture n(128);
    ApplyColorNoise(n.p.r.data(), n.p.g.data(), n.p.b.data(), n.p.a.data(), 255, 40, 30, 255);
    int differing = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            differing += n.p.r(x, y) != n.p.g(x, y) || n.p.g(x, y) != n.p.b(x, y);
            ASSERT_LE(std::abs(n.p.b(x, y) - 128), 128);
        }
    EXPECT_GT(differing, 1100);
}

TEST(ValueNoise, RepeatsAfterReseedingAndChangesFromCallToCall) {
    auto noisy = [] {
        NoisyPicture n(100);
        ApplyValueNoise(n.p.r.data(), n.p.g.data(), n.p.b.data(), n.p.a.data(), 255, 40, 30, 80);
        return n.p;
    };
    seedNoise(42);
    const PlaneSet first = noisy();
    const PlaneSet second = noisy();
    seedNoise(42);
    EXPECT_TRUE(noisy() == first);
    EXPECT_FALSE(first == second);
}

TEST(ValueNoise, AmountZeroAndMaskedPixelsLeaveThePictureAsItIs) {
    NoisyPicture n(128, 0);
    ApplyValueNoise(n.p.r.data(), n.p.g.data(), n.p.b.data(), n.p.a.data(), 255, 40, 30, 0);
    EXPECT_TRUE(pictureIs(n.p.g, 40, 30, 128));
    // Fully transparent pixels are not written unless the mode says every pixel.
    ApplyValueNoise(n.p.r.data(), n.p.g.data(), n.p.b.data(), n.p.a.data(), 254, 40, 30, 255);
    EXPECT_TRUE(pictureIs(n.p.r, 40, 30, 128));
}

// Each pixel's colour names its own position, so the result shows where every
// pixel came from.
TEST(Jitter, TakesEveryPixelFromWithinTheAmount) {
    const int32_t w = 60, h = 50;
    PlaneSet s(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            s.r(x, y) = static_cast<uint8_t>(x);
            s.g(x, y) = static_cast<uint8_t>(y);
            s.a(x, y) = 255;
        }
    for (int32_t amount : {0, 1, 3, 200}) {
        PlaneSet d(w, h);
        FastJitter(d.r.data(), d.g.data(), d.b.data(), s.a.data(), w, h, s.r.data(), s.g.data(),
                   s.b.data(), amount, 255);
        int moved = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                ASSERT_LE(std::abs(d.r(x, y) - x), amount);
                ASSERT_LE(std::abs(d.g(x, y) - y), amount);
                moved += d.r(x, y) != x || d.g(x, y) != y;
            }
        if (amount == 0)
            EXPECT_EQ(moved, 0);
        else
            EXPECT_GT(moved, w * h / 3) << amount;
    }
}

TEST(Jitter, LeavesPixelsTheModeDoesNotSelect) {
    PlaneSet s(8, 8), d(8, 8);
    s.r.fill(200);
    d.r.fill(9);
    s.a.fill(100);
    FastJitter(d.r.data(), d.g.data(), d.b.data(), s.a.data(), 8, 8, s.r.data(), s.g.data(),
               s.b.data(), 2, 0);
    EXPECT_TRUE(pictureIs(d.r, 8, 8, 9));
    FastJitter(d.r.data(), d.g.data(), d.b.data(), s.a.data(), 8, 8, s.r.data(), s.g.data(),
               s.b.data(), 2, 200);
    EXPECT_TRUE(pictureIs(d.r, 8, 8, 200));
}

TEST(PaperTexture, ShadesByTheTiledBumpMap) {
    // A paper two pixels wide and one high: bumps +1 and -1.
    FloatPlane bump(2, 1);
    bump(0, 0) = 1.0f;
    bump(1, 0) = -1.0f;
    struct Case {
        int32_t amount;
        uint8_t ridge, valley;
    };
    for (const Case& c : {Case{255, 200, 0}, Case{0, 100, 100}, Case{51, 120, 80}}) {
        NoisyPicture n(100);
        ApplyPaperTexture(n.p.r.data(), n.p.g.data(), n.p.b.data(), n.p.a.data(), bump.data(), 255,
                          40, 30, 2, 1, c.amount);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                ASSERT_EQ(n.p.b(x, y), x % 2 ? c.valley : c.ridge) << c.amount;
    }
}

TEST(PaperTexture, AFlatOrMissingPaperChangesNothing) {
    FloatPlane flat(5, 5);
    NoisyPicture n(77);
    ApplyPaperTexture(n.p.r.data(), n.p.g.data(), n.p.b.data(), n.p.a.data(), flat.data(), 255, 40,
                      30, 5, 5, 255);
    EXPECT_TRUE(pictureIs(n.p.g, 40, 30, 77));
    ApplyPaperTexture(n.p.r.data(), n.p.g.data(), n.p.b.data(), n.p.a.data(), nullptr, 255, 40, 30,
                      0, 0, 255);
    EXPECT_TRUE(pictureIs(n.p.g, 40, 30, 77));
}

}  // namespace
}  // namespace wex::filterlib::test
