// The round pen's rim, fast path against exact path in the same run, on the
// discs "Snowfall" paints (1000 flakes of radius 0..40 on a 512 x 512 plane):
// each disc's column and row edges (the asins), and the rim blend of a plane
// (the pen's own exact blend, penBlend at each pixel's share, against the fast
// one with its check). Run pinned to one core, interleaved, and compare the
// medians' ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "filterlib/pen_rim.h"
#include "filterlib/pixel_math.h"

namespace {

using namespace wex::filterlib;

constexpr int32_t kSide = 512, kFlakes = 1000;

struct Flake {
    double x, y, r;
};

std::vector<Flake> flakes() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Flake> all;
    for (int i = 0; i < kFlakes; ++i) {
        const auto x = static_cast<float>(unit(rng) * kSide);
        const auto y = static_cast<float>(unit(rng) * kSide);
        const auto r = static_cast<float>(40.0 * (1.0 - unit(rng)));
        all.push_back({x, y, r});
    }
    return all;
}

// The edges of the pixels a disc's box spans, as offsets from its centre.
std::vector<double> edgesAround(double c, double r) {
    std::vector<double> edges;
    for (auto i = static_cast<int32_t>(std::ceil(c - r - 0.5));
         i <= static_cast<int32_t>(std::floor(c + r + 0.5)) + 1; ++i)
        edges.push_back((i - c) - 0.5);
    return edges;
}

void edges(benchmark::State& state, bool fast) {
    if (fast && !detail::fastRim()) {
        state.SkipWithError("no AVX2 and FMA here");
        return;
    }
    std::vector<std::vector<double>> columns, rows;
    const std::vector<Flake> all = flakes();
    for (const Flake& f : all) {
        columns.push_back(edgesAround(f.x, f.r));
        rows.push_back(edgesAround(f.y, f.r));
    }
    detail::RimEdges e;
    for (auto _ : state)
        for (size_t i = 0; i < all.size(); ++i) {
            e.set(columns[i], rows[i], all[i].r, fast);
            benchmark::DoNotOptimize(e.arc.data());
        }
}

// A rim of about 8 r pixels per flake, at scattered offsets, with coverages
// spread over 0..1.
struct Rim {
    std::vector<ptrdiff_t> at;
    std::vector<double> cover;
    std::vector<size_t> from;
};

Rim rimOfFlakes() {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Rim rim;
    for (const Flake& f : flakes()) {
        rim.from.push_back(rim.at.size());
        const auto n = static_cast<size_t>(8.0 * f.r) + 1;
        for (size_t i = 0; i < n; ++i) {
            const double angle = 6.283185307179586 * static_cast<double>(i) / n;
            const auto px =
                static_cast<int32_t>(std::clamp(f.x + f.r * std::cos(angle), 0.0, kSide - 1.0));
            const auto py =
                static_cast<int32_t>(std::clamp(f.y + f.r * std::sin(angle), 0.0, kSide - 1.0));
            rim.at.push_back(ptrdiff_t{kSide + 1} * py + px);
            rim.cover.push_back(unit(rng));
        }
        for (size_t i = 0; i < detail::kRimSlack; ++i) {
            rim.at.push_back(rim.at.back());
            rim.cover.push_back(rim.cover.back());
        }
    }
    rim.from.push_back(rim.at.size());
    return rim;
}

void blend(benchmark::State& state, bool fast) {
    if (fast && !detail::fastRim()) {
        state.SkipWithError("no AVX2 and FMA here");
        return;
    }
    const Rim rim = rimOfFlakes();
    std::vector<uint8_t> plane(static_cast<size_t>(kSide + 1) * (kSide + 1), 90);
    // Only where a blend falls back does the disc count; these coverages are
    // made up, so any disc will do for the time it takes.
    const detail::RimDisc disc{256.0, 256.0, 40.0, kSide + 1};
    double value = 0.0;
    for (auto _ : state) {
        // Towards white and back, so that the bytes keep changing.
        value = 255.0 - value;
        for (size_t f = 0; f + 1 < rim.from.size(); ++f) {
            const size_t first = rim.from[f];
            const size_t n = rim.from[f + 1] - first - detail::kRimSlack;
            if (fast) {
                detail::blendRim(plane.data(), rim.at.data() + first, rim.cover.data() + first, n,
                                 value, 0.2, 0x1p-32 * 1600.0, disc);
                continue;
            }
            for (size_t i = first; i < first + n; ++i)
                plane[rim.at[i]] = detail::penBlend(plane[rim.at[i]], value, rim.cover[i] * 0.2);
        }
    }
    benchmark::DoNotOptimize(plane.data());
}

BENCHMARK_CAPTURE(edges, exact, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(edges, fast, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(blend, exact, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(blend, fast, true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
