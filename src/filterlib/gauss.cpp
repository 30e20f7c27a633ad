// The two passes of the separable blur. Both accumulate a float row tap by tap,
// pairing the taps at -i and +i, which keeps the inner loops contiguous.
#include <algorithm>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/pixel_math.h"
#include "filterlib/rows.h"

namespace wex::filterlib {

namespace {

// The weights divided by their sum over -c..c. Taps beyond `reach` (the farthest
// a clamped neighbour can be from every pixel of the axis) all read the edge
// pixels, so they are gathered into one tail weight.
struct Taps {
    std::vector<float> w;  // w[0..count-1]: centre, then offsets 1..count-1
    float tail = 0.0f;     // weight of s(first) + s(last)
    bool copy = false;     // degenerate weights: the pass copies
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

WEX_ROW_KERNEL
void blurRowAlongX(uint8_t* __restrict out, const float* __restrict padded, float* __restrict acc,
                   int32_t w, const float* __restrict taps, int32_t reach, float tail) {
    const float* centre = padded + reach;
    const float w0 = taps[0];
    for (int32_t x = 0; x < w; ++x)
        acc[x] = w0 * centre[x];
    for (int32_t i = 1; i <= reach; ++i) {
        const float wi = taps[i];
        const float* lo = centre - i;
        const float* hi = centre + i;
        for (int32_t x = 0; x < w; ++x)
            acc[x] += wi * (lo[x] + hi[x]);
    }
    if (tail != 0.0f) {
        const float edges = centre[0] + centre[w - 1];
        for (int32_t x = 0; x < w; ++x)
            acc[x] += tail * edges;
    }
    for (int32_t x = 0; x < w; ++x)
        out[x] = detail::toByte(acc[x]);
}

WEX_ROW_KERNEL
void startColumnSums(float* __restrict acc, const uint8_t* __restrict centre, int32_t w, float w0) {
    for (int32_t x = 0; x < w; ++x)
        acc[x] = w0 * static_cast<float>(centre[x]);
}

WEX_ROW_KERNEL
void addColumnPair(float* __restrict acc, const uint8_t* __restrict lo,
                   const uint8_t* __restrict hi, int32_t w, float wi) {
    for (int32_t x = 0; x < w; ++x)
        acc[x] += wi * static_cast<float>(static_cast<int32_t>(lo[x]) + hi[x]);
}

WEX_ROW_KERNEL
void finishColumnSums(uint8_t* __restrict out, const float* __restrict acc, int32_t w) {
    for (int32_t x = 0; x < w; ++x)
        out[x] = detail::toByte(acc[x]);
}

void copyPicture(uint8_t* d, const uint8_t* s, int32_t w, int64_t first, int64_t end) {
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    for (int64_t y = first; y < end; ++y)
        std::copy_n(detail::rowAt(s, stride, y), w, detail::rowAt(d, stride, y));
}

void blurBandAlongX(uint8_t* d, const uint8_t* s, int32_t w, const Taps& taps, int64_t first,
                    int64_t end) {
    if (taps.copy) return copyPicture(d, s, w, first, end);
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    const int32_t reach = static_cast<int32_t>(taps.w.size()) - 1;
    std::vector<float> padded(static_cast<size_t>(w) + 2 * static_cast<size_t>(reach));
    std::vector<float> acc(static_cast<size_t>(w));
    for (int64_t y = first; y < end; ++y) {
        detail::padRow(padded.data(), detail::rowAt(s, stride, y), w, reach);
        blurRowAlongX(detail::rowAt(d, stride, y), padded.data(), acc.data(), w, taps.w.data(),
                      reach, taps.tail);
    }
}

void blurBandAlongY(uint8_t* d, const uint8_t* s, int32_t w, int32_t h, const Taps& taps,
                    int64_t first, int64_t end) {
    if (taps.copy) return copyPicture(d, s, w, first, end);
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    const int32_t reach = static_cast<int32_t>(taps.w.size()) - 1;
    std::vector<float> acc(static_cast<size_t>(w));
    for (int64_t y = first; y < end; ++y) {
        startColumnSums(acc.data(), detail::rowAt(s, stride, y), w, taps.w[0]);
        for (int32_t i = 1; i <= reach; ++i)
            addColumnPair(acc.data(), detail::rowAt(s, stride, detail::clampIndex(y - i, h)),
                          detail::rowAt(s, stride, detail::clampIndex(y + i, h)), w, taps.w[i]);
        if (taps.tail != 0.0f)
            addColumnPair(acc.data(), s, detail::rowAt(s, stride, h - 1), w, taps.tail);
        finishColumnSums(detail::rowAt(d, stride, y), acc.data(), w);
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
