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

}  // namespace wex
