// Row kernels: loops over a row of pixels written to be vectorised.
#pragma once

#include <cstddef>

// A row kernel gets a second copy built for AVX2, chosen once at load time;
// the plain copy runs everywhere else. Both do the same float operations in
// the same order as long as the file is built without contraction into FMA
// (-ffp-contract=off), so they give the same bytes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define WEX_ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define WEX_ROW_KERNEL
#endif

namespace wex {

// Lane i of the result is v[index[i]], the index taken modulo the number of
// lanes: GCC's shuffle by a run-time index vector. Clang (the fuzzing builds)
// has no such shuffle, so there the lanes are picked one at a time, which
// gives the same lanes.
template <typename Vector, typename Index>
[[gnu::always_inline]] inline Vector permuteLanes(Vector v, Index index) {
#if defined(__clang__)
    constexpr size_t kLanes = sizeof(Vector) / sizeof(v[0]);
    static_assert((kLanes & (kLanes - 1)) == 0, "lane counts are powers of two");
    Vector out;
    for (size_t i = 0; i < kLanes; ++i)
        out[i] = v[static_cast<size_t>(index[i]) & (kLanes - 1)];
    return out;
#else
    return __builtin_shuffle(v, index);
#endif
}

// Lane i of the result is lane index[i] of a followed by b, the index taken
// modulo twice the number of lanes: GCC's two-vector shuffle, picked lane by
// lane under clang as permuteLanes is.
template <typename Vector, typename Index>
[[gnu::always_inline]] inline Vector shuffleLanes(Vector a, Vector b, Index index) {
#if defined(__clang__)
    constexpr size_t kLanes = sizeof(Vector) / sizeof(a[0]);
    static_assert((kLanes & (kLanes - 1)) == 0, "lane counts are powers of two");
    Vector out;
    for (size_t i = 0; i < kLanes; ++i) {
        const size_t k = static_cast<size_t>(index[i]) & (2 * kLanes - 1);
        out[i] = k < kLanes ? a[k] : b[k - kLanes];
    }
    return out;
#else
    return __builtin_shuffle(a, b, index);
#endif
}

}  // namespace wex
