// The anti-aliased round pen.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "filterlib/filterlib.h"
#include "filterlib/pen_rim.h"
#include "filterlib/pixel_math.h"
#include "pixels/row_kernel.h"

namespace wex::filterlib {

namespace {

// First and last index of 0..n-1 within [lo, hi]; first > last when none. The
// bounds are limited before conversion so that far-off discs cannot overflow.
void indexRange(double lo, double hi, int32_t n, int32_t& first, int32_t& last) {
    first = static_cast<int32_t>(std::clamp(std::ceil(lo), 0.0, static_cast<double>(n)));
    last = static_cast<int32_t>(std::clamp(std::floor(hi), -1.0, static_cast<double>(n - 1)));
}

// The edges of pixels first..last along one axis, relative to the disc's
// centre c: edge k is the left edge of pixel first + k and the right edge of the
// pixel before. The pixels' own coverage works the two out apart; they agree
// whenever the differences are exact, which is all but always. False when they
// do not, and the pixels then work out their edges themselves.
bool sharedEdges(double c, int32_t first, int32_t last, std::vector<double>& edges) {
    edges.assign(static_cast<size_t>(last - first) + 2, 0.0);
    edges[0] = (first - c) - 0.5;
    for (int32_t i = first; i <= last; ++i) {
        const double right = (i - c) + 0.5;
        if (i < last && right != ((i + 1) - c) - 0.5) return false;
        edges[static_cast<size_t>(i - first) + 1] = right;
    }
    return true;
}

// v held to lo..hi (NaN to lo, and 0 <= lo) and rounded up, or down: where an
// estimate puts a run's end, without a library call; runAround then settles the
// end with the test itself.
int32_t indexAtOrAbove(double v, int32_t lo, int32_t hi) {
    v = v > lo ? (v < hi ? v : hi) : lo;
    const int32_t i = static_cast<int32_t>(v);  // v >= 0: truncation rounds down
    return i < v ? i + 1 : i;
}

int32_t indexAtOrBelow(double v, int32_t lo, int32_t hi) {
    return static_cast<int32_t>(v > lo ? (v < hi ? v : hi) : lo);
}

// The run lo..hi of first..last (first >= 0) where holds(i), a test that once
// false stays false further from the disc's centre (as the disc's tests do):
// centre is the pixel nearest it, and from and to estimate the run's ends. lo is
// last + 1 and hi last when there is no run. The ends are settled with the test
// itself, so the run is exact whatever the estimates.
template <typename Holds>
void runAround(int32_t centre, double from, double to, int32_t first, int32_t last, Holds&& holds,
               int32_t& lo, int32_t& hi) {
    lo = last + 1;
    hi = last;
    if (first > last) return;
    centre = std::clamp(centre, first, last);
    if (!holds(centre)) return;
    lo = indexAtOrAbove(from, first, centre);
    hi = indexAtOrBelow(to, centre, last);
    while (lo > first && holds(lo - 1))
        --lo;
    while (!holds(lo))
        ++lo;
    while (hi < last && holds(hi + 1))
        ++hi;
    while (!holds(hi))
        --hi;
}

// Half the width of the disc's chord at height h from its centre.
double halfChord(double r, double h) {
    return std::sqrt(std::max(0.0, r * r - h * h));
}

// For count pixels from first on along one axis, the squared distances along it
// from the disc's centre c to each pixel's nearest and farthest points.
void axisReach(double c, int32_t first, size_t count, std::vector<double>& nearest,
               std::vector<double>& farthest) {
    nearest.resize(count);
    farthest.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const double d = (first + static_cast<int32_t>(k)) - c;
        nearest[k] = detail::discNearSquared(d);
        farthest[k] = detail::discFarSquared(d);
    }
}

// The disc over its box of pixels x0..x1, y0..y1, with the parts of its tests
// and areas that depend on one column, one row or one edge alone worked out
// once rather than per pixel or per corner. The tests and areas below combine
// these parts exactly as discCoverage does, so they give its bits. Kept per
// thread: once its buffers have grown, a disc allocates nothing.
struct DiscBox {
    double x = 0.0, y = 0.0, r = 0.0;
    int32_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    int32_t centre = 0;  // the column nearest the centre
    // Per column and per row: the squared distances along the axis to its
    // pixels' nearest and farthest points.
    std::vector<double> nearX, farX, nearY, farY;
    // Per row: half the widths of the runs it touches and covers whole, from
    // the chords at its nearest and farthest points. Only estimates, worked out
    // for all rows at once so that the square roots overlap.
    std::vector<double> touchHalf, wholeHalf;
    // Per column edge and per row edge, when neighbouring pixels agree on the
    // edges they share (see sharedEdges), by the fast path where it is taken.
    bool shared = false, fast = false;
    detail::RimEdges edges;
    std::vector<double> columnEdges, rowEdges;

    void set(double cx, double cy, double radius, int32_t left, int32_t right, int32_t top,
             int32_t bottom) {
        x = cx;
        y = cy;
        r = radius;
        x0 = left;
        x1 = right;
        y0 = top;
        y1 = bottom;
        centre = static_cast<int32_t>(
            std::clamp(std::nearbyint(x), static_cast<double>(x0), static_cast<double>(x1)));
        axisReach(x, x0, static_cast<size_t>(x1 - x0) + 1, nearX, farX);
        const size_t rows = static_cast<size_t>(y1 - y0) + 1;
        axisReach(y, y0, rows, nearY, farY);
        touchHalf.resize(rows);
        wholeHalf.resize(rows);
        for (size_t l = 0; l < rows; ++l) {
            const double dy = (y0 + static_cast<int32_t>(l)) - y;
            touchHalf[l] = halfChord(r, std::max(0.0, std::fabs(dy) - 0.5)) + 0.5;
            wholeHalf[l] = halfChord(r, std::fabs(dy) + 0.5) - 0.5;
        }
        shared = sharedEdges(x, x0, x1, columnEdges) && sharedEdges(y, y0, y1, rowEdges);
        if (!shared) return;
        fast = detail::fastRim();
        edges.set(columnEdges, rowEdges, r, fast);
    }

    // !discMisses and discCovers for the pixel in column i of the plane and row l
    // of the box.
    bool touches(int32_t i, size_t l) const { return !(nearX[i - x0] + nearY[l] >= r * r); }
    bool covers(int32_t i, size_t l) const { return farX[i - x0] + farY[l] <= r * r; }
};

using detail::Span;

// Where one disc falls on a plane: the runs of pixels it covers whole and the
// rim pixels it covers in part, with their coverage, as offsets into the plane.
struct DiscShape {
    struct Run {
        ptrdiff_t at;
        int32_t length;
    };
    std::vector<Run> whole;
    // The rim: rims pixels, then copies of the last up to the next block of
    // four, which blends the pixel twice from the same byte to the same byte.
    // The coverages lie within rimTolerance of the exact ones; a blend that
    // needs the exact ones for all the pixels puts them in their place.
    std::vector<ptrdiff_t> rimAt;
    mutable std::vector<double> rimCover;
    mutable double rimTolerance = 0.0;
    size_t rims = 0;
    detail::RimDisc disc;

    // What the shape is of: the disc's centre, radius and plane, as bits.
    std::array<uint32_t, 5> key{};
};

std::array<uint32_t, 5> shapeKey(float x, float y, float radius, int32_t PW, int32_t PH) {
    return {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(radius),
            static_cast<uint32_t>(PW), static_cast<uint32_t>(PH)};
}

// Row l's runs: the pixels the disc touches and, within them, those it covers
// whole; the rim is what lies between, left and right. The tests fail more the
// further a pixel lies from the centre, so each run is exactly the pixels
// passing its test: discCoverage takes the partial area of every rim pixel.
void rowRuns(const DiscBox& d, size_t l, Span& left, Span& whole, Span& right) {
    int32_t touchLo, touchHi, lo, hi;
    runAround(
        d.centre, d.x - d.touchHalf[l], d.x + d.touchHalf[l], d.x0, d.x1,
        [&](int32_t i) { return d.touches(i, l); }, touchLo, touchHi);
    runAround(
        d.centre, d.x - d.wholeHalf[l], d.x + d.wholeHalf[l], touchLo, touchHi,
        [&](int32_t i) { return d.covers(i, l); }, lo, hi);
    left = {touchLo - d.x0, lo - d.x0};
    whole = {lo - d.x0, hi + 1 - d.x0};
    right = {hi + 1 - d.x0, touchHi + 1 - d.x0};
}

// The rim where neighbouring pixels disagree on a shared edge: pixel by pixel.
size_t rimAlone(const DiscBox& d, const ptrdiff_t* starts, const Span* lefts, const Span* rights,
                size_t count, ptrdiff_t* at, double* cover) {
    size_t n = 0;
    for (size_t l = 0; l < count; ++l) {
        const double dy = (d.y0 + static_cast<int32_t>(l)) - d.y;
        for (const Span& s : {lefts[l], rights[l]})
            for (int32_t k = s.from; k < s.to; ++k, ++n) {
                at[n] = starts[l] + k;
                cover[n] = detail::discCoverage((d.x0 + k) - d.x, dy, d.r);
            }
    }
    return n;
}

// The shape of disc d on a plane PW pixels wide: each row's runs first, which
// bound the rim, then the rim's coverage.
void makeShape(DiscShape& shape, const DiscBox& d, int32_t PW) {
    thread_local std::vector<ptrdiff_t> starts;
    thread_local std::vector<Span> lefts, rights;
    const size_t count = static_cast<size_t>(d.y1 - d.y0) + 1;
    starts.resize(count);
    lefts.resize(count);
    rights.resize(count);
    shape.whole.clear();
    size_t rimSpans = 0;
    for (size_t l = 0; l < count; ++l) {
        starts[l] = ptrdiff_t{PW} * (d.y0 + static_cast<int64_t>(l)) + d.x0;
        Span whole;
        rowRuns(d, l, lefts[l], whole, rights[l]);
        if (!whole.empty()) shape.whole.push_back({starts[l] + whole.from, whole.size()});
        rimSpans += static_cast<size_t>(lefts[l].size() + rights[l].size());
    }
    shape.rimAt.resize(rimSpans + detail::kRimSlack);
    shape.rimCover.resize(rimSpans + detail::kRimSlack);
    ptrdiff_t* at = shape.rimAt.data();
    double* cover = shape.rimCover.data();
    const size_t n =
        d.shared ? detail::sharedRim(d.edges, d.r, starts.data(), lefts.data(), rights.data(),
                                     count, static_cast<size_t>(d.x1 - d.x0) + 2, at, cover, d.fast)
                 : rimAlone(d, starts.data(), lefts.data(), rights.data(), count, at, cover);
    // Copies of the last pixel fill the last block of four (see DiscShape).
    if (n > 0) {
        std::fill(at + n, at + rimSpans + detail::kRimSlack, at[n - 1]);
        std::fill(cover + n, cover + rimSpans + detail::kRimSlack, cover[n - 1]);
    }
    shape.rims = n;
    shape.rimTolerance = d.shared ? d.edges.tolerance : 0.0;
    shape.disc = {d.x, d.y, d.r, PW};
}

// The effects paint each disc into R, G and B in turn, so the last disc's shape
// is kept (per thread) for the calls that follow with the same disc. (The key
// starts out as no disc's: a disc's radius is above 0.)
const DiscShape& shapeOf(float x, float y, float radius, int32_t PW, int32_t PH, int32_t x0,
                         int32_t x1, int32_t y0, int32_t y1) {
    thread_local DiscShape last;
    thread_local DiscBox box;
    const std::array<uint32_t, 5> key = shapeKey(x, y, radius, PW, PH);
    if (last.key != key) {
        box.set(x, y, radius, x0, x1, y0, y1);
        makeShape(last, box, PW);
        last.key = key;
    }
    return last;
}

// A line through a blend's bytes in fixed point: p goes to
// (p * slope + offset) / 2^fraction, rounded down. For the slopes and offsets
// WholeBlend tries, p * slope + offset stays below 2^25; with 8 fraction bits
// a line is only taken where it stays below 2^16 for every byte.
struct Line {
    uint32_t slope = 0, offset = 0;
    int fraction = 16;

    uint32_t at(uint32_t p) const { return (p * slope + offset) >> fraction; }
};

void tableRun(uint8_t* __restrict p, const uint8_t* __restrict table, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        p[i] = table[p[i]];
}

#if defined(__x86_64__) && defined(__GNUC__)
#define WEX_PEN_LINE_AVX2 1

// The runs are short (a disc's chords), too short for a vectorised loop's body
// to take much of them. With AVX2 they go in blocks of 16 bytes, the last
// block ending at the run's end and overlapping the one before; its bytes are
// read before any of the run is written, so the overlap is written twice with
// the same values. Shorter runs, and processors without AVX2, take the table.
constexpr int32_t kLineBlock = 16;

// The line at sixteen bytes, 16 fraction bits: in 32-bit lanes, eight at a time.
struct WideLine {
    __m256i slope, offset;

    __attribute__((target("avx2"))) explicit WideLine(const Line& l)
        : slope(_mm256_set1_epi32(static_cast<int32_t>(l.slope))),
          offset(_mm256_set1_epi32(static_cast<int32_t>(l.offset))) {}

    __attribute__((target("avx2"))) __m256i words(__m128i p) const {
        const __m256i w = _mm256_cvtepu8_epi32(p);
        return _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(w, slope), offset), 16);
    }

    __attribute__((target("avx2"))) __m128i operator()(__m128i bytes) const {
        const __m256i low = words(bytes);
        const __m256i high = words(_mm_srli_si128(bytes, 8));
        // Every value of the line is a byte, so the saturating packs keep it whole.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
        return _mm_packus_epi16(_mm256_castsi256_si128(packed),
                                _mm256_extracti128_si256(packed, 1));
    }
};

// The line at sixteen bytes, 8 fraction bits: in 16-bit lanes, all at once.
struct NarrowLine {
    __m256i slope, offset;

    __attribute__((target("avx2"))) explicit NarrowLine(const Line& l)
        : slope(_mm256_set1_epi16(static_cast<int16_t>(l.slope))),
          offset(_mm256_set1_epi16(static_cast<int16_t>(l.offset))) {}

    __attribute__((target("avx2"))) __m128i operator()(__m128i bytes) const {
        const __m256i w = _mm256_cvtepu8_epi16(bytes);
        const __m256i v =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(w, slope), offset), 8);
        return _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    }
};

template <typename Block>
__attribute__((target("avx2"))) void lineRuns(uint8_t* P, const std::vector<DiscShape::Run>& runs,
                                              const Block& line, const uint8_t* table) {
    for (const DiscShape::Run& run : runs) {
        uint8_t* p = P + run.at;
        const int32_t n = run.length;
        if (n < kLineBlock) {
            tableRun(p, table, n);
            continue;
        }
        auto* last = reinterpret_cast<__m128i*>(p + n - kLineBlock);
        const __m128i lastBlock = line(_mm_loadu_si128(last));
        for (int32_t i = 0; i + kLineBlock < n; i += kLineBlock) {
            auto* block = reinterpret_cast<__m128i*>(p + i);
            _mm_storeu_si128(block, line(_mm_loadu_si128(block)));
        }
        _mm_storeu_si128(last, lastBlock);
    }
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

// A pixel the disc covers whole takes penBlend at the full strength: a function
// of its byte alone, tabulated and kept (per thread) while the value and
// strength stay the same, as they do for every flake of an effect. The table's
// bytes all but always lie on a line in 16-bit fixed point, and vector
// registers work out the line where they cannot look up the table; the line stands in
// for the table only once it has been checked to give all 256 of its bytes.
// (Blends whose halves round to even, as at strength 0.5, step unevenly and
// keep the table.)
class WholeBlend {
  public:
    void set(double value, double strength) {
        if (value == value_ && strength == strength_) return;
        for (int32_t p = 0; p < 256; ++p)
            bytes_[p] = detail::penBlend(static_cast<uint8_t>(p), value, strength);
        onLine_ = fitLine();
        value_ = value;
        strength_ = strength;
    }

    void apply(uint8_t* P, const std::vector<DiscShape::Run>& runs) const {
#ifdef WEX_PEN_LINE_AVX2
        if (onLine_ && haveAvx2()) {
            if (line_.fraction == 8)
                lineRuns(P, runs, NarrowLine(line_), bytes_.data());
            else
                lineRuns(P, runs, WideLine(line_), bytes_.data());
            return;
        }
#endif
        for (const DiscShape::Run& run : runs)
            tableRun(P + run.at, bytes_.data(), run.length);
    }

  private:
    // A line giving the table's first and last bytes has a slope within
    // 2^fraction / 255 of 2^fraction (last - first) / 255: a few candidates,
    // each tried with the least offset that reaches every byte. A line in 8
    // fraction bits, which 16-bit lanes take, is tried first.
    bool fitLine() {
        return fitLine(8, 1 << 16) || fitLine(16, uint32_t{1} << 25);
    }

    bool fitLine(int fraction, uint32_t limit) {
        const int64_t scale = int64_t{1} << fraction;
        const int64_t rise = int64_t{bytes_[255]} - bytes_[0];
        const int64_t lowest = std::max<int64_t>(0, (rise - 1) * scale / 255);
        const int64_t highest = (rise + 1) * scale / 255 + 1;
        for (int64_t slope = lowest; slope <= highest; ++slope) {
            int64_t offset = 0;
            for (int32_t p = 0; p < 256; ++p)
                offset = std::max(offset, int64_t{bytes_[p]} * scale - p * slope);
            if (255 * slope + offset >= limit) continue;
            line_ = {static_cast<uint32_t>(slope), static_cast<uint32_t>(offset), fraction};
            if (givesTable()) return true;
        }
        return false;
    }

    bool givesTable() const {
        for (uint32_t p = 0; p < 256; ++p)
            if (line_.at(p) != bytes_[p]) return false;
        return true;
    }

    double value_ = 0.0, strength_ = -1.0;
    std::array<uint8_t, 256> bytes_{};
    bool onLine_ = false;
    Line line_;
};

// A rim pixel takes the blend at its share of the strength.
void paintRim(uint8_t* P, const DiscShape& shape, double value, double strength) {
    const ptrdiff_t* at = shape.rimAt.data();
    if (shape.rimTolerance > 0.0 &&
        detail::rimNeedsExactCover(value, strength, shape.rimTolerance)) {
        for (size_t n = 0; n < shape.rims; ++n)
            shape.rimCover[n] = detail::exactCover(shape.disc, at[n]);
        std::fill(shape.rimCover.begin() + shape.rims, shape.rimCover.end(),
                  shape.rims > 0 ? shape.rimCover[shape.rims - 1] : 0.0);
        shape.rimTolerance = 0.0;
    }
    if (detail::fastRim()) {
        detail::blendRim(P, at, shape.rimCover.data(), shape.rims, value, strength,
                         shape.rimTolerance, shape.disc);
        return;
    }
    const double* cover = shape.rimCover.data();
    for (size_t n = 0; n < shape.rims; ++n)
        P[at[n]] = detail::penBlend(P[at[n]], value, cover[n] * strength);
}

void paint(uint8_t* P, const DiscShape& shape, double value, double strength) {
    thread_local WholeBlend whole;
    whole.set(value, strength);
    whole.apply(P, shape.whole);
    paintRim(P, shape, value, strength);
}

}  // namespace

void AAcpen(uint8_t* P, float x, float y, float radius, float value, float opacity, int32_t PW,
            int32_t PH) {
    if (PW <= 0 || PH <= 0) return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(value) || !(radius > 0.0f) ||
        !std::isfinite(radius) || !(opacity > 0.0f))
        return;
    const double r = radius;
    const double strength = std::min(1.0, static_cast<double>(opacity));
    int32_t x0, x1, y0, y1;
    indexRange(x - r - 0.5, x + r + 0.5, PW, x0, x1);
    indexRange(y - r - 0.5, y + r + 0.5, PH, y0, y1);
    if (x0 > x1 || y0 > y1) return;
    paint(P, shapeOf(x, y, radius, PW, PH, x0, x1, y0, y1), value, strength);
}

}  // namespace wex::filterlib
