// The two passes of the separable blur. Both weigh the taps at -i and +i
// together, in the order the library promises for every pixel, and both run
// the same kernel: a block of 64 pixels carried through all the taps in
// registers, the taps' pixels a fixed distance apart in a buffer of floats,
// so that a tap costs two loads and its three float operations instead of
// also reloading and storing its running sums. Along x the buffer is the row
// widened by its clamped edges; along y it is a ring of the source rows that a
// strip of 64 columns needs, which stays in the first-level cache.
#include <algorithm>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/lanes.h"
#include "filterlib/pixel_math.h"
#include "filterlib/rows.h"

namespace wex::filterlib {

namespace {

using detail::Floats;
using detail::kFloatLanes;

// The weights divided by their sum over -c..c. Taps beyond `reach` (the farthest
// a clamped neighbour can be from every pixel of the axis) all read the edge
// pixels, so they are gathered into one tail weight.
struct Taps {
    std::vector<float> w;  // w[0..count-1]: centre, then offsets 1..count-1
    float tail = 0.0f;     // weight of s(first) + s(last)
    bool copy = false;     // degenerate weights: the pass copies

    int32_t reach() const { return static_cast<int32_t>(w.size()) - 1; }
};

Taps normalisedTaps(const float* weights, int32_t c, int32_t length) {
    Taps taps;
    const double total = detail::mirroredWeightSum(weights, c);
    if (total == 0.0) {
        taps.copy = true;
        return taps;
    }
    const int32_t reach = std::min(c, length - 1);
    taps.w.resize(static_cast<size_t>(reach) + 1);
    for (int32_t i = 0; i <= reach; ++i)
        taps.w[i] = detail::normalisedWeight(weights, i, total);
    for (int32_t i = reach + 1; i <= c; ++i)
        taps.tail += detail::normalisedWeight(weights, i, total);
    return taps;
}

// Eight vectors of eight floats: as many running sums as the registers hold
// beside the two loads of a tap.
constexpr int32_t kBlockVectors = 8;
constexpr int32_t kBlock = kBlockVectors * kFloatLanes;

// The sums of kBlock pixels from centre on, the taps at i being `stride`
// floats apart from one another: w0 * s(0), then wi * (s(-i) + s(+i)).
[[gnu::always_inline]] inline void sumTaps(float* __restrict acc, const float* __restrict centre,
                                           ptrdiff_t stride, const float* __restrict taps,
                                           int32_t reach) {
    Floats a[kBlockVectors];
#pragma GCC unroll 8
    for (int k = 0; k < kBlockVectors; ++k)
        a[k] = taps[0] * detail::loadFloats(centre + k * kFloatLanes);
    for (int32_t i = 1; i <= reach; ++i) {
        const float wi = taps[i];
        const float* lo = centre - i * stride;
        const float* hi = centre + i * stride;
#pragma GCC unroll 8
        for (int k = 0; k < kBlockVectors; ++k)
            a[k] += wi * (detail::loadFloats(lo + k * kFloatLanes) +
                          detail::loadFloats(hi + k * kFloatLanes));
    }
#pragma GCC unroll 8
    for (int k = 0; k < kBlockVectors; ++k)
        detail::storeFloats(acc + k * kFloatLanes, a[k]);
}

// The bytes of n sums, after the tail, the last term of every sum: tail * (first + last).
[[gnu::always_inline]] inline void finishSums(uint8_t* __restrict out, float* __restrict acc,
                                              const float* __restrict first,
                                              const float* __restrict last, float tail, int32_t n) {
    if (tail != 0.0f)
        for (int32_t x = 0; x < n; ++x)
            acc[x] += tail * (first[x] + last[x]);
    for (int32_t x = 0; x < n; ++x)
        out[x] = detail::toByte(acc[x]);
}

// One row along x from a row widened by `reach` clamped pixels on each side and
// with room for a whole last block after them; acc has room for whole blocks.
WEX_ROW_KERNEL
void blurRowAlongX(uint8_t* __restrict out, const float* __restrict padded, float* __restrict acc,
                   int32_t w, const float* __restrict taps, int32_t reach, float tail) {
    const float* centre = padded + reach;
    for (int32_t x = 0; x < w; x += kBlock)
        sumTaps(acc + x, centre + x, 1, taps, reach);
    if (tail != 0.0f) {
        const float edges = centre[0] + centre[w - 1];
        for (int32_t x = 0; x < w; ++x)
            acc[x] += tail * edges;
    }
    finishSums(out, acc, nullptr, nullptr, 0.0f, w);
}

// One row of a strip along y: centre is the row's place in the ring, the taps'
// rows kBlock floats apart; first and last are the strip of the picture's first
// and last row, for the tail. The ring's newest row comes in first, as floats
// at its two places, `span` floats apart.
WEX_ROW_KERNEL
void blurStripRowAlongY(uint8_t* __restrict out, const float* centre, float* incoming,
                        ptrdiff_t span, const uint8_t* __restrict bytes,
                        const float* __restrict first, const float* __restrict last,
                        const float* __restrict taps, int32_t reach, float tail, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        incoming[x] = incoming[x + span] = static_cast<float>(bytes[x]);
    float acc[kBlock];
    sumTaps(acc, centre, kBlock, taps, reach);
    finishSums(out, acc, first, last, tail, n);
}

void copyPicture(uint8_t* d, const uint8_t* s, int32_t w, int64_t first, int64_t end) {
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    for (int64_t y = first; y < end; ++y)
        std::copy_n(detail::rowAt(s, stride, y), w, detail::rowAt(d, stride, y));
}

size_t wholeBlocks(int32_t n) {
    return (static_cast<size_t>(n) + kBlock - 1) / kBlock * kBlock;
}

void blurBandAlongX(uint8_t* d, const uint8_t* s, int32_t w, const Taps& taps, int64_t first,
                    int64_t end) {
    if (taps.copy) return copyPicture(d, s, w, first, end);
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    const int32_t reach = taps.reach();
    // The room after the widened row is summed into lanes that are not kept.
    std::vector<float> padded(2 * static_cast<size_t>(reach) + wholeBlocks(w));
    std::vector<float> acc(wholeBlocks(w));
    for (int64_t y = first; y < end; ++y) {
        detail::padRow(padded.data(), detail::rowAt(s, stride, y), w, reach);
        blurRowAlongX(detail::rowAt(d, stride, y), padded.data(), acc.data(), w, taps.w.data(),
                      reach, taps.tail);
    }
}

// The rows around one strip of columns, as floats. Each row of the picture
// (clamped) is kept at two places a whole ring apart, so that rows y - reach to
// y + reach always lie one after the other, kBlock floats apart.
class StripRing {
  public:
    StripRing(int32_t reach, int64_t top)
        : reach_(reach),
          size_(2 * reach + 1),
          top_(top),
          rows_(detail::cacheAligned(storage_, 2 * static_cast<size_t>(size_) * kBlock)) {}

    // Loads row r; rows are loaded in order from `top` on.
    void load(const uint8_t* s, ptrdiff_t stride, int32_t h, int32_t x0, int32_t n, int64_t r) {
        float* at = slot(r);
        detail::padRow(at, detail::rowAt(s, stride, detail::clampIndex(r, h)) + x0, n, 0);
        std::copy_n(at, kBlock, at + span());
    }

    // The first of row r's two places, the other `span` floats after it.
    float* slot(int64_t r) { return rows_ + place(r) * kBlock; }
    ptrdiff_t span() const { return static_cast<ptrdiff_t>(size_) * kBlock; }

    // Row y, with rows y - reach to y + reach loaded.
    const float* around(int64_t y) const { return rows_ + (place(y - reach_) + reach_) * kBlock; }

  private:
    ptrdiff_t place(int64_t r) const { return static_cast<ptrdiff_t>((r - top_) % size_); }

    int32_t reach_, size_;
    int64_t top_;  // the first row loaded, whose place is 0
    std::vector<float> storage_;
    float* rows_;
};

void blurBandAlongY(uint8_t* d, const uint8_t* s, int32_t w, int32_t h, const Taps& taps,
                    int64_t first, int64_t end) {
    if (taps.copy) return copyPicture(d, s, w, first, end);
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    const int32_t reach = taps.reach();
    StripRing ring(reach, first - reach);
    std::vector<float> edges(2 * static_cast<size_t>(kBlock));
    for (int32_t x0 = 0; x0 < w; x0 += kBlock) {
        const int32_t n = std::min(kBlock, w - x0);
        if (taps.tail != 0.0f) {
            detail::padRow(edges.data(), s + x0, n, 0);
            detail::padRow(edges.data() + kBlock, detail::rowAt(s, stride, h - 1) + x0, n, 0);
        }
        for (int64_t r = first - reach; r < first + reach; ++r)
            ring.load(s, stride, h, x0, n, r);
        for (int64_t y = first; y < end; ++y)
            blurStripRowAlongY(
                detail::rowAt(d, stride, y) + x0, ring.around(y), ring.slot(y + reach), ring.span(),
                detail::rowAt(s, stride, detail::clampIndex(y + reach, h)) + x0, edges.data(),
                edges.data() + kBlock, taps.w.data(), reach, taps.tail, n);
    }
}

int64_t passWork(int32_t w, const Taps& taps) {
    return 3 * int64_t{w} * (2 + taps.w.size());
}

}  // namespace
void xFastGaussPass1(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                     const uint8_t* sB, int32_t W, int32_t H, const float* weights, int32_t c) {
    if (W <= 0 || H <= 0) return;
    const Taps taps = normalisedTaps(weights, c, W);
    detail::parallelRows(H, passWork(W, taps), [&](int64_t first, int64_t end) {
        blurBandAlongX(dR, sR, W, taps, first, end);
        blurBandAlongX(dG, sG, W, taps, first, end);
        blurBandAlongX(dB, sB, W, taps, first, end);
    });
}

void xFastGaussPass2(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                     const uint8_t* sB, int32_t W, int32_t H, const float* weights, int32_t c) {
    if (W <= 0 || H <= 0) return;
    const Taps taps = normalisedTaps(weights, c, H);
    detail::parallelRows(H, passWork(W, taps), [&](int64_t first, int64_t end) {
        blurBandAlongY(dR, sR, W, H, taps, first, end);
        blurBandAlongY(dG, sG, W, H, taps, first, end);
        blurBandAlongY(dB, sB, W, H, taps, first, end);
    });
}

}  // namespace wex::filterlib
