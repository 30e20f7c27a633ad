// The compiler's vector types for the row kernels that keep a block of pixels
// in registers across many steps (the taps of a blur, the samples of a motion
// blur): a loop over a block's pixels inside a loop over steps would store and
// reload the block at every step. Each instruction set's copy of a row kernel
// maps these onto its own registers (two SSE registers or one AVX2 register a
// vector). Internal to the library.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// The helpers below and the kernels that use them pass vectors by value; they
// are always inlined, so no call between copies built for different
// instruction sets passes one, and GCC's note that such a call would pass
// them differently does not apply. It stays off in the files that include
// this one, where the inlined uses are.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace wex::filterlib::detail {

typedef float Floats __attribute__((vector_size(32)));
typedef int32_t Ints __attribute__((vector_size(32)));
typedef uint16_t Shorts __attribute__((vector_size(32)));
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

constexpr int32_t kFloatLanes = 8;
constexpr int32_t kShortLanes = 16;

// Unaligned loads and stores; always inlined, so that each copy of a row
// kernel keeps its own instruction set.
[[gnu::always_inline]] inline Floats loadFloats(const float* p) {
    Floats v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void storeFloats(float* p, Floats v) {
    std::memcpy(p, &v, sizeof v);
}

// Sixteen bytes as sixteen 16-bit integers.
[[gnu::always_inline]] inline Shorts loadBytesAsShorts(const uint8_t* p) {
    Bytes16 b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, Shorts);
}

[[gnu::always_inline]] inline void storeShorts(uint16_t* p, Shorts v) {
    std::memcpy(p, &v, sizeof v);
}

// n elements of a vector's storage whose first element is on a cache line, so
// that rows of whole vectors in it load without crossing lines (the vector
// types' own alignment is lost inside a std::vector).
template <typename T>
T* cacheAligned(std::vector<T>& storage, size_t n) {
    constexpr size_t kLine = 64;
    storage.assign(n + kLine / sizeof(T), T{});
    const auto address = reinterpret_cast<uintptr_t>(storage.data());
    return storage.data() + ((kLine - address % kLine) % kLine) / sizeof(T);
}

}  // namespace wex::filterlib::detail
