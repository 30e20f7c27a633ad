// 3 x 3 median. Each column of three is sorted once per output row; the median
// of the nine is then the median of (largest column minimum, median of column
// medians, smallest column maximum), all in byte min/max that vectorise.
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/pixel_math.h"
#include "filterlib/rows.h"

namespace wex::filterlib {

namespace {

// Works in two passes: the first sorts each of the w + 2 columns of three (the rows are one byte
// wider on each side) into lo, me and hi, and the second takes each output from three neighbouring
// columns, so lo, me and hi each need room for w + 2 bytes.
WEX_ROW_KERNEL
void medianRow(uint8_t* __restrict out, const uint8_t* __restrict up, const uint8_t* __restrict mid,
               const uint8_t* __restrict down, uint8_t* __restrict lo, uint8_t* __restrict me,
               uint8_t* __restrict hi, int32_t w) {
    using detail::greater, detail::lesser;
    for (int32_t i = 0; i < w + 2; ++i) {
        const uint8_t a = up[i], b = mid[i], c = down[i];
        const uint8_t l = lesser(a, b), h = greater(a, b);
        lo[i] = lesser(l, c);
        hi[i] = greater(h, c);
        // The median of three, as in a = 5, b = 9, c = 7: l = 5, h = 9, lesser(9, 7) = 7,
        // greater(5, 7) = 7.
        me[i] = greater(l, lesser(h, c));
    }
    for (int32_t x = 0; x < w; ++x) {
        const uint8_t maxLo = greater(greater(lo[x], lo[x + 1]), lo[x + 2]);
        const uint8_t minHi = lesser(lesser(hi[x], hi[x + 1]), hi[x + 2]);
        const uint8_t medMe = detail::median3(me[x], me[x + 1], me[x + 2]);
        out[x] = detail::median3(maxLo, medMe, minHi);
    }
}

void medianBand(uint8_t* d, const uint8_t* s, const uint8_t* alpha, uint8_t m, int32_t w, int32_t h,
                int64_t first, int64_t end) {
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    const size_t padded = static_cast<size_t>(w) + 2;
    // One buffer, split into three padded thirds, serves every row of the band, since medianRow
    // rewrites all of it for each row.
    std::vector<uint8_t> sorted(3 * padded);
    uint8_t* lo = sorted.data();
    uint8_t* me = lo + padded;
    uint8_t* hi = me + padded;
    detail::MaskedRow masked(m, w);
    detail::forEachWindow<uint8_t>(
        s, w, h, first, end,
        [&](int64_t y, const uint8_t* up, const uint8_t* mid, const uint8_t* down) {
            uint8_t* out = detail::rowAt(d, stride, y);
            // The median goes to masked.target(out); finish then takes out and the alpha row of y.
            medianRow(masked.target(out), up, mid, down, lo, me, hi, w);
            masked.finish(out, detail::rowAt(alpha, stride, y));
        });
}

}  // namespace

void FastMedian(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR, uint8_t* dG,
                uint8_t* dB, const uint8_t* sA, uint8_t m, int32_t W, int32_t H) {
    // An empty picture leaves every plane untouched.
    if (W <= 0 || H <= 0) return;
    // Each band of rows filters R, G and B in turn with the same alpha plane and mask.
    detail::parallelRows(H, 3 * 8 * int64_t{W}, [&](int64_t first, int64_t end) {
        medianBand(dR, sR, sA, m, W, H, first, end);
        medianBand(dG, sG, sA, m, W, H, first, end);
        medianBand(dB, sB, sA, m, W, H, first, end);
    });
}

}  // namespace wex::filterlib
