// The anti-aliased round pen.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "filterlib/filterlib.h"
#include "filterlib/integer_convolve.h"
#include "filterlib/pen_rim.h"
#include "filterlib/pixel_math.h"
#include "pixels/row_kernel.h"

namespace wex::filterlib {

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define WEX_PEN_AVX2 1

// The processor runs AVX2 and no lower level is asked for (tests ask for each
// in turn).
bool haveAvx2() {
    return detail::activeVectorLevel() >= detail::VectorLevel::avx2;
}
#endif

// First and last index of 0..n-1 within [lo, hi]; first > last when none. The
// bounds are limited before conversion so that far-off discs cannot overflow.
void indexRange(double lo, double hi, int32_t n, int32_t& first, int32_t& last) {
    first = static_cast<int32_t>(std::clamp(std::ceil(lo), 0.0, static_cast<double>(n)));
    last = static_cast<int32_t>(std::clamp(std::floor(hi), -1.0, static_cast<double>(n - 1)));
}

// Whether, for every pixel index i (0 <= i < 2^31), i - c and (i - c) +- 0.5
// come out exact. They do when c is a float with 8 <= |c| < 2^23: its last
// bit is worth from 2^-20 to 2^-1, so each is a multiple of that bit and below
// 2^32 in size, which takes at most 52 of a double's 53 bits. At c = 0 they
// are whole numbers and halves.
bool edgesExact(double c) {
    const double size = std::fabs(c);
    const bool isFloat = static_cast<double>(static_cast<float>(c)) == c;
    return c == 0.0 || (isFloat && size >= 8.0 && size < 8388608.0);
}

// The edges of pixels first..last along one axis, relative to the disc's
// centre c: edge k is the left edge of pixel first + k and the right edge of the
// pixel before. The pixels' own coverage works the two out apart; they agree
// whenever the differences are exact, which is all but always, and are
// compared only where that is not shown beforehand. False when they do not
// agree, and the pixels then work out their edges themselves.
bool sharedEdges(double c, int32_t first, int32_t last, std::vector<double>& edges) {
    const int32_t n = last - first + 1;
    edges.resize(static_cast<size_t>(n) + 1);
    double* e = edges.data();
    e[0] = (first - c) - 0.5;
    for (int32_t k = 0; k < n; ++k)
        e[k + 1] = ((first + k) - c) + 0.5;
    if (edgesExact(c)) return true;
    int32_t differ = 0;
    for (int32_t k = 1; k < n; ++k)
        differ |= e[k] != ((first + k) - c) - 0.5 ? 1 : 0;
    return differ == 0;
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

// Half the width of the disc's chord at the height whose square is h2.
double halfChord(double r, double h2) {
    return std::sqrt(std::max(0.0, r * r - h2));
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
    // Per row (rounded up to a multiple of four): the squared distances along
    // the axis to its pixels' nearest and farthest points.
    std::vector<double> nearY, farY;
    // Per row, where settled is set: the columns that end the run of pixels
    // the disc touches and the run it covers whole (see settleRows).
    std::vector<int32_t> touchLo, touchHi, wholeLo, wholeHi;
    std::vector<uint8_t> settled;
    // Per column edge and per row edge, when neighbouring pixels agree on the
    // edges they share (see sharedEdges), by the fast path where it is taken.
    bool shared = false;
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
        settleRows();
        shared = sharedEdges(x, x0, x1, columnEdges) && sharedEdges(y, y0, y1, rowEdges);
        if (!shared) return;
        edges.set(columnEdges, rowEdges, r, detail::fastRim());
    }

    // !discMisses and discCovers for the pixel in column i of the plane and row l
    // of the box.
    bool touches(int32_t i, size_t l) const {
        return !(detail::discNearSquared(i - x) + nearY[l] >= r * r);
    }
    bool covers(int32_t i, size_t l) const {
        return detail::discFarSquared(i - x) + farY[l] <= r * r;
    }

    void settleRows();
#ifdef WEX_PEN_AVX2
    void settleRowsFourAtOnce(size_t rows);
#endif
};

#ifdef WEX_PEN_AVX2
// The disc's tests on four rows at once, for one column a row given as a
// double: discMisses and discCovers with the same bits. Rounding to nearest
// treats a value and its negation alike, so with d = i - x the larger of
// d - 0.5 and -(d + 0.5) is |d| - 0.5, rounded as either, and the larger of
// |d - 0.5| and |d + 0.5| is |d| + 0.5: discNearSquared and discFarSquared
// in fewer steps.
struct FourRows {
    __m256d x, rr, nearY, farY;

    template <bool kWhole>
    __attribute__((target("avx2"))) __m256d holds(__m256d i) const {
        const __m256d half = _mm256_set1_pd(0.5);
        const __m256d away = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(i, x));
        if constexpr (kWhole) {
            const __m256d farthest = _mm256_add_pd(away, half);
            const __m256d sum = _mm256_add_pd(_mm256_mul_pd(farthest, farthest), farY);
            return _mm256_cmp_pd(sum, rr, _CMP_LE_OQ);
        } else {
            const __m256d nearest = _mm256_max_pd(_mm256_setzero_pd(), _mm256_sub_pd(away, half));
            const __m256d sum = _mm256_add_pd(_mm256_mul_pd(nearest, nearest), nearY);
            return _mm256_cmp_pd(sum, rr, _CMP_NGE_UQ);
        }
    }
};

__attribute__((target("avx2"))) __m256d allSet() {
    return _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
}

__attribute__((target("avx2"))) __m256d notSet(__m256d mask) {
    return _mm256_xor_pd(mask, allSet());
}

// Whether lo..hi, estimates of the ends of a run about the centre column
// within first..last, are its ends: the test holds at both, and fails one
// column further out (or the box ends there). The test fails more the further
// out a column lies, so then the run is exactly lo..hi.
template <bool kWhole>
__attribute__((target("avx2"))) __m256d areEnds(const FourRows& rows, __m256d lo, __m256d hi,
                                                __m256d first, __m256d last) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d loBounded = _mm256_or_pd(_mm256_cmp_pd(lo, first, _CMP_EQ_OQ),
                                           notSet(rows.holds<kWhole>(_mm256_sub_pd(lo, one))));
    const __m256d hiBounded = _mm256_or_pd(_mm256_cmp_pd(hi, last, _CMP_EQ_OQ),
                                           notSet(rows.holds<kWhole>(_mm256_add_pd(hi, one))));
    return _mm256_and_pd(_mm256_and_pd(loBounded, hiBounded),
                         _mm256_and_pd(rows.holds<kWhole>(lo), rows.holds<kWhole>(hi)));
}

// v rounded up and held to lo..hi, or rounded down.
__attribute__((target("avx2"))) __m256d heldCeil(__m256d v, __m256d lo, __m256d hi) {
    return _mm256_min_pd(_mm256_max_pd(_mm256_ceil_pd(v), lo), hi);
}

__attribute__((target("avx2"))) __m256d heldFloor(__m256d v, __m256d lo, __m256d hi) {
    return _mm256_min_pd(_mm256_max_pd(_mm256_floor_pd(v), lo), hi);
}

__attribute__((target("avx2"))) void storeColumns(int32_t* to, __m256d columns) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_cvttpd_epi32(columns));
}

// The rows four at a time: their runs' ends estimated from the chords at the
// pixels' nearest and farthest points, then confirmed by the tests
// themselves; rows where an estimate is off stay open. A row where the disc
// misses the centre column has no run, one where it does not cover it whole
// no run of whole pixels; their ends are then where rowRuns ends empty runs.
__attribute__((target("avx2"))) void DiscBox::settleRowsFourAtOnce(size_t rows) {
    const __m256d rr = _mm256_set1_pd(r * r), cx = _mm256_set1_pd(x);
    const __m256d first = _mm256_set1_pd(x0), last = _mm256_set1_pd(x1);
    const __m256d middle = _mm256_set1_pd(centre);
    const __m256d zero = _mm256_setzero_pd(), half = _mm256_set1_pd(0.5);
    const __m256d one = _mm256_set1_pd(1.0);
    // The centre column's own distances, as touches and covers take them.
    const __m256d nearCentre = _mm256_set1_pd(detail::discNearSquared(centre - x));
    const __m256d farCentre = _mm256_set1_pd(detail::discFarSquared(centre - x));
    for (size_t l = 0; l < rows; l += 4) {
        const FourRows four{cx, rr, _mm256_loadu_pd(&nearY[l]), _mm256_loadu_pd(&farY[l])};
        const __m256d touchHalf =
            _mm256_add_pd(_mm256_sqrt_pd(_mm256_max_pd(zero, _mm256_sub_pd(rr, four.nearY))), half);
        const __m256d wholeHalf =
            _mm256_sub_pd(_mm256_sqrt_pd(_mm256_max_pd(zero, _mm256_sub_pd(rr, four.farY))), half);
        __m256d tLo = heldCeil(_mm256_sub_pd(cx, touchHalf), first, middle);
        __m256d tHi = heldFloor(_mm256_add_pd(cx, touchHalf), middle, last);
        __m256d wLo = heldCeil(_mm256_sub_pd(cx, wholeHalf), first, middle);
        __m256d wHi = heldFloor(_mm256_add_pd(cx, wholeHalf), middle, last);
        const __m256d touched =
            _mm256_cmp_pd(_mm256_add_pd(nearCentre, four.nearY), rr, _CMP_NGE_UQ);
        const __m256d whole = _mm256_and_pd(
            touched, _mm256_cmp_pd(_mm256_add_pd(farCentre, four.farY), rr, _CMP_LE_OQ));
        // rowRuns looks for the whole run within the touched one.
        const __m256d within =
            _mm256_and_pd(_mm256_cmp_pd(wLo, tLo, _CMP_GE_OQ), _mm256_cmp_pd(wHi, tHi, _CMP_LE_OQ));
        const __m256d wholeKnown = _mm256_or_pd(
            notSet(whole), _mm256_and_pd(within, areEnds<true>(four, wLo, wHi, first, last)));
        const __m256d known =
            _mm256_or_pd(notSet(touched),
                         _mm256_and_pd(areEnds<false>(four, tLo, tHi, first, last), wholeKnown));
        tLo = _mm256_blendv_pd(_mm256_add_pd(last, one), tLo, touched);
        tHi = _mm256_blendv_pd(last, tHi, touched);
        wLo = _mm256_blendv_pd(_mm256_add_pd(tHi, one), wLo, whole);
        wHi = _mm256_blendv_pd(tHi, wHi, whole);
        storeColumns(&touchLo[l], tLo);
        storeColumns(&touchHi[l], tHi);
        storeColumns(&wholeLo[l], wLo);
        storeColumns(&wholeHi[l], wHi);
        const int mask = _mm256_movemask_pd(known);
        for (size_t k = 0; k < 4; ++k)
            settled[l + k] = static_cast<uint8_t>((mask >> k) & 1);
    }
}
#endif

// The rows' reaches, and the ends of their runs where four rows at a time
// settle them; rowRuns walks the tests in the rows left open.
void DiscBox::settleRows() {
    const size_t rows = static_cast<size_t>(y1 - y0) + 1;
    const size_t padded = (rows + 3) & ~size_t{3};
    axisReach(y, y0, padded, nearY, farY);
    for (std::vector<int32_t>* ends : {&touchLo, &touchHi, &wholeLo, &wholeHi})
        ends->resize(padded);
    settled.assign(padded, 0);
#ifdef WEX_PEN_AVX2
    if (haveAvx2()) settleRowsFourAtOnce(rows);
#endif
}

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
// Rows settleRows left open walk the tests from estimates of the runs' ends.
void rowRuns(const DiscBox& d, size_t l, Span& left, Span& whole, Span& right) {
    int32_t touchLo, touchHi, lo, hi;
    if (d.settled[l]) {
        touchLo = d.touchLo[l];
        touchHi = d.touchHi[l];
        lo = d.wholeLo[l];
        hi = d.wholeHi[l];
    } else {
        const double touchHalf = halfChord(d.r, d.nearY[l]) + 0.5;
        const double wholeHalf = halfChord(d.r, d.farY[l]) - 0.5;
        runAround(
            d.centre, d.x - touchHalf, d.x + touchHalf, d.x0, d.x1,
            [&](int32_t i) { return d.touches(i, l); }, touchLo, touchHi);
        runAround(
            d.centre, d.x - wholeHalf, d.x + wholeHalf, touchLo, touchHi,
            [&](int32_t i) { return d.covers(i, l); }, lo, hi);
    }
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
    // Each row's whole run is written, and counted only when it is not empty:
    // no branch on it, and no reloading of the buffers' addresses.
    shape.whole.resize(count);
    DiscShape::Run* runs = shape.whole.data();
    ptrdiff_t* start = starts.data();
    Span* left = lefts.data();
    Span* right = rights.data();
    size_t wholeRuns = 0, rimSpans = 0;
    for (size_t l = 0; l < count; ++l) {
        start[l] = ptrdiff_t{PW} * (d.y0 + static_cast<int64_t>(l)) + d.x0;
        Span whole;
        rowRuns(d, l, left[l], whole, right[l]);
        runs[wholeRuns] = {start[l] + whole.from, whole.size()};
        wholeRuns += whole.empty() ? 0 : 1;
        rimSpans += static_cast<size_t>(left[l].size() + right[l].size());
    }
    shape.whole.resize(wholeRuns);
    shape.rimAt.resize(rimSpans + detail::kRimSlack);
    shape.rimCover.resize(rimSpans + detail::kRimSlack);
    ptrdiff_t* at = shape.rimAt.data();
    double* cover = shape.rimCover.data();
    const size_t n =
        d.shared ? detail::sharedRim(d.edges, d.r, starts.data(), lefts.data(), rights.data(),
                                     count, static_cast<size_t>(d.x1 - d.x0) + 2, at, cover)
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

// Callers painting one plane at a time (AAcpen) paint each disc into R, G and B
// in turn, so the last disc's shape is kept (per thread) for the calls that
// follow with the same disc. (The key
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

// A line in 8 fraction bits, once more as the high half of a 16-bit product
// plus a whole number, which takes fewer steps: with offset = 256 q + r
// (0 <= r < 256) and low the least whole number with low * slope >= 256 r,
// (p * slope + offset) >> 8 = ((256 p + low) * slope >> 16) + q. For
// low * slope / 256 lies in r..r + 1 when 0 < slope <= 256, and p * slope + r
// is a whole number, so adding less than 1 to it changes no quotient by 256;
// a slope of 0 gives q on both sides. 256 p + low fits a 16-bit lane where
// low < 256. The line is still checked against all 256 bytes before use.
struct HighLine {
    uint32_t slope = 0, low = 0, whole = 0;

    uint32_t at(uint32_t p) const { return (((256 * p + low) * slope) >> 16) + whole; }
};

// The line in that form, where it takes one.
bool asHighLine(const Line& line, HighLine& high) {
    if (line.fraction != 8 || line.slope > 256) return false;
    const uint32_t r = line.offset % 256;
    high.slope = line.slope;
    high.low = line.slope == 0 ? 0 : (256 * r + line.slope - 1) / line.slope;
    high.whole = line.offset / 256;
    return high.low < 256;
}

void tableRun(uint8_t* __restrict p, const uint8_t* __restrict table, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        p[i] = table[p[i]];
}

#ifdef WEX_PEN_AVX2

// The line at 8 fraction bits: in 16-bit lanes.
struct NarrowLine {
    __m256i slope, offset;

    __attribute__((target("avx2"))) explicit NarrowLine(const Line& l)
        : slope(_mm256_set1_epi16(static_cast<int16_t>(l.slope))),
          offset(_mm256_set1_epi16(static_cast<int16_t>(l.offset))) {}

    __attribute__((target("avx2"))) __m256i words(__m256i w) const {
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(w, slope), offset), 8);
    }
};

// The line at 16 fraction bits: in 32-bit lanes.
struct WideLine {
    __m256i slope, offset;

    __attribute__((target("avx2"))) explicit WideLine(const Line& l)
        : slope(_mm256_set1_epi32(static_cast<int32_t>(l.slope))),
          offset(_mm256_set1_epi32(static_cast<int32_t>(l.offset))) {}

    __attribute__((target("avx2"))) __m256i dwords(__m256i d) const {
        return _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(d, slope), offset), 16);
    }

    __attribute__((target("avx2"))) __m256i words(__m256i w) const {
        const __m256i zero = _mm256_setzero_si256();
        return _mm256_packus_epi32(dwords(_mm256_unpacklo_epi16(w, zero)),
                                   dwords(_mm256_unpackhi_epi16(w, zero)));
    }
};

// The high-half line at 32 bytes: each byte under the low number makes
// 256 p + low in a 16-bit lane.
struct HighLineBlock {
    __m256i slope, low, whole;

    __attribute__((target("avx2"))) explicit HighLineBlock(const HighLine& l)
        : slope(_mm256_set1_epi16(static_cast<int16_t>(l.slope))),
          low(_mm256_set1_epi8(static_cast<char>(l.low))),
          whole(_mm256_set1_epi8(static_cast<char>(l.whole))) {}
};

__attribute__((target("avx2"))) __m256i onLine(const HighLineBlock& line, __m256i bytes) {
    const __m256i below = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(line.low, bytes), line.slope);
    const __m256i above = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(line.low, bytes), line.slope);
    return _mm256_add_epi8(_mm256_packus_epi16(below, above), line.whole);
}

// The line at 32 bytes, in the 16-bit lanes of two registers. Unpacking each
// 128-bit half against zero and packing back keeps the bytes in their order;
// every value of the line is a byte, so the saturating packs keep it whole.
template <typename Block>
__attribute__((target("avx2"))) __m256i onLine(const Block& line, __m256i bytes) {
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packus_epi16(line.words(_mm256_unpacklo_epi8(bytes, zero)),
                               line.words(_mm256_unpackhi_epi8(bytes, zero)));
}

// The runs are short (a disc's chords, 30 bytes on average), so what a run
// costs beyond its bytes counts. A run is laid in blocks that cover it
// exactly, the last block ending at the run's end and overlapping the one
// before where the length is no multiple of the block: from 32 bytes on, in
// 32-byte blocks; from 16, as two 16-byte halves of one register; from 8, as
// two 8-byte quarters. Every block is read before the overlap is written, so
// the overlap is written twice with the same values. Shorter runs take the
// table.
template <typename Block>
__attribute__((target("avx2"))) void lineRun32(uint8_t* p, int32_t n, const Block& line) {
    auto* last = reinterpret_cast<__m256i*>(p + n - 32);
    const __m256i lastBlock = onLine(line, _mm256_loadu_si256(last));
    for (int32_t i = 0; i + 32 < n; i += 32) {
        auto* block = reinterpret_cast<__m256i*>(p + i);
        _mm256_storeu_si256(block, onLine(line, _mm256_loadu_si256(block)));
    }
    _mm256_storeu_si256(last, lastBlock);
}

template <typename Block>
__attribute__((target("avx2"))) void lineRun16(uint8_t* p, int32_t n, const Block& line) {
    auto* first = reinterpret_cast<__m128i*>(p);
    auto* last = reinterpret_cast<__m128i*>(p + n - 16);
    const __m256i both = onLine(line, _mm256_loadu2_m128i(last, first));
    _mm256_storeu2_m128i(last, first, both);
}

template <typename Block>
__attribute__((target("avx2"))) void lineRun8(uint8_t* p, int32_t n, const Block& line) {
    auto* first = reinterpret_cast<__m128i*>(p);
    auto* last = reinterpret_cast<__m128i*>(p + n - 8);
    const __m128i both = _mm256_castsi256_si128(onLine(
        line,
        _mm256_castsi128_si256(_mm_unpacklo_epi64(_mm_loadl_epi64(first), _mm_loadl_epi64(last)))));
    _mm_storel_epi64(first, both);
    _mm_storel_epi64(last, _mm_unpackhi_epi64(both, both));
}

template <typename Block>
__attribute__((target("avx2"))) void lineRuns(uint8_t* P, const std::vector<DiscShape::Run>& runs,
                                              const Block& line, const uint8_t* table) {
    for (const DiscShape::Run& run : runs) {
        uint8_t* p = P + run.at;
        const int32_t n = run.length;
        if (n >= 32)
            lineRun32(p, n, line);
        else if (n >= 16)
            lineRun16(p, n, line);
        else if (n >= 8)
            lineRun8(p, n, line);
        else
            tableRun(p, table, n);
    }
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
        high_ = onLine_ && asHighLine(line_, highLine_) && givesTable(highLine_);
        value_ = value;
        strength_ = strength;
    }

    void apply(uint8_t* P, const std::vector<DiscShape::Run>& runs) const {
#ifdef WEX_PEN_AVX2
        if (onLine_ && haveAvx2()) {
            if (high_)
                lineRuns(P, runs, HighLineBlock(highLine_), bytes_.data());
            else if (line_.fraction == 8)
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
            if (givesTable(line_)) return true;
        }
        return false;
    }

    template <typename AnyLine>
    bool givesTable(const AnyLine& line) const {
        for (uint32_t p = 0; p < 256; ++p)
            if (line.at(p) != bytes_[p]) return false;
        return true;
    }

    double value_ = 0.0, strength_ = -1.0;
    std::array<uint8_t, 256> bytes_{};
    bool onLine_ = false, high_ = false;
    Line line_;
    HighLine highLine_;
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
    detail::blendRim(P, at, shape.rimCover.data(), shape.rims, value, strength, shape.rimTolerance,
                     shape.disc);
}

// Each plane whole before the next, as separate calls paint them, so planes
// that share bytes take the same blends. Going through the planes a run at a
// time would be no faster: planes of one size often lie at the same offset in
// their memory pages, and a load waits for a store to the same offset just
// before it; and the rim right after the runs finds the plane's rows in the
// nearest cache.
void paint(std::span<uint8_t* const> planes, const DiscShape& shape, double value,
           double strength) {
    thread_local WholeBlend whole;
    whole.set(value, strength);
    for (uint8_t* P : planes) {
        whole.apply(P, shape.whole);
        paintRim(P, shape, value, strength);
    }
}

}  // namespace

void AAcpen(uint8_t* P, float x, float y, float radius, float value, float opacity, int32_t PW,
            int32_t PH) {
    AAcpenPlanes({&P, 1}, x, y, radius, value, opacity, PW, PH);
}

void AAcpenPlanes(std::span<uint8_t* const> planes, float x, float y, float radius, float value,
                  float opacity, int32_t PW, int32_t PH) {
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
    paint(planes, shapeOf(x, y, radius, PW, PH, x0, x1, y0, y1), value, strength);
}

}  // namespace wex::filterlib
