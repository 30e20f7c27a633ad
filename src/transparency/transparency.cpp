#include "transparency/transparency.h"

#include "pixels/rounding.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace wex::transparency {
namespace {

// ---- Level tables ----

// The fractions step by the double 1/255 and are stored back single after
// each step, so they drift off exact multiples of 1/255; the drift decides
// which of two neighbouring table entries some steps land on, and so shows in
// the result.
constexpr double kLevelStep = 1.0 / 255.0;

// Table index of a position: rounded, and held inside the table for a centre
// outside 0..1 (NaN included) instead of writing past its ends.
int32_t tableIndex(double position) {
    if (!(position > 0.0)) return 0;
    if (position >= 255.0) return 255;
    return roundEven(position);
}

float levelAt(double t, int32_t LE, int32_t LC) {
    return static_cast<float>((1.0 - t) * LE + t * LC);
}

// Where both passes write an index the falling pass wins.
void generateGrad(LevelTable& table, float centre, int32_t LE, int32_t LC) {
    for (float d = 0.0f; d <= 1.0f; d = static_cast<float>(d + kLevelStep))
        table[tableIndex(double{d} * centre * 255.0)] = levelAt(d, LE, LC);
    for (float f = 1.0f; f >= 0.0f; f = static_cast<float>(f - kLevelStep))
        table[tableIndex(255.0 - double{f} * (1.0 - double{centre}) * 255.0)] = levelAt(f, LE, LC);
}

// ---- Ramp maps ----

// Samples from `first` on, `spacing` bytes apart, that share its zero or
// non-zero class; at most `available`.
int32_t measureRun(const uint8_t* first, ptrdiff_t spacing, int32_t available) {
    const bool clear = *first == 0;
    int32_t n = 1;
    while (n < available && (first[n * spacing] == 0) == clear)
        ++n;
    return n;
}

// Ramp value single(1/n) × k, read back as its table index round(value × 255).
uint8_t rampIndex(float step, int32_t k) {
    const float value = static_cast<float>(double{step} * k);
    return static_cast<uint8_t>(roundEven(double{value} * 255.0));
}

// Longest run whose ramp indices follow from whole numbers alone. The two
// single roundings put value × 255 within 255 × (2^-23 + 2^-48) < 3.04e-5 of
// 255k/n, while a quotient 255k/n that is not exactly a half lies at least
// 1/(2n) from every half: 3.05e-5 or more up to this length, so both round
// alike. Only exact halves need the single-precision value to decide.
constexpr int32_t kLongestWholeNumberRamp = 16384;

// `available` counts the samples from `first` to the line's last index.
void writeRamp(uint8_t* first, ptrdiff_t spacing, int32_t n, int32_t available) {
    if (n >= available) return;  // the run reaches the last index: not ramped
    const float step = static_cast<float>(1.0 / n);
    if (n > kLongestWholeNumberRamp) {
        for (int32_t k = 0; k <= n; ++k)
            first[k * spacing] = rampIndex(step, k);
        return;
    }
    // 255k/n = q + r/n, with q from a multiply by ceil(2^40 / n): exact while
    // 255k × n < 2^40, which this run length keeps.
    const uint64_t reciprocal = ((uint64_t{1} << 40) + n - 1) / n;
    for (int32_t k = 0; k <= n; ++k) {
        const auto scaled = static_cast<uint32_t>(255 * k);
        const auto q = static_cast<uint32_t>((scaled * reciprocal) >> 40);
        const auto twiceRest = static_cast<int32_t>(2 * (scaled - q * n));
        first[k * spacing] = static_cast<uint8_t>(q + uint32_t{twiceRest > n});
        if (twiceRest == n) first[k * spacing] = rampIndex(step, k);
    }
}

// ---- Final map ----

// What one ramp contributes to g, per table index: E² when the edge level is
// above the centre level, (1 − E)² otherwise, with E = round(level) / 255.
// The vertical E (called F) is held single.
using Terms = std::array<double, 256>;

Terms rampTerms(const LevelTable& table, bool singleE, bool turnedOver) {
    Terms terms{};
    for (size_t i = 0; i < terms.size(); ++i) {
        const double exact = roundEven(table[i]) / 255.0;
        const double E = singleE ? double{static_cast<float>(exact)} : exact;
        terms[i] = turnedOver ? E * E : (1.0 - E) * (1.0 - E);
    }
    return terms;
}

uint8_t finalLevel(double g) {
    return static_cast<uint8_t>(roundEven(clampTo(g, 0.0, 1.0) * 255.0));
}

// The final level depends on the pixel only through its two table indices,
// so it is worked out once for each of the 256 x 256 pairs.
using FinalLevels = std::vector<uint8_t>;

FinalLevels finalLevels(const TransparencyStore& store) {
    const bool turnedOver = store.LE > store.LC;
    const Terms termsH = rampTerms(store.TH, false, turnedOver);
    const Terms termsV = rampTerms(store.TV, true, turnedOver);
    FinalLevels levels(termsH.size() * termsV.size());
    for (size_t h = 0; h < termsH.size(); ++h) {
        for (size_t v = 0; v < termsV.size(); ++v) {
            const double sum = termsH[h] + termsV[v];
            levels[h * termsV.size() + v] = finalLevel(turnedOver ? sum : 1.0 - sum);
        }
    }
    return levels;
}

// ---- Blur ----

// Sum and count of the non-zero samples travel together in one integer, the
// count in the low bits: both are plain sums over the same window, so one
// running sum carries both, and a window of 17 x 17 samples stays below the
// count's field width.
constexpr int32_t kMaxSoftness = 8;
constexpr uint32_t kCountBits = 9;
constexpr uint32_t kCountMask = (1u << kCountBits) - 1;
constexpr uint32_t kLargestCount = (2 * kMaxSoftness + 1) * (2 * kMaxSoftness + 1);
static_assert(kLargestCount <= kCountMask);

uint32_t packedSample(uint8_t v) {
    return (uint32_t{v} << kCountBits) | (v != 0 ? 1u : 0u);
}

// m = ceil(2^32 / count) overshoots 2^32 / count by less than 1, so
// (sum × m) >> 32 is sum / count truncated for every sum below 2^32 / count,
// far beyond 255 × 289. Count 0 maps to 0, which makes the mean of an
// all-zero window 0 by itself.
constexpr std::array<uint64_t, kLargestCount + 1> countReciprocals() {
    std::array<uint64_t, kLargestCount + 1> r{};
    for (uint64_t c = 1; c < r.size(); ++c)
        r[c] = ((uint64_t{1} << 32) + c - 1) / c;
    return r;
}
constexpr auto kCountReciprocals = countReciprocals();

// Rounded (ties to even) mean of the packed window, 0 for no non-zero sample.
uint8_t nonZeroMean(uint32_t packed) {
    const uint32_t count = packed & kCountMask;
    const uint32_t sum = packed >> kCountBits;
    const auto q = static_cast<uint32_t>((sum * kCountReciprocals[count]) >> 32);
    const uint32_t twiceRest = 2 * (sum - q * count);
    const uint32_t above = twiceRest > count;  // arithmetic on the comparisons, not branches
    const uint32_t tie = twiceRest == count;
    return static_cast<uint8_t>(q + (above | (tie & q)));
}

// Packed sums down the columns of one window of rows, with S columns of
// margin on either side that repeat the end columns, so the window across
// needs no clamping.
class ColumnSums {
  public:
    ColumnSums(int32_t last, int32_t S) : S_(S), last_(last), sums_(last + 2 * S + 2, 0) {}

    void add(const uint8_t* row, uint32_t times) {
        uint32_t* sums = sums_.data() + S_;
        for (int32_t x = 0; x <= last_; ++x)
            sums[x] += times * packedSample(row[x]);
    }

    void slide(const uint8_t* entering, const uint8_t* leaving) {
        uint32_t* sums = sums_.data() + S_;
        for (int32_t x = 0; x <= last_; ++x)
            sums[x] += packedSample(entering[x]) - packedSample(leaving[x]);
    }

    // Rounded non-zero means of the (2S + 1)-wide windows across.
    void writeMeans(uint8_t* out) {
        const int32_t S = S_, last = last_;  // locals: the byte stores could alias the fields
        const uint32_t* sums = sums_.data();
        std::fill(sums_.begin(), sums_.begin() + S, sums[S]);
        std::fill(sums_.begin() + S + last + 1, sums_.begin() + last + 2 * S + 1, sums[S + last]);
        uint32_t acc = 0;
        for (int32_t i = 0; i <= 2 * S; ++i)
            acc += sums[i];
        for (int32_t x = 0; x <= last; ++x) {
            out[x] = nonZeroMean(acc);
            acc += sums[x + 2 * S + 1] - sums[x];
        }
    }

  private:
    int32_t S_;
    int32_t last_;
    std::vector<uint32_t> sums_;  // one spare element past the right margin
};

void requireLevel(int32_t level, const char* name) {
    if (level < 0 || level > 255)
        throw std::invalid_argument(std::string(name) + " level " + std::to_string(level) +
                                    " outside 0..255");
}

void requireSameBounds(const Plane& plane, const Plane& A, const char* name) {
    if (plane.xBound() != A.xBound() || plane.yBound() != A.yBound())
        throw std::invalid_argument(std::string(name) + " does not match the brush size");
}

void requireSoftness(int32_t S) {
    if (S < 0 || S > kMaxSoftness)
        throw std::invalid_argument("softness " + std::to_string(S) + " outside 0..8");
}

}  // namespace

void GenerateGrad_H(TransparencyStore& store) {
    generateGrad(store.TH, store.fx, store.LE, store.LC);
}

void GenerateGrad_V(TransparencyStore& store) {
    generateGrad(store.TV, store.fy, store.LE, store.LC);
}

int32_t MeasureRunH(const Plane& alpha, int32_t x, int32_t y) {
    return measureRun(&alpha(x, y), 1, alpha.xBound() - x + 1);
}

int32_t MeasureRunV(const Plane& alpha, int32_t x, int32_t y) {
    return measureRun(&alpha(x, y), alpha.stride(), alpha.yBound() - y + 1);
}

void WriteRampH(Plane& RH, int32_t x, int32_t y, int32_t n) {
    writeRamp(&RH(x, y), 1, n, RH.xBound() - x + 1);
}

void WriteRampV(Plane& RV, int32_t x, int32_t y, int32_t n) {
    writeRamp(&RV(x, y), RV.stride(), n, RV.yBound() - y + 1);
}

namespace {

// The ramps of every row of `alpha` (rows of `width` samples) into `ramps`,
// which it writes whole: a run that reaches the row's end is not ramped and
// reads 0 beyond its first sample, which keeps the level the run before it
// ended with (0 for a row of one run).
void rampRows(const uint8_t* alpha, int32_t width, int32_t rows, uint8_t* ramps) {
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* a = alpha + ptrdiff_t{width} * y;
        uint8_t* r = ramps + ptrdiff_t{width} * y;
        for (int32_t x = 0, n = 0; x < width; x += n) {
            n = measureRun(a + x, 1, width - x);
            if (x + n < width)
                writeRamp(r + x, 1, n, width - x);
            else
                std::fill(r + x + (x > 0 ? 1 : 0), r + width, uint8_t{0});
        }
    }
}

// Swaps the bytes of a selected by mask << shift with those of b selected by mask.
inline void swapParts(uint64_t& a, uint64_t& b, int shift, uint64_t mask) {
    const uint64_t t = ((a >> shift) ^ b) & mask;
    a ^= t << shift;
    b ^= t;
}

// Turns an 8 x 8 block of bytes held as eight rows of eight: swap the
// off-diagonal halves, then quarters, then single bytes.
inline void turnBlock(uint64_t r[8]) {
    constexpr uint64_t kHalves = 0x00000000ffffffffULL;
    constexpr uint64_t kQuarters = 0x0000ffff0000ffffULL;
    constexpr uint64_t kBytes = 0x00ff00ff00ff00ffULL;
    swapParts(r[0], r[4], 32, kHalves);
    swapParts(r[1], r[5], 32, kHalves);
    swapParts(r[2], r[6], 32, kHalves);
    swapParts(r[3], r[7], 32, kHalves);
    swapParts(r[0], r[2], 16, kQuarters);
    swapParts(r[1], r[3], 16, kQuarters);
    swapParts(r[4], r[6], 16, kQuarters);
    swapParts(r[5], r[7], 16, kQuarters);
    swapParts(r[0], r[1], 8, kBytes);
    swapParts(r[2], r[3], 8, kBytes);
    swapParts(r[4], r[5], 8, kBytes);
    swapParts(r[6], r[7], 8, kBytes);
}

// The `rows` x `width` bytes at src (rows srcStride apart) turned so that
// columns become rows, into dst (rows dstStride apart): in tiles that stay in
// the cache while both sides of them are walked, eight by eight bytes at a
// time within them.
void turn(const uint8_t* src, ptrdiff_t srcStride, int32_t width, int32_t rows, uint8_t* dst,
          ptrdiff_t dstStride) {
    static_assert(std::endian::native == std::endian::little);
    constexpr int32_t kTile = 64;
    auto at = [](auto* p, ptrdiff_t stride, int32_t y, int32_t x) { return p + stride * y + x; };
    for (int32_t y0 = 0; y0 < rows; y0 += kTile) {
        const int32_t y1 = std::min(rows, y0 + kTile);
        for (int32_t x0 = 0; x0 < width; x0 += kTile) {
            const int32_t x1 = std::min(width, x0 + kTile);
            int32_t y = y0;
            for (; y + 8 <= y1; y += 8) {
                int32_t x = x0;
                for (; x + 8 <= x1; x += 8) {
                    uint64_t block[8];
                    for (int i = 0; i < 8; ++i)
                        std::memcpy(&block[i], at(src, srcStride, y + i, x), 8);
                    turnBlock(block);
                    for (int i = 0; i < 8; ++i)
                        std::memcpy(at(dst, dstStride, x + i, y), &block[i], 8);
                }
                for (; x < x1; ++x)
                    for (int i = 0; i < 8; ++i)
                        *at(dst, dstStride, x, y + i) = *at(src, srcStride, y + i, x);
            }
            for (; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x)
                    *at(dst, dstStride, x, y) = *at(src, srcStride, y, x);
        }
    }
}

// Columns ramped per strip: this many of them, turned into rows, ramped and
// turned back while the strip's two turned copies stay in the cache.
constexpr int32_t kStripColumns = 64;

}  // namespace

namespace {

// RV of DoTransparencyMap. Columns are ramped as the rows of the turned
// shape: a walk down a column touches a new cache line at every sample. The
// strips keep what is turned in the cache, so that each Plane is walked once
// in memory.
void verticalRamps(const Plane& backupA, Plane& RV, Plane& turnedAlpha, Plane& turnedRamps) {
    const int32_t W = backupA.xBound();
    const int32_t H = backupA.yBound();
    RV.reshapeForOverwrite(W, H);
    if (backupA.empty()) return;
    const ptrdiff_t stride = backupA.stride();
    const int32_t rows = H + 1;
    const int32_t stripColumns = std::min(kStripColumns, W + 1);
    turnedAlpha.reshapeForOverwrite(H, stripColumns - 1);
    turnedRamps.reshapeForOverwrite(H, stripColumns - 1);
    for (int32_t x0 = 0; x0 <= W; x0 += stripColumns) {
        const int32_t columns = std::min(stripColumns, W + 1 - x0);
        turn(backupA.data() + x0, stride, columns, rows, turnedAlpha.data(), rows);
        rampRows(turnedAlpha.data(), rows, columns, turnedRamps.data());
        turn(turnedRamps.data(), rows, rows, columns, RV.data() + x0, stride);
    }
}

}  // namespace

RampMaps DoTransparencyMap(const Plane& backupA) {
    RampMaps maps;
    maps.RH.reshapeForOverwrite(backupA.xBound(), backupA.yBound());
    if (!backupA.empty())
        rampRows(backupA.data(), backupA.stride(), backupA.rows(), maps.RH.data());
    Plane turnedAlpha, turnedRamps;
    verticalRamps(backupA, maps.RV, turnedAlpha, turnedRamps);
    return maps;
}

namespace {

// The steps after the ramp maps work row by row, and DoTransparency runs them
// on each row while it is in the cache: a brush of 4096 x 4096 is 16 MB a
// Plane, and a walk of each step over the whole Plane would fetch it again.

void finalRow(const FinalLevels& levels, const uint8_t* __restrict h, const uint8_t* __restrict v,
              uint8_t* __restrict out, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        out[x] = levels[size_t{h[x]} << 8 | v[x]];
}

void respectRow(uint8_t* __restrict a, const uint8_t* __restrict backup, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        a[x] = static_cast<uint8_t>(unsigned{backup[x]} * a[x] / 255u);
}

// The blur of A with radius S, which calls produce(y) before it first reads
// row y and finish(y) once row y holds its blurred values. A window of one
// sample (S = 0) keeps every value, so rows are only produced and finished.
template <typename Produce, typename Finish>
void blurRows(Plane& A, int32_t S, Plane& source, Produce&& produce, Finish&& finish) {
    const int32_t H = A.yBound();
    if (S == 0 || A.empty()) {
        for (int32_t y = 0; y <= H; ++y) {
            produce(y);
            finish(y);
        }
        return;
    }
    int32_t produced = 0;
    const auto ready = [&](int32_t y) {
        for (; produced <= y; ++produced)
            produce(produced);
        return A.row(y);
    };
    // Row y is written once every window reaching up to it has been summed,
    // except those that still need it to leave: the last S + 1 rows as they
    // were are kept in `source`, row y in its row y mod (S + 1), instead of a
    // copy of the whole Plane.
    const int32_t kept = S + 1;
    source.reshapeForOverwrite(A.xBound(), S);
    const auto original = [&](int32_t y) { return source.row(y % kept); };
    // The window of rows y − S..y + S, rows above 0 and below H repeating them.
    ColumnSums window(A.xBound(), S);
    window.add(ready(0), static_cast<uint32_t>(S + 1));
    for (int32_t i = 1; i <= S; ++i)
        window.add(ready(std::min(i, H)), 1);
    for (int32_t y = 0; y <= H; ++y) {
        std::copy_n(A.row(y), A.stride(), original(y));
        window.writeMeans(A.row(y));
        finish(y);
        if (y == H) break;
        // Rows below y are still as they were; row 0 stays kept while y <= S.
        window.slide(ready(std::min(y + S + 1, H)), original(std::max(y - S, 0)));
    }
}

void requireMaps(const RampMaps& maps, const Plane& A) {
    requireSameBounds(maps.RH, A, "horizontal ramp map");
    requireSameBounds(maps.RV, A, "vertical ramp map");
}

}  // namespace

void DoFinalMap(TransparencyStore& store, const RampMaps& maps) {
    Plane& A = store.brush.working.a;
    requireMaps(maps, A);
    const FinalLevels levels = finalLevels(store);
    for (int32_t y = 0; y <= A.yBound(); ++y)
        finalRow(levels, maps.RH.row(y), maps.RV.row(y), A.row(y), A.stride());
}

void BlurMap(Plane& A, int32_t S) {
    requireSoftness(S);
    Plane source;
    blurRows(
        A, S, source, [](int32_t) {}, [](int32_t) {});
}

void DoRespect(Plane& A, const Plane& backupA) {
    requireSameBounds(backupA, A, "backup A Plane");
    for (int32_t y = 0; y <= A.yBound(); ++y)
        respectRow(A.row(y), backupA.row(y), A.stride());
}

void DoTransparency(TransparencyStore& store) {
    BrushStore& brush = store.brush;
    Plane& A = brush.working.a;
    if (A.xBound() != brush.W || A.yBound() != brush.H)
        throw std::invalid_argument("working A Plane does not match the brush size");
    requireSameBounds(brush.backup.a, A, "backup A Plane");
    requireLevel(store.LC, "centre");
    requireLevel(store.LE, "edge");
    requireSoftness(store.S);
    GenerateGrad_H(store);
    GenerateGrad_V(store);
    // The vertical ramps first, then for each row its horizontal ramps,
    // DoFinalMap, BlurMap and DoRespect, so that only the vertical ramps and
    // A are walked in memory as whole Planes.
    TransparencyScratch& scratch = store.scratch;
    const Plane& backupA = brush.backup.a;
    verticalRamps(backupA, scratch.RV, scratch.turnedAlpha, scratch.turnedRamps);
    const FinalLevels levels = finalLevels(store);
    const int32_t n = A.stride();
    scratch.rowRamps.reshapeForOverwrite(A.xBound(), 0);
    uint8_t* RH = scratch.rowRamps.data();
    const auto finalMap = [&](int32_t y) {
        rampRows(backupA.row(y), n, 1, RH);
        finalRow(levels, RH, scratch.RV.row(y), A.row(y), n);
    };
    const auto respect = [&](int32_t y) { respectRow(A.row(y), backupA.row(y), n); };
    blurRows(A, store.S, scratch.blurSource, finalMap, respect);
}

}  // namespace wex::transparency
