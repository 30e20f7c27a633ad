// Row kernels: loops over a row of pixels written to be vectorised.
#pragma once

// A row kernel gets a second copy built for AVX2, chosen once at load time;
// the plain copy runs everywhere else. Both do the same float operations in
// the same order as long as the file is built without contraction into FMA
// (-ffp-contract=off), so they give the same bytes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define WEX_ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define WEX_ROW_KERNEL
#endif
