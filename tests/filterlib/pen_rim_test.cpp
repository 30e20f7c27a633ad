// The round pen's rim: the fast path's asin against glibc's and against a
// more precise one, its coverage against discCoverage within the tolerance
// (and the exact path's to the bit), its blend against penBlend at the exact
// coverage where a byte hangs on the last bits, and the pen against the plain
// loop where the blend needs the exact coverage.
#include "filterlib/pen_rim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/reference/reference.h"
#include "fixtures.h"

namespace wex::filterlib::test {
namespace {

constexpr double kUnit = 0x1p-53;

// The largest |fastAsin(z) - asin(z)| over zs, in units of 2^-53, against
// glibc's asin and against the x87's long double one; and glibc's against the
// x87's.
struct AsinError {
    double glibc = 0.0, precise = 0.0, glibcFromPrecise = 0.0;
};

AsinError asinError(const std::vector<double>& zs) {
    std::vector<double> fast(zs.size());
    detail::fastAsin(zs.data(), fast.data(), zs.size());
    AsinError e;
    for (size_t i = 0; i < zs.size(); ++i) {
        e.glibc = std::max(e.glibc, std::fabs(fast[i] - std::asin(zs[i])) / kUnit);
        const long double precise = std::asin(static_cast<long double>(zs[i]));
        e.precise = std::max(e.precise, static_cast<double>(std::fabs(fast[i] - precise) / kUnit));
        e.glibcFromPrecise = std::max(
            e.glibcFromPrecise, static_cast<double>(std::fabs(std::asin(zs[i]) - precise) / kUnit));
    }
    return e;
}

// The proof beside the fast asin holds it within 8 u of asin (u = 2^-53); the
// coverage's tolerance rests on glibc's being within 8 u too, so that the two
// lie within 16 u. Tens of millions of
// arguments: a fine grid over 0..1, and the neighbourhoods of 0, of 1/2, where
// it changes method, and of 1, where the reduction's square root is steepest.
TEST(PenRim, FastAsinStaysWithinItsBound) {
    if (!detail::fastRim()) GTEST_SKIP() << "no AVX2 and FMA here";
    std::vector<std::vector<double>> sets(5);
    constexpr int kGrid = 1 << 24;
    for (int i = 0; i <= kGrid; ++i)
        sets[0].push_back(static_cast<double>(i) / kGrid);
    std::mt19937_64 rng(20);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 8'000'000; ++i)
        sets[1].push_back(unit(rng));
    for (int e = 1; e <= 1074; ++e)
        sets[2].push_back(std::ldexp(1.0, -e));
    for (const double centre : {0.5, 1.0}) {
        double below = centre, above = centre;
        for (int i = 0; i < 200'000; ++i) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 2.0);
            sets[3].push_back(below);
            if (above <= 1.0) sets[3].push_back(above);
        }
        sets[3].push_back(centre);
    }
    for (int i = 0; i < 2'000'000; ++i)
        sets[4].push_back(1.0 - std::ldexp(unit(rng), -20 - i % 30));
    sets[4].push_back(0.0);
    AsinError worst;
    for (const std::vector<double>& zs : sets) {
        const AsinError e = asinError(zs);
        worst.glibc = std::max(worst.glibc, e.glibc);
        worst.precise = std::max(worst.precise, e.precise);
        worst.glibcFromPrecise = std::max(worst.glibcFromPrecise, e.glibcFromPrecise);
    }
    EXPECT_LE(worst.precise, 8.0);
    EXPECT_LE(worst.glibcFromPrecise, 8.0);
    EXPECT_LE(worst.glibc, 16.0);
    RecordProperty("glibc_minus_precise_ulps_of_2^-53", std::to_string(worst.glibcFromPrecise));
    RecordProperty("fast_minus_glibc_ulps_of_2^-53", std::to_string(worst.glibc));
    RecordProperty("fast_minus_precise_ulps_of_2^-53", std::to_string(worst.precise));
}

// A disc's rim over a plane PW x PH as the pen finds it: per row of its box,
// the pixels it touches but does not cover whole, left and right of those it
// covers whole, with the offsets of its column and row edges from the centre.
struct Rim {
    std::vector<double> columns, rows;
    std::vector<ptrdiff_t> starts;
    std::vector<detail::Span> lefts, rights;
    size_t pixels = 0;
};

// The edges k of first..last as the pen works them out; false when two
// neighbours would work out the edge they share differently.
bool edgesOf(double c, int32_t first, int32_t last, std::vector<double>& edges) {
    edges = {(first - c) - 0.5};
    for (int32_t i = first; i <= last; ++i) {
        edges.push_back((i - c) + 0.5);
        if (i < last && edges.back() != ((i + 1) - c) - 0.5) return false;
    }
    return true;
}

bool rimOf(double x, double y, double r, int32_t PW, int32_t PH, Rim& rim) {
    const auto x0 = static_cast<int32_t>(std::max(0.0, std::ceil(x - r - 0.5)));
    const auto x1 = static_cast<int32_t>(std::min(PW - 1.0, std::floor(x + r + 0.5)));
    const auto y0 = static_cast<int32_t>(std::max(0.0, std::ceil(y - r - 0.5)));
    const auto y1 = static_cast<int32_t>(std::min(PH - 1.0, std::floor(y + r + 0.5)));
    if (x0 > x1 || y0 > y1) return false;
    if (!edgesOf(x, x0, x1, rim.columns) || !edgesOf(y, y0, y1, rim.rows)) return false;
    rim.starts.clear();
    rim.lefts.clear();
    rim.rights.clear();
    rim.pixels = 0;
    for (int32_t j = y0; j <= y1; ++j) {
        int32_t touchLo = x1 + 1, touchHi = x1, lo = x1 + 1, hi = x1;
        for (int32_t i = x0; i <= x1; ++i) {
            if (detail::discMisses(i - x, j - y, r)) continue;
            touchLo = std::min(touchLo, i);
            touchHi = i;
            if (!detail::discCovers(i - x, j - y, r)) continue;
            lo = std::min(lo, i);
            hi = i;
        }
        if (lo > hi)
            lo = hi = touchHi + 1;
        else
            ++hi;
        rim.starts.push_back(ptrdiff_t{PW} * j + x0);
        rim.lefts.push_back({touchLo - x0, std::min(lo, touchHi + 1) - x0});
        rim.rights.push_back({hi - x0, touchHi + 1 - x0});
        rim.pixels += static_cast<size_t>(std::max(0, rim.lefts.back().size())) +
                      static_cast<size_t>(std::max(0, rim.rights.back().size()));
    }
    return true;
}

// Each rim pixel's coverage by either path against discCoverage: the exact
// path's to the bit, the fast path's within the tolerance; over quarter-pixel
// and random centres, radii from 0.3 to 40 (and beyond), clipped by the plane.
TEST(PenRim, CoverageLiesWithinTheTolerance) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    constexpr int32_t PW = 90, PH = 70;
    double worstRatio = 0.0;
    size_t checked = 0;
    for (int n = 0; n < 600; ++n) {
        const float r = n % 50 == 0 ? 40.0f + 200.0f * unit(rng)
                                    : 0.3f + 39.7f * unit(rng) * unit(rng) * (n % 3 ? 1.0f : 0.2f);
        const float x = n % 4 == 0 ? std::floor(-5.0f + 100.0f * unit(rng)) + 0.25f * (n % 5)
                                   : -10.0f + 110.0f * unit(rng);
        const float y = -10.0f + 90.0f * unit(rng);
        Rim rim;
        if (!rimOf(x, y, r, PW, PH, rim)) continue;
        for (const bool fast : {false, true}) {
            if (fast && !detail::fastRim()) continue;
            detail::RimEdges edges;
            edges.set(rim.columns, rim.rows, r, fast);
            std::vector<ptrdiff_t> at(rim.pixels + detail::kRimSlack);
            std::vector<double> cover(at.size());
            const size_t count =
                detail::sharedRim(edges, r, rim.starts.data(), rim.lefts.data(), rim.rights.data(),
                                  rim.starts.size(), rim.columns.size(), at.data(), cover.data());
            ASSERT_EQ(count, rim.pixels);
            EXPECT_EQ(edges.tolerance > 0.0, fast);
            for (size_t i = 0; i < count; ++i) {
                const double exact =
                    detail::discCoverage(at[i] % PW - double{x}, at[i] / PW - double{y}, r);
                if (!fast) {
                    ASSERT_EQ(std::bit_cast<uint64_t>(cover[i]), std::bit_cast<uint64_t>(exact))
                        << x << " " << y << " " << r << " at " << at[i];
                    continue;
                }
                ASSERT_LE(std::fabs(cover[i] - exact), edges.tolerance)
                    << x << " " << y << " " << r << " at " << at[i];
                worstRatio = std::max(worstRatio, std::fabs(cover[i] - exact) / edges.tolerance);
                ++checked;
            }
        }
    }
    RecordProperty("worst_error_over_tolerance", std::to_string(worstRatio));
    RecordProperty("fast_pixels_checked", std::to_string(checked));
}

// Coverages off from the exact ones by up to the tolerance, at values and
// strengths that put the exact blend within a hair of a half-integer, on either
// side of it or on it: every byte as penBlend gives it at the exact coverage.
TEST(PenRim, BlendTakesTheExactCoverageWhereTheByteHangsOnIt) {
    if (!detail::fastRim()) GTEST_SKIP() << "no AVX2 and FMA here";
    const detail::RimDisc disc{30.25, 20.5, 17.3, 61};
    Rim rim;
    ASSERT_TRUE(rimOf(disc.x, disc.y, disc.r, disc.PW, 45, rim));
    std::vector<ptrdiff_t> pixels;
    for (size_t l = 0; l < rim.starts.size(); ++l)
        for (const detail::Span& s : {rim.lefts[l], rim.rights[l]})
            for (int32_t k = s.from; k < s.to; ++k)
                pixels.push_back(rim.starts[l] + k);
    const double tolerance = 0x1p-32 * disc.r * disc.r;
    std::mt19937 rng(8);
    Plane start = randomPlane(disc.PW - 1, 44, rng);
    size_t nearHalf = 0;
    for (const double strength : {1.0, 0.2, 0.7}) {
        for (const double offset : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
            for (const double nudge : {-1e-9, 0.0, 1e-9}) {
                std::vector<ptrdiff_t> at;
                std::vector<double> cover;
                std::vector<double> values;
                Plane got = start, want = start;
                // One value per pixel would not fit one call: each pixel gets
                // the value that puts its own exact blend on k + 0.5 + nudge,
                // and a call paints just that pixel (in a padded block).
                for (const ptrdiff_t pixel : pixels) {
                    const double exact = detail::exactCover(disc, pixel);
                    if (exact <= 0.0) continue;
                    const uint8_t p = start.data()[pixel];
                    const double target = std::floor(p + 40.0 * exact * strength) + 0.5 + nudge;
                    const double value = p + (target - p) / (exact * strength);
                    const double off = std::clamp(exact + offset * tolerance, 0.0, 1.0);
                    const std::vector<ptrdiff_t> block(detail::kRimSlack, pixel);
                    const std::vector<double> covers(detail::kRimSlack, off);
                    detail::blendRim(got.data(), block.data(), covers.data(), 1, value, strength,
                                     tolerance, disc);
                    want.data()[pixel] = detail::penBlend(p, value, exact * strength);
                    const double t = p + (value - p) * (exact * strength);
                    nearHalf += std::fabs(t - std::floor(t) - 0.5) < 1e-6 ? 1 : 0;
                }
                ASSERT_TRUE(got == want) << strength << " " << offset << " " << nudge;
            }
        }
    }
    EXPECT_GT(nearHalf, pixels.size());
}

// Painted discs against the plain per-pixel loop where the fast blend must
// fall back, pixel by pixel or for the whole disc: values far outside 0..255
// (whose bound reaches many half-integers), discs so large that the tolerance
// alone does, opacities other than the effects', planes mostly 0 or 255,
// quarter-pixel and random centres, discs clipped by every edge; and the
// non-finite arguments the pen refuses, as the plain loop does.
TEST(PenRim, DiscsMatchThePlainLoopWhereTheBlendFallsBack) {
    struct Blend {
        float value, opacity;
    };
    const Blend blends[] = {{255.0f, 0.2f},  {1e6f, 0.3f},     {-3e5f, 0.9f},   {255.0f, 1.0f},
                            {0.0f, 0.5f},    {127.5f, 0.125f}, {3e38f, 1e-30f}, {-1e9f, 1.0f},
                            {254.5f, 0.75f}, {0.5f, 0.001f}};
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    constexpr int32_t W = 97, H = 71;
    for (const Blend& b : blends) {
        for (int i = 0; i < 24; ++i) {
            const float radius = i % 8 == 0   ? 150.0f + 300.0f * unit(rng)
                                 : i % 8 == 1 ? 0.3f + unit(rng)
                                              : 0.3f + 45.0f * unit(rng);
            const float x = i % 2 ? std::floor(-30.0f + 157.0f * unit(rng)) + 0.25f * (i % 4)
                                  : -30.0f + 157.0f * unit(rng);
            const float y = -30.0f + 131.0f * unit(rng);
            const int lo = i % 3 == 0 ? 250 : 0, hi = i % 3 == 1 ? 5 : 255;
            Plane lib = randomPlane(W, H, rng, lo, hi);
            Plane plain = lib;
            // Twice in a row, as the effects paint R, G and B: the second from
            // the kept shape, whose coverages the first may have made exact.
            for (int twice = 0; twice < 2; ++twice) {
                AAcpen(lib.data(), x, y, radius, b.value, b.opacity, W + 1, H + 1);
                reference::AAcpen(plain.data(), x, y, radius, b.value, b.opacity, W + 1, H + 1);
            }
            ASSERT_TRUE(lib == plain)
                << b.value << " at " << b.opacity << ": " << x << " " << y << " " << radius;
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Plane start = randomPlane(W, H, rng);
    for (const std::array<float, 5> args : {std::array<float, 5>{nan, 20.0f, 5.0f, 255.0f, 0.2f},
                                            {20.0f, inf, 5.0f, 255.0f, 0.2f},
                                            {20.0f, 20.0f, inf, 255.0f, 0.2f},
                                            {20.0f, 20.0f, nan, 255.0f, 0.2f},
                                            {20.0f, 20.0f, 5.0f, nan, 0.2f},
                                            {20.0f, 20.0f, 5.0f, -inf, 0.2f},
                                            {20.0f, 20.0f, 5.0f, 255.0f, nan}}) {
        Plane lib = start;
        AAcpen(lib.data(), args[0], args[1], args[2], args[3], args[4], W + 1, H + 1);
        EXPECT_TRUE(lib == start) << args[0] << " " << args[1] << " " << args[2] << " " << args[3]
                                  << " " << args[4];
    }
}

}  // namespace
}  // namespace wex::filterlib::test
