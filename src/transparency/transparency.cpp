#include "transparency/transparency.h"

#include "pixels/rounding.h"

#include <algorithm>
#include <cstddef>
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

RampMaps DoTransparencyMap(const Plane& backupA) {
    const int32_t W = backupA.xBound();
    const int32_t H = backupA.yBound();
    RampMaps maps{Plane(W, H), Plane(W, H)};
    for (int32_t y = 0; y <= H; ++y) {
        for (int32_t x = 0, n = 0; x <= W; x += n) {
            n = MeasureRunH(backupA, x, y);
            WriteRampH(maps.RH, x, y, n);
        }
    }
    for (int32_t x = 0; x <= W; ++x) {
        for (int32_t y = 0, n = 0; y <= H; y += n) {
            n = MeasureRunV(backupA, x, y);
            WriteRampV(maps.RV, x, y, n);
        }
    }
    return maps;
}

void DoFinalMap(TransparencyStore& store, const RampMaps& maps) {
    Plane& A = store.brush.working.a;
    requireSameBounds(maps.RH, A, "horizontal ramp map");
    requireSameBounds(maps.RV, A, "vertical ramp map");
    const FinalLevels levels = finalLevels(store);
    const uint8_t* h = maps.RH.data();
    const uint8_t* v = maps.RV.data();
    uint8_t* out = A.data();
    const size_t count = A.size();  // hoisted: byte stores could alias the Plane's own fields
    for (size_t i = 0; i < count; ++i)
        out[i] = levels[size_t{h[i]} << 8 | v[i]];
}

void BlurMap(Plane& A, int32_t S) {
    requireSoftness(S);
    if (S == 0 || A.empty()) return;  // a window of one sample keeps every value
    const int32_t H = A.yBound();
    const Plane source = A;
    // The window of rows y − S..y + S, rows above 0 and below H repeating them.
    ColumnSums window(A.xBound(), S);
    window.add(source.row(0), static_cast<uint32_t>(S + 1));
    for (int32_t i = 1; i <= S; ++i)
        window.add(source.row(std::min(i, H)), 1);
    for (int32_t y = 0; y <= H; ++y) {
        window.writeMeans(A.row(y));
        window.slide(source.row(std::min(y + S + 1, H)), source.row(std::max(y - S, 0)));
    }
}

void DoRespect(Plane& A, const Plane& backupA) {
    requireSameBounds(backupA, A, "backup A Plane");
    uint8_t* a = A.data();
    const uint8_t* b = backupA.data();
    const size_t count = A.size();
    for (size_t i = 0; i < count; ++i)
        a[i] = static_cast<uint8_t>(unsigned{b[i]} * a[i] / 255u);
}

void DoTransparency(TransparencyStore& store) {
    BrushStore& brush = store.brush;
    if (brush.working.a.xBound() != brush.W || brush.working.a.yBound() != brush.H)
        throw std::invalid_argument("working A Plane does not match the brush size");
    requireSameBounds(brush.backup.a, brush.working.a, "backup A Plane");
    requireLevel(store.LC, "centre");
    requireLevel(store.LE, "edge");
    requireSoftness(store.S);
    GenerateGrad_H(store);
    GenerateGrad_V(store);
    const RampMaps maps = DoTransparencyMap(brush.backup.a);
    DoFinalMap(store, maps);
    BlurMap(brush.working.a, store.S);
    DoRespect(brush.working.a, brush.backup.a);
}

}  // namespace wex::transparency
