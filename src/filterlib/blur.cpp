// Blurs that average samples moved along a line: the motion blur (every sample
// a whole-pixel shift of the picture) and the zoom blur (samples along the ray
// to a centre).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/lanes.h"
#include "filterlib/pixel_math.h"
#include "filterlib/rows.h"

namespace wex::filterlib {

namespace {

// --- Motion blur ------------------------------------------------------------

struct Shift {
    int32_t dx, dy;
    uint32_t count;  // how many samples of the segment fall on this shift
};

// The segment's sample offsets. An offset beyond the picture's size reads the
// same edge pixels as one just at it, so offsets are limited to that and runs of
// equal ones merged: the work stays bounded by the picture, not the segment.
std::vector<Shift> motionShifts(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t step,
                                int32_t w, int32_t h, uint64_t& samples) {
    const int64_t spanX = int64_t{x2} - x1;
    const int64_t spanY = int64_t{y2} - y1;
    const int64_t n = detail::motionSamples(spanX, spanY, step);
    std::vector<Shift> shifts;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t ox = detail::motionOffset(x1, spanX, i, n);
        const int64_t oy = detail::motionOffset(y1, spanY, i, n);
        const Shift s{static_cast<int32_t>(std::clamp<int64_t>(ox, 1 - w, w - 1)),
                      static_cast<int32_t>(std::clamp<int64_t>(oy, 1 - h, h - 1)), 1};
        if (!shifts.empty() && shifts.back().dx == s.dx && shifts.back().dy == s.dy)
            ++shifts.back().count;
        else
            shifts.push_back(s);
    }
    samples = static_cast<uint64_t>(n);
    return shifts;
}

// acc[x] += count * row[clamp(x + dx)].
template <typename Acc>
[[gnu::always_inline]] inline void addShifted(Acc* __restrict acc, const uint8_t* __restrict row,
                                              int32_t w, int32_t dx, uint32_t count) {
    const int32_t inFrom = std::clamp(-dx, 0, w);
    const int32_t inTo = std::clamp(w - dx, inFrom, w);
    const Acc n = static_cast<Acc>(count);
    const Acc first = n * row[0];
    const Acc last = n * row[w - 1];
    for (int32_t x = 0; x < inFrom; ++x)
        acc[x] += first;
    const uint8_t* shifted = row + dx;
    for (int32_t x = inFrom; x < inTo; ++x)
        acc[x] += n * shifted[x];
    for (int32_t x = inTo; x < w; ++x)
        acc[x] += last;
}

template <typename Acc>
[[gnu::always_inline]] inline void meanOf(uint8_t* __restrict out, const Acc* __restrict acc,
                                          double samples, int32_t w) {
    for (int32_t x = 0; x < w; ++x)
        out[x] = detail::toByte(static_cast<double>(acc[x]) / samples);
}

// Sums of up to 255 * 8421504 fit 32-bit lanes, twice as many to a vector.
constexpr uint64_t kMaxSamplesIn32Bits = (uint64_t{1} << 31) / 255;
// Sums of up to 257 samples fit 16-bit lanes, twice as many again; the
// effect's blur of at most 64 pixels takes 65.
constexpr uint64_t kMaxSamplesIn16Bits = 65535 / 255;

WEX_ROW_KERNEL
void addShiftedRow(int32_t* __restrict acc, const uint8_t* __restrict row, int32_t w, int32_t dx,
                   uint32_t count) {
    addShifted(acc, row, w, dx, count);
}

WEX_ROW_KERNEL
void addShiftedRow(uint64_t* __restrict acc, const uint8_t* __restrict row, int32_t w, int32_t dx,
                   uint32_t count) {
    addShifted(acc, row, w, dx, count);
}

WEX_ROW_KERNEL
void meanRow(uint8_t* __restrict out, const int32_t* __restrict acc, double samples, int32_t w) {
    meanOf(out, acc, samples, w);
}

WEX_ROW_KERNEL
void meanRow(uint8_t* __restrict out, const uint64_t* __restrict acc, double samples, int32_t w) {
    meanOf(out, acc, samples, w);
}

// Sums in 16-bit lanes of whole blocks of 64 pixels, each block carried
// through all the shifts in registers: acc[x] = sum of count[i] * rows[i][x].
// The rows are widened so that every shift reads inside them.
template <bool kSingleSamples>
[[gnu::always_inline]] inline void sumShiftsOf(uint16_t* __restrict acc,
                                               const uint8_t* const* __restrict rows,
                                               const uint16_t* __restrict count, int32_t shifts,
                                               int32_t w) {
    using detail::kShortLanes;
    using detail::Shorts;
    constexpr int kVectors = 4;
    constexpr int32_t kBlock = kVectors * kShortLanes;
    for (int32_t x = 0; x < w; x += kBlock) {
        Shorts a[kVectors] = {};
        for (int32_t i = 0; i < shifts; ++i) {
            const uint8_t* at = rows[i] + x;
            const uint16_t n = count[i];
#pragma GCC unroll 4
            for (int k = 0; k < kVectors; ++k) {
                const Shorts v = detail::loadBytesAsShorts(at + k * kShortLanes);
                a[k] += kSingleSamples ? v : static_cast<Shorts>(n * v);
            }
        }
#pragma GCC unroll 4
        for (int k = 0; k < kVectors; ++k)
            detail::storeShorts(acc + x + k * kShortLanes, a[k]);
    }
}

WEX_ROW_KERNEL
void sumShiftsRow(uint16_t* __restrict acc, const uint8_t* const* __restrict rows,
                  const uint16_t* __restrict count, int32_t shifts, int32_t w, bool singleSamples) {
    if (singleSamples)
        sumShiftsOf<true>(acc, rows, count, shifts, w);
    else
        sumShiftsOf<false>(acc, rows, count, shifts, w);
}

constexpr int32_t kShiftBlock = 64;

int32_t wholeShiftBlocks(int32_t w) {
    return (w + kShiftBlock - 1) / kShiftBlock * kShiftBlock;
}

// The source rows that one row of the motion blur reads, rows y + dy for dy
// from `lowest` to `highest`, each widened by `pad` clamped bytes on either
// side and with room after them for a whole last block.
class ShiftedRows {
  public:
    ShiftedRows(int32_t w, int32_t pad, int32_t lowest, int32_t highest)
        : w_(w),
          pad_(pad),
          lowest_(lowest),
          count_(highest - lowest + 1),
          length_(2 * pad + wholeShiftBlocks(w)),
          bytes_(static_cast<size_t>(count_) * static_cast<size_t>(length_)) {}

    // Loads rows y + lowest to y + highest of s, or only the one new row when
    // those of y - 1 are loaded.
    void moveTo(const uint8_t* s, int32_t h, int64_t y, bool next) {
        if (next) {
            top_ = top_ + 1 == count_ ? 0 : top_ + 1;
            load(s, h, y + lowest_ + count_ - 1, top_ == 0 ? count_ - 1 : top_ - 1);
            return;
        }
        top_ = 0;
        for (int32_t k = 0; k < count_; ++k)
            load(s, h, y + lowest_ + k, k);
    }

    // Where pixel 0 of row y + dy, shifted by dx, is read.
    const uint8_t* shifted(int32_t dy, int32_t dx) const {
        int32_t place = top_ + dy - lowest_;
        place -= place >= count_ ? count_ : 0;
        return bytes_.data() + static_cast<ptrdiff_t>(place) * length_ + pad_ + dx;
    }

  private:
    void load(const uint8_t* s, int32_t h, int64_t r, int32_t place) {
        detail::padRow(bytes_.data() + static_cast<ptrdiff_t>(place) * length_,
                       detail::rowAt(s, ptrdiff_t{w_} + 1, detail::clampIndex(r, h)), w_, pad_);
    }

    int32_t w_, pad_, lowest_, count_, length_;
    int32_t top_ = 0;  // the place of row y + lowest
    std::vector<uint8_t> bytes_;
};

// The mean of sums below 2^16 in floats: their quotient lies either exactly on
// a half or at least 1 / (2 * samples) away from one, far more than the float
// quotient's error, so it rounds to the byte the exact quotient rounds to.
WEX_ROW_KERNEL
void meanRow(uint8_t* __restrict out, const uint16_t* __restrict acc, float samples, int32_t w) {
    for (int32_t x = 0; x < w; ++x)
        out[x] = detail::toByte(static_cast<float>(acc[x]) / samples);
}

template <typename Acc>
void motionBlurBand(const uint8_t* const sources[3], uint8_t* const targets[3], const uint8_t* sA,
                    uint8_t m, int32_t w, int32_t h, const std::vector<Shift>& shifts,
                    uint64_t samples, int64_t first, int64_t end) {
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    std::vector<Acc> acc(static_cast<size_t>(w));
    detail::MaskedRow masked(m, w);
    for (int64_t y = first; y < end; ++y) {
        for (int c = 0; c < 3; ++c) {
            std::fill(acc.begin(), acc.end(), 0);
            for (const Shift& s : shifts)
                addShiftedRow(acc.data(),
                              detail::rowAt(sources[c], stride, detail::clampIndex(y + s.dy, h)), w,
                              s.dx, s.count);
            uint8_t* out = detail::rowAt(targets[c], stride, y);
            meanRow(masked.target(out), acc.data(), static_cast<double>(samples), w);
            masked.finish(out, detail::rowAt(sA, stride, y));
        }
    }
}

// The same with 16-bit sums, for at most kMaxSamplesIn16Bits samples.
void motionBlurBand16(const uint8_t* const sources[3], uint8_t* const targets[3], const uint8_t* sA,
                      uint8_t m, int32_t w, int32_t h, const std::vector<Shift>& shifts,
                      uint64_t samples, int64_t first, int64_t end) {
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    const auto n = static_cast<int32_t>(shifts.size());
    std::vector<uint16_t> count(shifts.size());
    int32_t pad = 0, lowest = shifts[0].dy, highest = shifts[0].dy;
    bool singleSamples = true;
    for (int32_t i = 0; i < n; ++i) {
        count[i] = static_cast<uint16_t>(shifts[i].count);
        singleSamples &= shifts[i].count == 1;
        pad = std::max(pad, std::abs(shifts[i].dx));
        lowest = std::min(lowest, shifts[i].dy);
        highest = std::max(highest, shifts[i].dy);
    }
    std::vector<ShiftedRows> rows(3, ShiftedRows(w, pad, lowest, highest));
    std::vector<const uint8_t*> read(shifts.size());
    std::vector<uint16_t> acc(static_cast<size_t>(wholeShiftBlocks(w)));
    detail::MaskedRow masked(m, w);
    for (int64_t y = first; y < end; ++y) {
        for (int c = 0; c < 3; ++c) {
            rows[c].moveTo(sources[c], h, y, y > first);
            for (int32_t i = 0; i < n; ++i)
                read[i] = rows[c].shifted(shifts[i].dy, shifts[i].dx);
            sumShiftsRow(acc.data(), read.data(), count.data(), n, w, singleSamples);
            uint8_t* out = detail::rowAt(targets[c], stride, y);
            meanRow(masked.target(out), acc.data(), static_cast<float>(samples), w);
            masked.finish(out, detail::rowAt(sA, stride, y));
        }
    }
}

// --- Zoom blur --------------------------------------------------------------

// For one step of the zoom blur, where each x of a row samples along the row:
// the column at or before its position and the fraction to the next. The
// position depends on the step alone, not on the row.
WEX_ROW_KERNEL
void zoomColumnsOf(int32_t* __restrict i0, float* __restrict fx, int32_t cx, float t, int32_t w) {
    for (int32_t x = 0; x < w; ++x) {
        const detail::SampleSpan s =
            detail::sampleSpan(detail::clampPosition(detail::zoomPosition(cx, x, t), w), w);
        i0[x] = s.i0;
        fx[x] = s.f;
    }
}

// The blocks of eight x of a step whose samples read within eight columns of
// the block's first: base[b] is that column, perm[b] where each x of block b
// reads from it. base[b] is -1 for the other blocks (the last, when it is not
// whole, and blocks whose samples spread wider, which only blurs that move
// away from their centre make), which take their columns one by one.
void zoomBlocksOf(int32_t* __restrict base, int32_t* __restrict perm, const int32_t* __restrict i0,
                  int32_t w) {
    using detail::kFloatLanes;
    for (int32_t b = 0; b < w / kFloatLanes; ++b) {
        const int32_t* at = i0 + b * kFloatLanes;
        bool near = true;
        for (int32_t k = 0; k < kFloatLanes; ++k) {
            perm[b * kFloatLanes + k] = at[k] - at[0];
            near &= at[k] - at[0] >= 0 && at[k] - at[0] < kFloatLanes;
        }
        base[b] = near ? at[0] : -1;
    }
    if (w % kFloatLanes) base[w / kFloatLanes] = -1;
}

// The two source rows of a step blended, columns from..to-1 (and, when the span
// ends at the last column, that column again in place w, so that every sample
// can read i0 + 1).
// The rows are given as floats.
WEX_ROW_KERNEL
void blendRows(float* __restrict out, const float* __restrict r0, const float* __restrict r1,
               float fy, int32_t from, int32_t to, int32_t w) {
    for (int32_t x = from; x < to; ++x)
        out[x] = detail::columnBlend(r0[x], r1[x], fy);
    if (to == w) out[w] = out[w - 1];
}

// The rows of one source plane as floats, each converted once for all the
// steps and rows of a band that read it: the steps of a row read a few rows
// near it, many times over. A row keeps its place (its index modulo the
// number of places) until another row takes that place.
class FloatRows {
  public:
    FloatRows(const uint8_t* plane, int32_t w)
        : plane_(plane),
          w_(w),
          mask_(places(w) - 1),
          tags_(static_cast<size_t>(places(w)), -1),
          rows_(static_cast<size_t>(places(w)) * static_cast<size_t>(w)) {}

    const float* row(int32_t r) {
        const int32_t place = r & mask_;
        float* at = rows_.data() + static_cast<ptrdiff_t>(place) * w_;
        if (tags_[place] != r) {
            detail::padRow(at, detail::rowAt(plane_, ptrdiff_t{w_} + 1, r), w_, 0);
            tags_[place] = r;
        }
        return at;
    }

  private:
    // A power of two, at most 64 rows, about 256 KiB at the most for wide rows.
    static int32_t places(int32_t w) {
        int32_t n = 64;
        while (n > 4 && int64_t{n} * w > 65536)
            n /= 2;
        return n;
    }

    const uint8_t* plane_;
    int32_t w_, mask_;
    std::vector<int32_t> tags_;
    std::vector<float> rows_;
};

// The columns one step of the zoom blur reads (from..to-1) and, for each x of a
// row, the column at or before its sample and the fraction to the next; for
// blocks of eight x, where they read (zoomBlocksOf).
struct ZoomStep {
    const int32_t* i0;
    const float* fx;
    const int32_t* base;
    const int32_t* perm;  // eight a block
    int32_t from, to;
};

// Adds each x's sample of the three blended rows; the three channels share the
// places they read. A block of eight x whose samples lie within eight columns
// reads them with two loads and a permutation, instead of sixteen single ones.
WEX_ROW_KERNEL
void addZoomSamples(float* const* __restrict acc, const float* const* __restrict blend,
                    const ZoomStep& step, int32_t w) {
    using detail::Floats;
    using detail::kFloatLanes;
    for (int32_t x0 = 0; x0 < w; x0 += kFloatLanes) {
        const int32_t base = step.base[x0 / kFloatLanes];
        if (base >= 0) {
            detail::Ints perm;
            std::memcpy(&perm, step.perm + x0, sizeof perm);
            const Floats f = detail::loadFloats(step.fx + x0);
            for (int c = 0; c < 3; ++c) {
                const Floats left = permuteLanes(detail::loadFloats(blend[c] + base), perm);
                const Floats right = permuteLanes(detail::loadFloats(blend[c] + base + 1), perm);
                detail::storeFloats(
                    acc[c] + x0, detail::loadFloats(acc[c] + x0) + ((1.0f - f) * left + f * right));
            }
            continue;
        }
        for (int32_t x = x0; x < std::min(x0 + kFloatLanes, w); ++x) {
            const int32_t i = step.i0[x];
            const float f = step.fx[x];
            for (int c = 0; c < 3; ++c)
                acc[c][x] += (1.0f - f) * blend[c][i] + f * blend[c][i + 1];
        }
    }
}

WEX_ROW_KERNEL
void meanRow(uint8_t* __restrict out, const float* __restrict acc, float samples, int32_t w) {
    for (int32_t x = 0; x < w; ++x)
        out[x] = detail::toByte(acc[x] / samples);
}

// The columns a zoom step reads: positions zoomPosition(cx, x, t) for x in
// 0..w-1 lie between those of the ends, clamped, plus the next column.
void zoomSpan(int32_t cx, float t, int32_t w, int32_t& from, int32_t& to) {
    const float a = detail::clampPosition(detail::zoomPosition(cx, 0, t), w);
    const float b = detail::clampPosition(detail::zoomPosition(cx, w - 1, t), w);
    from = static_cast<int32_t>(std::min(a, b));
    to = std::min(static_cast<int32_t>(std::max(a, b)) + 2, w);
}

// Row buffers of one band of the zoom blur, with room for one step's columns
// and, in the blended rows, for the eight columns a block loads from the last.
struct ZoomRows {
    explicit ZoomRows(int32_t w)
        : i0(w), fx(w), base(zoomBlocks(w)), perm(zoomBlocks(w) * detail::kFloatLanes) {
        for (int c = 0; c < 3; ++c) {
            acc[c].resize(static_cast<size_t>(w));
            blend[c].resize(static_cast<size_t>(w) + detail::kFloatLanes + 1);
        }
    }
    static size_t zoomBlocks(int32_t w) {
        return (static_cast<size_t>(w) + detail::kFloatLanes - 1) / detail::kFloatLanes;
    }

    std::vector<int32_t> i0;
    std::vector<float> fx;
    std::vector<int32_t> base, perm;
    std::vector<float> acc[3], blend[3];
};

// Where each step samples along a row is the same for every row, so it is
// worked out once per call and shared by the rows and the channels, unless the
// tables of all steps would be large; each row then works out each step's.
class ZoomColumns {
  public:
    ZoomColumns(int32_t cx, float factor, int32_t steps, int32_t w)
        : cx_(cx),
          factor_(factor),
          steps_(steps),
          w_(w),
          shared_(int64_t{steps} * w <= kMaxSharedEntries) {
        if (!shared_) return;
        i0_.resize(static_cast<size_t>(steps) * w);
        fx_.resize(i0_.size());
        base_.resize(static_cast<size_t>(steps) * ZoomRows::zoomBlocks(w));
        perm_.resize(base_.size() * detail::kFloatLanes);
        for (int32_t i = 0; i < steps; ++i) {
            zoomColumnsOf(&i0_[offset(i)], &fx_[offset(i)], cx, t(i), w);
            zoomBlocksOf(&base_[blockOffset(i)], &perm_[blockOffset(i) * detail::kFloatLanes],
                         &i0_[offset(i)], w);
        }
    }

    ZoomStep step(int32_t i, ZoomRows& rows) const {
        ZoomStep s{};
        zoomSpan(cx_, t(i), w_, s.from, s.to);
        if (shared_) {
            s.i0 = &i0_[offset(i)];
            s.fx = &fx_[offset(i)];
            s.base = &base_[blockOffset(i)];
            s.perm = &perm_[blockOffset(i) * detail::kFloatLanes];
        } else {
            zoomColumnsOf(rows.i0.data(), rows.fx.data(), cx_, t(i), w_);
            zoomBlocksOf(rows.base.data(), rows.perm.data(), rows.i0.data(), w_);
            s.i0 = rows.i0.data();
            s.fx = rows.fx.data();
            s.base = rows.base.data();
            s.perm = rows.perm.data();
        }
        return s;
    }

    float t(int32_t i) const { return detail::zoomT(factor_, i, steps_); }

  private:
    static constexpr int64_t kMaxSharedEntries = int64_t{1} << 20;  // 8 MiB of tables

    size_t offset(int32_t i) const { return static_cast<size_t>(i) * static_cast<size_t>(w_); }
    size_t blockOffset(int32_t i) const {
        return static_cast<size_t>(i) * ZoomRows::zoomBlocks(w_);
    }

    int32_t cx_;
    float factor_;
    int32_t steps_, w_;
    bool shared_;
    std::vector<int32_t> i0_;
    std::vector<float> fx_;
    std::vector<int32_t> base_, perm_;
};

}  // namespace

void FastMotionBlur(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
                    uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t m, int32_t W, int32_t H,
                    int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t step) {
    if (W <= 0 || H <= 0) return;
    uint64_t samples = 0;
    const std::vector<Shift> shifts = motionShifts(x1, y1, x2, y2, step, W, H, samples);
    const uint8_t* const sources[3] = {sR, sG, sB};
    uint8_t* const targets[3] = {dR, dG, dB};
    detail::parallelRows(H, 3 * int64_t{W} * (2 + shifts.size()), [&](int64_t first, int64_t end) {
        if (samples <= kMaxSamplesIn16Bits)
            motionBlurBand16(sources, targets, sA, m, W, H, shifts, samples, first, end);
        else if (samples <= kMaxSamplesIn32Bits)
            motionBlurBand<int32_t>(sources, targets, sA, m, W, H, shifts, samples, first, end);
        else
            motionBlurBand<uint64_t>(sources, targets, sA, m, W, H, shifts, samples, first, end);
    });
}

void FastZoom(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
              uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t m, int32_t xMax, int32_t yMax,
              int32_t cx, int32_t cy, int32_t steps, float factor) {
    if (xMax < 0 || yMax < 0) return;
    const int32_t w = xMax + 1;
    const int32_t h = yMax + 1;
    steps = std::max(steps, 1);
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    uint8_t* targets[3] = {dR, dG, dB};
    const ZoomColumns columns(cx, factor, steps, w);
    detail::parallelRows(h, 3 * 8 * int64_t{w} * steps, [&](int64_t first, int64_t end) {
        ZoomRows rows(w);
        FloatRows planes[3] = {FloatRows(sR, w), FloatRows(sG, w), FloatRows(sB, w)};
        float* const acc[3] = {rows.acc[0].data(), rows.acc[1].data(), rows.acc[2].data()};
        const float* const blend[3] = {rows.blend[0].data(), rows.blend[1].data(),
                                       rows.blend[2].data()};
        detail::MaskedRow masked(m, w);
        for (int64_t y = first; y < end; ++y) {
            for (auto& a : rows.acc)
                std::fill(a.begin(), a.end(), 0.0f);
            for (int32_t i = 0; i < steps; ++i) {
                const detail::SampleSpan sy = detail::sampleSpan(
                    detail::clampPosition(
                        detail::zoomPosition(cy, static_cast<int32_t>(y), columns.t(i)), h),
                    h);
                const ZoomStep step = columns.step(i, rows);
                for (int c = 0; c < 3; ++c)
                    blendRows(rows.blend[c].data(), planes[c].row(sy.i0), planes[c].row(sy.i1),
                              sy.f, step.from, step.to, w);
                addZoomSamples(acc, blend, step, w);
            }
            for (int c = 0; c < 3; ++c) {
                uint8_t* out = detail::rowAt(targets[c], stride, y);
                meanRow(masked.target(out), rows.acc[c].data(), static_cast<float>(steps), w);
                masked.finish(out, detail::rowAt(sA, stride, y));
            }
        }
    });
}

}  // namespace wex::filterlib
