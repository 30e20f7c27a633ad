#include "filterlib/integer_convolve.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace wex::filterlib::detail {

namespace {

// Largest weight magnitude and divisor exponent the integer form takes; with
// them every sum and offset below stays far inside 32 bits.
constexpr float kLargestWeight = 65536.0f;
constexpr int32_t kLargestShift = 8;
constexpr int64_t kExactFloatSum = int64_t{1} << 24;

bool wholeNumber(float v) {
    return std::isfinite(v) && std::fabs(v) <= kLargestWeight && v == std::trunc(v);
}

// Integer division by 2^shift rounded to the nearest, ties to even (an
// arithmetic shift floors); every step held in Acc, so that sums of 16 bits
// stay 16 bits wide in vector registers.
template <typename Acc>
inline Acc roundingShift(Acc s, int32_t shift, Acc half, Acc oddMask) {
    const Acc odd = static_cast<Acc>(static_cast<Acc>(s >> shift) & oddMask);
    return static_cast<Acc>(static_cast<Acc>(s + half + odd) >> shift);
}

template <typename Acc>
inline Acc weighted(Acc k, uint8_t v) {
    return static_cast<Acc>(k * static_cast<Acc>(v));
}

template <typename Acc, bool kByShift>
[[gnu::always_inline]] inline void rowOf(uint8_t* __restrict out, const uint8_t* __restrict up,
                                         const uint8_t* __restrict mid,
                                         const uint8_t* __restrict down, int32_t w,
                                         const IntegerKernel3& kernel) {
    const Acc k0 = static_cast<Acc>(kernel.k[0]), k1 = static_cast<Acc>(kernel.k[1]),
              k2 = static_cast<Acc>(kernel.k[2]), k3 = static_cast<Acc>(kernel.k[3]),
              k4 = static_cast<Acc>(kernel.k[4]), k5 = static_cast<Acc>(kernel.k[5]),
              k6 = static_cast<Acc>(kernel.k[6]), k7 = static_cast<Acc>(kernel.k[7]),
              k8 = static_cast<Acc>(kernel.k[8]);
    const int32_t shift = kernel.shift;
    const Acc offset = static_cast<Acc>(kernel.offset);
    // Half less one, plus one more for an odd quotient: ties go to even.
    const Acc half = static_cast<Acc>(shift > 0 ? (1 << (shift - 1)) - 1 : 0);
    const Acc oddMask = static_cast<Acc>(shift > 0 ? 1 : 0);
    const float div = kernel.div, bias = kernel.bias;
    for (int32_t x = 0; x < w; ++x) {
        Acc s = weighted(k0, up[x]);
        s = static_cast<Acc>(s + weighted(k1, up[x + 1]));
        s = static_cast<Acc>(s + weighted(k2, up[x + 2]));
        s = static_cast<Acc>(s + weighted(k3, mid[x]));
        s = static_cast<Acc>(s + weighted(k4, mid[x + 1]));
        s = static_cast<Acc>(s + weighted(k5, mid[x + 2]));
        s = static_cast<Acc>(s + weighted(k6, down[x]));
        s = static_cast<Acc>(s + weighted(k7, down[x + 1]));
        s = static_cast<Acc>(s + weighted(k8, down[x + 2]));
        if constexpr (kByShift) {
            const Acc q = roundingShift<Acc>(static_cast<Acc>(s + offset), shift, half, oddMask);
            const Acc zero = 0, full = 255;
            out[x] = static_cast<uint8_t>(q < zero ? zero : (q > full ? full : q));
        } else {
            out[x] = toByte(static_cast<float>(s) / div + bias);
        }
    }
}

// The compiler's vector types of n bytes and of n 16-bit sums.
template <int N>
struct Lanes {
    typedef uint8_t Bytes __attribute__((vector_size(N)));
    typedef int16_t Sums __attribute__((vector_size(2 * N)));
};

// The common case, 16-bit sums and a rounding shift, n pixels a step in the
// compiler's vector types, which each instruction set's copy maps onto its own
// registers; the row's last pixels go through the scalar loop.
template <int N>
[[gnu::always_inline]] inline void shiftRowBy16Bits(uint8_t* __restrict out,
                                                    const uint8_t* __restrict up,
                                                    const uint8_t* __restrict mid,
                                                    const uint8_t* __restrict down, int32_t w,
                                                    const IntegerKernel3& k) {
    using Bytes = typename Lanes<N>::Bytes;
    using Sums = typename Lanes<N>::Sums;
    const int32_t shift = k.shift;
    // Every lane holds the same number (filled lane by lane: a scalar added to
    // a vector must fit its lanes where the compiler can see it).
    Sums kv[9], offset, half, oddMask, zero, full;
    for (int lane = 0; lane < N; ++lane) {
        for (int i = 0; i < 9; ++i)
            kv[i][lane] = static_cast<int16_t>(k.k[i]);
        offset[lane] = static_cast<int16_t>(k.offset);
        half[lane] = static_cast<int16_t>(shift > 0 ? (1 << (shift - 1)) - 1 : 0);
        oddMask[lane] = static_cast<int16_t>(shift > 0 ? 1 : 0);
        zero[lane] = 0;
        full[lane] = 255;
    }
    const uint8_t* rows[3] = {up, mid, down};
    int32_t x = 0;
    for (; x + N <= w; x += N) {
        Sums s = offset;
        for (int i = 0; i < 9; ++i) {
            Bytes b;
            std::memcpy(&b, rows[i / 3] + x + i % 3, N);
            s += kv[i] * __builtin_convertvector(b, Sums);
        }
        s = (s + half + ((s >> shift) & oddMask)) >> shift;
        s = s < zero ? zero : s;
        s = s > full ? full : s;
        const Bytes b = __builtin_convertvector(s, Bytes);
        std::memcpy(out + x, &b, N);
    }
    rowOf<int16_t, true>(out + x, up + x, mid + x, down + x, w - x, k);
}

template <int N>
[[gnu::always_inline]] inline void rowFor(uint8_t* out, const uint8_t* up, const uint8_t* mid,
                                          const uint8_t* down, int32_t w, const IntegerKernel3& k) {
    if (k.bySixteenBits) {
        if (k.byShift)
            shiftRowBy16Bits<N>(out, up, mid, down, w, k);
        else
            rowOf<int16_t, false>(out, up, mid, down, w, k);
    } else {
        if (k.byShift)
            rowOf<int32_t, true>(out, up, mid, down, w, k);
        else
            rowOf<int32_t, false>(out, up, mid, down, w, k);
    }
}

void rowPlain(uint8_t* out, const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t w,
              const IntegerKernel3& k) {
    rowFor<16>(out, up, mid, down, w, k);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define WEX_HAS_VECTOR_LEVELS 1

// Whether every weight fits a signed byte, as the pairwise row takes them.
bool byteWeights(const IntegerKernel3& k) {
    for (int32_t weight : k.k)
        if (weight < INT8_MIN || weight > INT8_MAX) return false;
    return true;
}

// The 16-bit rounding shift of shiftRowBy16Bits on one register.
__attribute__((target("avx2"))) inline __m256i roundingShift16(__m256i s, __m128i shift,
                                                               __m256i half, __m256i oddMask) {
    const __m256i odd = _mm256_and_si256(_mm256_sra_epi16(s, shift), oddMask);
    return _mm256_sra_epi16(_mm256_add_epi16(_mm256_add_epi16(s, half), odd), shift);
}

// shiftRowBy16Bits two taps at a time: vpmaddubsw multiplies 32 unsigned bytes
// by signed byte weights and adds neighbouring products, so the pixels of two
// taps, interleaved, give both taps of 16 pixels in one instruction where the
// plain form takes two widenings and two 16-bit multiplications, which this
// processor family runs at one a cycle. A pair's sum never passes the
// kernel's largest sum, which fits in 16 bits, so the instruction's
// saturation never acts and the bytes are the same. Interleaving works within
// each 128-bit half and so does the final pack, which also limits to 0..255:
// the pixels come out in order.
__attribute__((target("avx2"))) void shiftRowByPairs(uint8_t* __restrict out,
                                                     const uint8_t* __restrict up,
                                                     const uint8_t* __restrict mid,
                                                     const uint8_t* __restrict down, int32_t w,
                                                     const IntegerKernel3& k) {
    const uint8_t* tap[9] = {up, up + 1, up + 2, mid, mid + 1, mid + 2, down, down + 1, down + 2};
    __m256i pairWeights[5];
    for (int p = 0; p < 5; ++p) {
        const auto low = static_cast<uint8_t>(k.k[2 * p]);
        const auto high = static_cast<uint8_t>(p < 4 ? k.k[2 * p + 1] : 0);
        pairWeights[p] = _mm256_set1_epi16(static_cast<int16_t>(low | (high << 8)));
    }
    const __m128i shift = _mm_cvtsi32_si128(k.shift);
    const __m256i offset = _mm256_set1_epi16(static_cast<int16_t>(k.offset));
    const __m256i half =
        _mm256_set1_epi16(static_cast<int16_t>(k.shift > 0 ? (1 << (k.shift - 1)) - 1 : 0));
    const __m256i oddMask = _mm256_set1_epi16(k.shift > 0 ? 1 : 0);
    int32_t x = 0;
    for (; x + 32 <= w; x += 32) {
        __m256i low = offset, high = offset;
        for (int p = 0; p < 5; ++p) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tap[2 * p] + x));
            const __m256i b =
                p < 4 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tap[2 * p + 1] + x))
                      : _mm256_setzero_si256();
            low = _mm256_add_epi16(
                low, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), pairWeights[p]));
            high = _mm256_add_epi16(
                high, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), pairWeights[p]));
        }
        const __m256i bytes = _mm256_packus_epi16(roundingShift16(low, shift, half, oddMask),
                                                  roundingShift16(high, shift, half, oddMask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), bytes);
    }
    rowOf<int16_t, true>(out + x, up + x, mid + x, down + x, w - x, k);
}

__attribute__((target("avx2"))) void rowAvx2(uint8_t* out, const uint8_t* up, const uint8_t* mid,
                                             const uint8_t* down, int32_t w,
                                             const IntegerKernel3& k) {
    if (k.bySixteenBits && k.byShift && byteWeights(k))
        shiftRowByPairs(out, up, mid, down, w, k);
    else
        rowFor<32>(out, up, mid, down, w, k);
}

// Whole 512-bit registers: the compiler's default for AVX-512 is half of them.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,prefer-vector-width=512"))) void
rowAvx512(uint8_t* out, const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t w,
          const IntegerKernel3& k) {
    rowFor<64>(out, up, mid, down, w, k);
}
#endif

std::vector<VectorLevel> detectLevels() {
    std::vector<VectorLevel> levels{VectorLevel::plain};
#ifdef WEX_HAS_VECTOR_LEVELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) levels.push_back(VectorLevel::avx2);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq"))
        levels.push_back(VectorLevel::avx512);
#endif
    return levels;
}

using RowFn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int32_t,
                       const IntegerKernel3&);

RowFn rowAt(VectorLevel level) {
    switch (level) {
#ifdef WEX_HAS_VECTOR_LEVELS
        case VectorLevel::avx512:
            return rowAvx512;
        case VectorLevel::avx2:
            return rowAvx2;
#endif
        default:
            return rowPlain;
    }
}

// Set together by limitVectorLevel; no row runs until the first choice.
std::atomic<RowFn> chosenRow{nullptr};
std::atomic<VectorLevel> chosenLevel{VectorLevel::plain};

// The best level the processor runs that is not above limit.
VectorLevel bestLevel(std::optional<VectorLevel> limit) {
    VectorLevel best = VectorLevel::plain;
    for (VectorLevel level : supportedVectorLevels())
        if (!limit || level <= *limit) best = level;
    return best;
}

RowFn chooseRowOnce() {
    RowFn row = chosenRow.load(std::memory_order_acquire);
    if (!row) {
        limitVectorLevel(std::nullopt);
        row = chosenRow.load(std::memory_order_acquire);
    }
    return row;
}

}  // namespace

std::optional<IntegerKernel3> integerKernel(const Kernel3& k) {
    IntegerKernel3 ik{};
    int64_t largestSum = 0;
    for (int i = 0; i < 9; ++i) {
        if (!wholeNumber(k.k[i])) return std::nullopt;
        ik.k[i] = static_cast<int32_t>(k.k[i]);
        largestSum += std::abs(int64_t{ik.k[i]}) * 255;
    }
    if (largestSum >= kExactFloatSum) return std::nullopt;
    int exponent = 0;
    const float mantissa = std::frexp(k.div, &exponent);
    ik.byShift = k.div >= 1.0f && mantissa == 0.5f && exponent - 1 <= kLargestShift;
    ik.shift = ik.byShift ? exponent - 1 : 0;
    ik.div = k.div;
    ik.bias = k.bias;
    const int64_t bias = static_cast<int64_t>(k.bias);
    const int64_t offset = ik.byShift ? bias * (int64_t{1} << ik.shift) : 0;
    ik.offset = static_cast<int32_t>(offset);
    // Each partial sum, the offset and the rounding's half all within range.
    const int64_t largest = largestSum + std::abs(offset) + (int64_t{1} << ik.shift);
    if (largest > INT32_MAX) return std::nullopt;
    ik.bySixteenBits = largest <= INT16_MAX;
    return ik;
}

const std::vector<VectorLevel>& supportedVectorLevels() {
    static const std::vector<VectorLevel> levels = detectLevels();
    return levels;
}

void limitVectorLevel(std::optional<VectorLevel> level) {
    const VectorLevel chosen = bestLevel(level);
    chosenLevel.store(chosen, std::memory_order_relaxed);
    chosenRow.store(rowAt(chosen), std::memory_order_release);
}

VectorLevel activeVectorLevel() {
    chooseRowOnce();
    return chosenLevel.load(std::memory_order_relaxed);
}

void integerConvolveRow(uint8_t* out, const uint8_t* up, const uint8_t* mid, const uint8_t* down,
                        int32_t w, const IntegerKernel3& k) {
    chooseRowOnce()(out, up, mid, down, w, k);
}

}  // namespace wex::filterlib::detail
