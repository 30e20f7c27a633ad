// Looping and threading of the filter library, kept apart from its pixel math.
// Internal to the library and to the computations that run their rows on its
// pool (the force field).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "filterlib/pixel_math.h"
#include "pixels/row_kernel.h"

namespace wex::filterlib::detail {

// Runs body(first, end) over bands of rows 0..rows-1 covering each row once, on up
// to threadCount() threads of a pool that outlives the call; workPerRow (about
// the pixel operations of one row) decides whether more threads are worth
// waking. Rows must be independent.
void parallelRows(int64_t rows, int64_t workPerRow,
                  const std::function<void(int64_t first, int64_t end)>& body);

// Seed of the next noisy call, from the library's noise sequence.
uint32_t nextCallSeed();

template <typename T>
T* rowAt(T* plane, ptrdiff_t stride, int64_t y) {
    return plane + stride * y;
}

// dst[0..pad-1] = row[0], dst[pad..pad+w-1] = row[0..w-1], then pad copies of
// row[w-1]: a row widened so that neighbours up to pad pixels away clamp.
void padRow(float* dst, const uint8_t* row, int32_t w, int32_t pad);
void padRow(float* dst, const float* row, int32_t w, int32_t pad);
void padRow(uint8_t* dst, const uint8_t* row, int32_t w, int32_t pad);

// Calls rowFn(y, up, mid, down) for rows first..end-1 of a plane with rows of
// w + 1 elements, up, mid and down being the rows around y widened by one
// clamped pixel on each side (as Buf elements). Each source row is widened once.
template <typename Buf, typename In, typename RowFn>
void forEachWindow(const In* s, int32_t w, int32_t h, int64_t first, int64_t end, RowFn&& rowFn) {
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    const size_t padded = static_cast<size_t>(w) + 2;
    std::vector<Buf> buffer(3 * padded);
    Buf* rows[3] = {buffer.data(), buffer.data() + padded, buffer.data() + 2 * padded};
    auto load = [&](Buf* dst, int64_t y) { padRow(dst, rowAt(s, stride, clampIndex(y, h)), w, 1); };
    load(rows[0], first - 1);
    load(rows[1], first);
    load(rows[2], first + 1);
    for (int64_t y = first; y < end; ++y) {
        if (y > first) {
            std::rotate(rows, rows + 1, rows + 3);
            load(rows[2], y + 1);
        }
        rowFn(y, rows[0], rows[1], rows[2]);
    }
}

// The mode byte's rule for one row: out[x] = alpha[x] >= needed ? computed[x] : out[x].
void storeMasked(uint8_t* out, const uint8_t* computed, const uint8_t* alpha, int32_t needed,
                 int32_t n);

// A row is computed straight into the destination when the mode writes every
// pixel, else into a scratch row that storeMasked then merges.
class MaskedRow {
  public:
    MaskedRow(int32_t mode, int32_t width)
        : needed_(alphaNeeded(mode)), scratch_(needed_ == 0 ? 0 : static_cast<size_t>(width)) {}

    // Where to compute the row whose destination is out.
    uint8_t* target(uint8_t* out) { return everyPixel() ? out : scratch_.data(); }
    // Merges the computed row into out (nothing to do when written in place).
    void finish(uint8_t* out, const uint8_t* alpha) const {
        if (!everyPixel())
            storeMasked(out, scratch_.data(), alpha, needed_,
                        static_cast<int32_t>(scratch_.size()));
    }

  private:
    bool everyPixel() const { return needed_ == 0; }

    int32_t needed_;
    std::vector<uint8_t> scratch_;
};

}  // namespace wex::filterlib::detail
