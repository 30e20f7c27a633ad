#include "timeline/column_taps.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define WEX_SHUFFLE_GATHER 1
#endif

namespace wex {
namespace {

constexpr int32_t kGroup = 4;
constexpr int32_t kWindow = 16;  // bytes one shuffle picks from
constexpr uint8_t kZero = 0x80;  // a shuffle index that yields 0

// Columns from..to - 1 one at a time.
void blendColumns(const uint8_t* row, const ColumnTaps& taps, double* out, int32_t from,
                  int32_t to) {
    const int32_t* lo = taps.lo.data();
    const int32_t* hi = taps.hi.data();
    const double* t = taps.t.data();
    for (int32_t k = from; k < to; ++k)
        out[k] = t[k] * row[hi[k]] + (1 - t[k]) * row[lo[k]];
}

#ifdef WEX_SHUFFLE_GATHER
// Each group's four lo and four hi bytes come from one 16-byte load by two
// shuffles that also widen them to 32 bits; the blend then runs on four
// doubles at once with the operations of blendColumns in the same order
// (this file is built without contraction into FMA), so every result is the
// same double.
__attribute__((target("avx2"))) void blendAcrossShuffled(const uint8_t* row, const ColumnTaps& taps,
                                                         double* out) {
    const double* t = taps.t.data();
    const __m256d one = _mm256_set1_pd(1.0);
    const int32_t groups = static_cast<int32_t>(taps.groups.size());
    for (int32_t g = 0; g < groups; ++g) {
        const ColumnTaps::Group& group = taps.groups[static_cast<size_t>(g)];
        const int32_t k = kGroup * g;
        if (group.first < 0) {
            blendColumns(row, taps, out, k, k + kGroup);
            continue;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + group.first));
        const __m128i lo = _mm_shuffle_epi8(
            bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(group.loShuffle.data())));
        const __m128i hi = _mm_shuffle_epi8(
            bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(group.hiShuffle.data())));
        const __m256d tk = _mm256_loadu_pd(t + k);
        const __m256d blend =
            _mm256_add_pd(_mm256_mul_pd(tk, _mm256_cvtepi32_pd(hi)),
                          _mm256_mul_pd(_mm256_sub_pd(one, tk), _mm256_cvtepi32_pd(lo)));
        _mm256_storeu_pd(out + k, blend);
    }
    blendColumns(row, taps, out, kGroup * groups, taps.size());
}

bool canShuffle() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

}  // namespace

Tap tapAt(int32_t i, float step, int32_t last) {
    const double f = static_cast<double>(i) * static_cast<double>(step);
    const double floored = std::floor(f);
    // Only a rounding error many times the frame's size could carry the
    // position past the last pixel; keep even that inside the row.
    const int32_t lo = std::min(static_cast<int32_t>(floored), last);
    const double t = f - floored;
    return {lo, std::min(lo + 1, last), t};
}

ColumnTaps::ColumnTaps(int32_t n, float step, int32_t last)
    : lo(static_cast<size_t>(n)), hi(lo.size()), t(lo.size()) {
    for (int32_t j = 0; j < n; ++j) {
        const Tap tap = tapAt(j, step, last);
        lo[static_cast<size_t>(j)] = tap.lo;
        hi[static_cast<size_t>(j)] = tap.hi;
        t[static_cast<size_t>(j)] = tap.t;
    }
    groups.resize(static_cast<size_t>(n / kGroup));
    for (size_t g = 0; g < groups.size(); ++g) {
        const size_t k = kGroup * g;
        // The 16 bytes start at the group's first pixel, or earlier where
        // that keeps them within the row, 0..last.
        const int32_t end = *std::max_element(&hi[k], &hi[k] + kGroup) + 1;
        const int32_t first =
            std::min(*std::min_element(&lo[k], &lo[k] + kGroup), last + 1 - kWindow);
        Group& group = groups[g];
        group.loShuffle.fill(kZero);
        group.hiShuffle.fill(kZero);
        if (first < 0 || end - first > kWindow) {
            group.first = -1;
            continue;
        }
        group.first = first;
        for (int32_t i = 0; i < kGroup; ++i) {
            group.loShuffle[static_cast<size_t>(4 * i)] = static_cast<uint8_t>(lo[k + i] - first);
            group.hiShuffle[static_cast<size_t>(4 * i)] = static_cast<uint8_t>(hi[k + i] - first);
        }
    }
}

void blendAcross(const uint8_t* row, const ColumnTaps& taps, double* out) {
#ifdef WEX_SHUFFLE_GATHER
    if (canShuffle()) {
        blendAcrossShuffled(row, taps, out);
        return;
    }
#endif
    blendAcrossPlain(row, taps, out);
}

void blendAcrossPlain(const uint8_t* row, const ColumnTaps& taps, double* out) {
    blendColumns(row, taps, out, 0, taps.size());
}

}  // namespace wex
