// The round pen's rim, by the exact path and by the fast one (see pen_rim.h).
#include "filterlib/pen_rim.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "filterlib/integer_convolve.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define WEX_RIM_AVX2 1
#endif

namespace wex::filterlib::detail {

namespace {

// The tolerance of the fast path's coverage, over r^2. Proven below: the fast
// coverage lies within r^2 129 u (below r^2 2^-45, u = 2^-53) of the exact
// one; the tolerance keeps a margin of 2^13 over that, so that nothing in the
// proof needs to be tight.
constexpr double kToleranceOverSquare = 0x1p-32;

// The bound on a blend's distance from the exact one,
// |D| s (2 E + kBlendUnitSlack) + kBlendSlack (proof beside blendRimFast).
constexpr double kBlendUnitSlack = 0x1p-49;
constexpr double kBlendSlack = 0x1p-40;

// The bound for every byte at once: |D| is at most the value's distance from
// the further of 0 and 255.
double blendBound(double value, double strength, double tolerance) {
    const double reach = std::max(std::fabs(value), std::fabs(value - 255.0));
    return reach * strength * (2.0 * tolerance + kBlendUnitSlack) + kBlendSlack;
}

void setExact(const std::vector<double>& columns, const std::vector<double>& rows, double r,
              RimEdges& edges) {
    for (size_t k = 0; k < columns.size(); ++k) {
        const DiscAcross a = discAcross(columns[k], r);
        edges.sign[k] = a.sign;
        edges.held[k] = a.held;
        edges.heldSquared[k] = a.heldSquared;
        edges.arc[k] = a.arc;
    }
    for (size_t l = 0; l < rows.size(); ++l)
        edges.up[l] = discUp(rows[l], r);
}

// The column edges from..to on a row edge at which the rim of the spans above
// and below it needs the quadrant areas; false when both spans are empty.
bool edgeColumns(Span above, Span below, int32_t& from, int32_t& to) {
    if (above.empty() && below.empty()) return false;
    from = above.empty()   ? below.from
           : below.empty() ? above.from
                           : std::min(above.from, below.from);
    to = above.empty() ? below.to : below.empty() ? above.to : std::max(above.to, below.to);
    return true;
}

// The quadrant areas on one row edge at the column edges of the spans above
// and below it (q[k] at the left edge of column k).
void edgeQuadrants(const RimEdges& edges, const DiscUp& e, double r, Span above, Span below,
                   double* q) {
    int32_t from, to;
    if (!edgeColumns(above, below, from, to)) return;
    for (int32_t k = from; k <= to; ++k)
        q[k] = discQuadrantArea(edges.across(static_cast<size_t>(k)), e, r);
}

// The exact path. Neighbouring pixels share corners: the quadrant areas are
// worked out once per row edge, at the columns of the rim on either side of it.
size_t sharedRimExact(const RimEdges& edges, double r, const ptrdiff_t* starts, const Span* lefts,
                      const Span* rights, size_t count, size_t columns, ptrdiff_t* at,
                      double* cover) {
    thread_local std::vector<double> quadrants;
    quadrants.resize(2 * columns);
    double* top = quadrants.data();
    double* bottom = top + columns;
    const std::vector<DiscUp>& up = edges.up;
    edgeQuadrants(edges, up[0], r, {}, lefts[0], top);
    edgeQuadrants(edges, up[0], r, {}, rights[0], top);
    size_t n = 0;
    for (size_t l = 0; l < count; ++l) {
        const bool last = l + 1 == count;
        edgeQuadrants(edges, up[l + 1], r, lefts[l], last ? Span{} : lefts[l + 1], bottom);
        edgeQuadrants(edges, up[l + 1], r, rights[l], last ? Span{} : rights[l + 1], bottom);
        for (const Span& s : {lefts[l], rights[l]})
            for (int32_t k = s.from; k < s.to; ++k, ++n) {
                at[n] = starts[l] + k;
                cover[n] = discPixelArea(top[k], top[k + 1], bottom[k], bottom[k + 1]);
            }
        std::swap(top, bottom);
    }
    return n;
}

#ifdef WEX_RIM_AVX2

#define WEX_RIM_TARGET __attribute__((target("avx2,fma"), always_inline)) inline

// The fast asin, for 0 <= z <= 1.
//
// asin(y) = sum over n >= 0 of c_n y^(2n+1), with c_0 = 1 and
// c_(n+1) = c_n (2n+1)^2 / ((2n+2)(2n+3)): every c_n is positive and they fall.
// For 0 <= y <= 1/2 this takes y + y w P(w), w = y^2, P the series' terms
// n = 1..22 over y^3. For z > 1/2 it takes pi/2 - 2 asin(y) with
// y = sqrt((1 - z) / 2) <= 1/2, the same identity glibc's and fdlibm's asin use.
//
// Error, for 0 <= y <= 1/2 (u = 2^-53):
// - the terms left out: below c_23 y^47 / (1 - y^2) <= 0.00249 * 2^-47 * 4/3,
//   less than 2^-55 < 0.25 u;
// - the coefficients, each worked out in doubles by the recurrence with
//   relative error at most 3n u: at most sum 3n u c_n 4^-n / 2 < 0.1 u;
// - Estrin's scheme with fused steps, on positive coefficients and w >= 0, so
//   that nothing cancels: the roundings a term meets on its way to P, in the
//   fused steps (three to five) and in the powers of w it is multiplied by
//   (w = y^2 with one rounding, each squaring doubling them and adding one, up
//   to w^16 with 31), add up to at most 42 (for the term times w w^4 w^16),
//   so P is within 45 u relative; with
//   the products y w and (y w) P, y w P is within 47 u relative, and
//   y w P <= asin(1/2) - 1/2 < 0.024: below 1.13 u; the last step adds y in
//   the same rounding;
// - the rounding of the result, at most u asin(1/2) < 0.53 u.
// So |result - asin(y)| <= 2.1 u. For z > 1/2: 1 - z is exact (Sterbenz) and
// so is halving it; the square root's rounding moves y by at most u y, and
// asin(y) by at most u y / sqrt(1 - y^2) <= 0.58 u; so 2 asin(y) is off by at
// most 5.4 u, pi/2 in a double by 0.6 u, and the subtraction rounds by at most
// u pi/2 < 1.6 u: |result - asin(z)| <= 7.6 u. In all, within 8 u of asin,
// which the test measures, with glibc's asin, against the x87's over tens of
// millions of arguments, the ends included.
constexpr int kAsinTerms = 22;

constexpr std::array<double, kAsinTerms> asinSeries() {
    std::array<double, kAsinTerms> c{};
    double term = 1.0;
    for (int n = 0; n < kAsinTerms; ++n) {
        term = term * ((2.0 * n + 1.0) * (2.0 * n + 1.0)) / ((2.0 * n + 2.0) * (2.0 * n + 3.0));
        c[n] = term;  // c_(n+1)
    }
    return c;
}

constexpr std::array<double, kAsinTerms> kAsin = asinSeries();

WEX_RIM_TARGET __m256d asin4(__m256d z) {
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d reduced = _mm256_cmp_pd(z, half, _CMP_GT_OQ);
    const __m256d y = _mm256_blendv_pd(
        z, _mm256_sqrt_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), z), half)), reduced);
    const __m256d w = _mm256_mul_pd(y, y);
    // P(w) by Estrin's scheme: neighbouring terms joined by w, neighbouring
    // pairs by w^2, and so on, so that the steps overlap.
    static_assert(kAsinTerms == 22);
    const __m256d w2 = _mm256_mul_pd(w, w);
    const __m256d w4 = _mm256_mul_pd(w2, w2);
    const __m256d w8 = _mm256_mul_pd(w4, w4);
    const __m256d w16 = _mm256_mul_pd(w8, w8);
    __m256d pairs[11];
    for (int i = 0; i < 11; ++i)
        pairs[i] =
            _mm256_fmadd_pd(_mm256_set1_pd(kAsin[2 * i + 1]), w, _mm256_set1_pd(kAsin[2 * i]));
    const __m256d q0 = _mm256_fmadd_pd(pairs[1], w2, pairs[0]);
    const __m256d q1 = _mm256_fmadd_pd(pairs[3], w2, pairs[2]);
    const __m256d q2 = _mm256_fmadd_pd(pairs[5], w2, pairs[4]);
    const __m256d q3 = _mm256_fmadd_pd(pairs[7], w2, pairs[6]);
    const __m256d q4 = _mm256_fmadd_pd(pairs[9], w2, pairs[8]);
    const __m256d o0 = _mm256_fmadd_pd(q1, w4, q0);
    const __m256d o1 = _mm256_fmadd_pd(q3, w4, q2);
    const __m256d o2 = _mm256_fmadd_pd(pairs[10], w4, q4);
    const __m256d p = _mm256_fmadd_pd(o2, w16, _mm256_fmadd_pd(o1, w8, o0));
    const __m256d a = _mm256_fmadd_pd(_mm256_mul_pd(y, w), p, y);
    const __m256d halfPi = _mm256_set1_pd(1.5707963267948966);
    return _mm256_blendv_pd(a, _mm256_sub_pd(halfPi, _mm256_add_pd(a, a)), reduced);
}

// discArc, operation for operation, but for the asin.
WEX_RIM_TARGET __m256d arc4(__m256d t, __m256d r, __m256d rr) {
    const __m256d root =
        _mm256_sqrt_pd(_mm256_max_pd(_mm256_sub_pd(rr, _mm256_mul_pd(t, t)), _mm256_setzero_pd()));
    const __m256d angle = asin4(_mm256_min_pd(_mm256_div_pd(t, r), _mm256_set1_pd(1.0)));
    return _mm256_mul_pd(_mm256_set1_pd(0.5),
                         _mm256_add_pd(_mm256_mul_pd(t, root), _mm256_mul_pd(rr, angle)));
}

// Elements k..k+3 of p[0..n), those past the end as 0.
WEX_RIM_TARGET __m256d loadPadded(const double* p, size_t k, size_t n) {
    if (k + 4 <= n) return _mm256_loadu_pd(p + k);
    alignas(32) double block[4] = {0.0, 0.0, 0.0, 0.0};
    std::copy(p + k, p + n, block);
    return _mm256_load_pd(block);
}

// The sign (-1 or 1) and the magnitude held to r, as discAcross and discUp take them.
WEX_RIM_TARGET __m256d signOf(__m256d a) {
    return _mm256_blendv_pd(_mm256_set1_pd(1.0), _mm256_set1_pd(-1.0),
                            _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_LT_OQ));
}

WEX_RIM_TARGET __m256d heldTo(__m256d a, __m256d r) {
    return _mm256_min_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), a), r);
}

// The coverage's tolerance. The fast path's parts differ from the exact ones
// only in the asin: every other operation, and every choice between the inside
// and outside forms of a quadrant area (which rests on held squares alone), is
// the exact path's, on the same operands. Let d bound the two asins' difference:
// 8 u for this one (above) and, with a wide margin, 8 u (4 of its ulps at the
// largest results) for glibc's, which documents its asin within an ulp or so
// and which the test measures against the x87's; so d <= 16 u. Each rounding of a
// result x on either side moves the two sides apart by at most u |x| each, and
// with rr = r^2 every part is at most a small multiple of rr: asin <= pi/2,
// t sqrt(rr - t^2) <= rr/2, an arc <= 0.79 rr, b xc <= rr/2, a quadrant area
// <= 0.79 rr. (Nothing underflows that matters: the disc comes in floats, and
// every nonzero value here stays above 2^-700, but for the asin's high powers
// of w at tiny arguments, whose terms then lie far below the result's last
// bit.)
// - arc = (t root + rr asin) / 2: apart by at most rr (d/2 + 3.7 u);
// - a quadrant area, (b xc + arc_a) - arc_xc: by at most rr (d + 12.5 u);
// - a pixel's ((BR - BL) - TR) + TL, limited to 0..1: by at most
//   4 rr (d + 12.5 u) + rr 14.2 u = rr (4 d + 64.2 u) <= rr 129 u < rr 2^-45.
__attribute__((target("avx2,fma"))) void setFast(const std::vector<double>& columns,
                                                 const std::vector<double>& rows, double radius,
                                                 RimEdges& edges) {
    const __m256d r = _mm256_set1_pd(radius);
    const __m256d rr = _mm256_set1_pd(radius * radius);
    for (size_t k = 0; k < columns.size(); k += 4) {
        const __m256d a = loadPadded(columns.data(), k, columns.size());
        const __m256d held = heldTo(a, r);
        _mm256_storeu_pd(edges.sign.data() + k, signOf(a));
        _mm256_storeu_pd(edges.held.data() + k, held);
        _mm256_storeu_pd(edges.heldSquared.data() + k, _mm256_mul_pd(held, held));
        _mm256_storeu_pd(edges.arc.data() + k, arc4(held, r, rr));
    }
    for (size_t l = 0; l < rows.size(); l += 4) {
        const __m256d b = loadPadded(rows.data(), l, rows.size());
        const __m256d held = heldTo(b, r);
        const __m256d heldSquared = _mm256_mul_pd(held, held);
        const __m256d xc =
            _mm256_sqrt_pd(_mm256_max_pd(_mm256_sub_pd(rr, heldSquared), _mm256_setzero_pd()));
        alignas(32) double sign[4], h[4], hs[4], full[4], arc[4];
        _mm256_store_pd(sign, signOf(b));
        _mm256_store_pd(h, held);
        _mm256_store_pd(hs, heldSquared);
        _mm256_store_pd(full, _mm256_mul_pd(held, xc));
        _mm256_store_pd(arc, arc4(xc, r, rr));
        for (size_t i = 0; i < 4 && l + i < rows.size(); ++i)
            edges.up[l + i] = {sign[i], h[i], hs[i], full[i], arc[i]};
    }
}

// A row edge's parts, in every lane.
struct UpLanes {
    __m256d sign, held, heldSquared, fullPart, arcAtCrossing;
};

WEX_RIM_TARGET UpLanes upLanes(const DiscUp& e) {
    return {_mm256_set1_pd(e.sign), _mm256_set1_pd(e.held), _mm256_set1_pd(e.heldSquared),
            _mm256_set1_pd(e.fullPart), _mm256_set1_pd(e.arcAtCrossing)};
}

// Column edges k..k+3's parts.
struct AcrossLanes {
    __m256d sign, held, heldSquared, arc;
};

WEX_RIM_TARGET AcrossLanes acrossLanes(const RimEdges& edges, size_t k) {
    return {_mm256_loadu_pd(edges.sign.data() + k), _mm256_loadu_pd(edges.held.data() + k),
            _mm256_loadu_pd(edges.heldSquared.data() + k), _mm256_loadu_pd(edges.arc.data() + k)};
}

// discQuadrantArea, operation for operation.
WEX_RIM_TARGET __m256d quadrantArea(const AcrossLanes& a, const UpLanes& b, __m256d rr) {
    const __m256d inside = _mm256_mul_pd(a.held, b.held);
    const __m256d outside = _mm256_sub_pd(_mm256_add_pd(b.fullPart, a.arc), b.arcAtCrossing);
    const __m256d within =
        _mm256_cmp_pd(_mm256_add_pd(a.heldSquared, b.heldSquared), rr, _CMP_LE_OQ);
    return _mm256_mul_pd(_mm256_mul_pd(a.sign, b.sign), _mm256_blendv_pd(outside, inside, within));
}

// Lanes 1..3 of v, then lane 0 of next: the areas one column edge on.
WEX_RIM_TARGET __m256d oneEdgeOn(__m256d v, __m256d next) {
    return _mm256_blend_pd(_mm256_permute4x64_pd(v, _MM_SHUFFLE(3, 3, 2, 1)),
                           _mm256_permute4x64_pd(next, 0), 0b1000);
}

// The fast path: four pixels at a time, with the quadrant areas at their
// corners in registers. A block's right corners are its left ones one lane on,
// and the next block's first: worked out only where the block's last pixel is
// in the span, as most spans are three pixels or fewer. (Sharing the corners
// with the rows above and below, as the exact path does, takes them through
// memory, and measured no faster.)
__attribute__((target("avx2,fma"))) size_t sharedRimFast(const RimEdges& edges, double r,
                                                         const ptrdiff_t* starts, const Span* lefts,
                                                         const Span* rights, size_t count,
                                                         ptrdiff_t* at, double* cover) {
    const __m256d rr = _mm256_set1_pd(r * r);
    const __m256i steps = _mm256_setr_epi64x(0, 1, 2, 3);
    size_t n = 0;
    for (size_t l = 0; l < count; ++l) {
        const UpLanes top = upLanes(edges.up[l]);
        const UpLanes bottom = upLanes(edges.up[l + 1]);
        for (const Span& s : {lefts[l], rights[l]}) {
            if (s.empty()) continue;
            int32_t k = s.from;
            AcrossLanes across = acrossLanes(edges, static_cast<size_t>(k));
            __m256d topLeft = quadrantArea(across, top, rr);
            __m256d bottomLeft = quadrantArea(across, bottom, rr);
            do {
                __m256d topNext = topLeft, bottomNext = bottomLeft;
                if (s.to - k > 3) {
                    across = acrossLanes(edges, static_cast<size_t>(k) + 4);
                    topNext = quadrantArea(across, top, rr);
                    bottomNext = quadrantArea(across, bottom, rr);
                }
                // discPixelArea, operation for operation.
                const __m256d area = _mm256_add_pd(
                    _mm256_sub_pd(_mm256_sub_pd(oneEdgeOn(bottomLeft, bottomNext), bottomLeft),
                                  oneEdgeOn(topLeft, topNext)),
                    topLeft);
                const size_t i = n + static_cast<size_t>(k - s.from);
                _mm256_storeu_pd(cover + i, _mm256_min_pd(_mm256_max_pd(area, _mm256_setzero_pd()),
                                                          _mm256_set1_pd(1.0)));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + i),
                                    _mm256_add_epi64(_mm256_set1_epi64x(starts[l] + k), steps));
                topLeft = topNext;
                bottomLeft = bottomNext;
                k += 4;
            } while (k < s.to);
            n += static_cast<size_t>(s.size());
        }
    }
    return n;
}

// The blend. With c a pixel's fast coverage, within E of its exact coverage c',
// s the strength, p the byte and D = value - p (the same on both sides), the
// blend is t = p + D (c s) and the exact one t' = p + D (c' s), each with its
// three roundings. By the same steps as for the coverage (c, c' <= 1, s <= 1):
// c s and c' s lie within s E + 2 u s, D (c s) and D (c' s) within
// |D| s (E + 4 u), and t and t' within |D| s (E + 6 u) + 2 u (255 + |D| s).
// The bound taken, B = |D| s (2 E + 2^-49) + 2^-40 with |D| at its largest
// (blendBound), is above that by a factor of two at least, which also covers
// the roundings in working B out. The byte
// is round(t) limited to 0..255, a function of t that only steps at the
// half-integers; so where t (limited, which brings it no nearer to one) lies
// further than B from every half-integer, t' rounds to the same byte. (That
// distance is worked out exactly but for one rounding below 2^-54, which B's
// slack covers.) Elsewhere the pixel takes its exact coverage.

__attribute__((target("avx2,fma"))) void blendRimFast(uint8_t* P, const ptrdiff_t* at,
                                                      const double* cover, size_t n, double value,
                                                      double strength, double tolerance,
                                                      const RimDisc& disc) {
    const __m256d v = _mm256_set1_pd(value);
    const __m256d s = _mm256_set1_pd(strength);
    const __m256d bound = _mm256_set1_pd(blendBound(value, strength, tolerance));
    const __m256d absMask = _mm256_set1_pd(-0.0);
    for (size_t i = 0; i < n; i += 4) {
        const ptrdiff_t* a = at + i;
        const __m128i bytes = _mm_setr_epi32(P[a[0]], P[a[1]], P[a[2]], P[a[3]]);
        const __m256d p = _mm256_cvtepi32_pd(bytes);
        const __m256d d = _mm256_sub_pd(v, p);
        const __m256d t =
            _mm256_add_pd(p, _mm256_mul_pd(d, _mm256_mul_pd(_mm256_loadu_pd(cover + i), s)));
        const __m256d held =
            _mm256_min_pd(_mm256_max_pd(t, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
        const __m256d nearest =
            _mm256_round_pd(held, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const __m256d margin = _mm256_sub_pd(
            _mm256_set1_pd(0.5), _mm256_andnot_pd(absMask, _mm256_sub_pd(held, nearest)));
        const int unsure = _mm256_movemask_pd(_mm256_cmp_pd(margin, bound, _CMP_LE_OQ));
        const __m128i words = _mm256_cvtpd_epi32(nearest);
        auto bytesOut = static_cast<uint32_t>(
            _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(words, words), words)));
        if (unsure != 0) {
            alignas(16) int32_t result[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(result), words);
            alignas(16) int32_t old[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(old), bytes);
            for (int lane = 0; lane < 4; ++lane)
                if (unsure & (1 << lane))
                    result[lane] = penBlend(static_cast<uint8_t>(old[lane]), value,
                                            exactCover(disc, a[lane]) * strength);
            bytesOut = static_cast<uint32_t>(result[0]) | static_cast<uint32_t>(result[1]) << 8 |
                       static_cast<uint32_t>(result[2]) << 16 |
                       static_cast<uint32_t>(result[3]) << 24;
        }
        for (int lane = 0; lane < 4; ++lane)
            P[a[lane]] = static_cast<uint8_t>(bytesOut >> (8 * lane));
    }
}

__attribute__((target("avx2,fma"))) void fastAsinBlocks(const double* z, double* out, size_t n) {
    for (size_t k = 0; k < n; k += 4) {
        alignas(32) double block[4];
        _mm256_store_pd(block, asin4(loadPadded(z, k, n)));
        std::copy(block, block + std::min<size_t>(4, n - k), out + k);
    }
}

#undef WEX_RIM_TARGET
#endif

}  // namespace

bool fastRim() {
#ifdef WEX_RIM_AVX2
    static const bool haveFma = __builtin_cpu_supports("fma");
    return haveFma && activeVectorLevel() >= VectorLevel::avx2;
#else
    return false;
#endif
}

void fastAsin(const double* z, double* out, size_t n) {
#ifdef WEX_RIM_AVX2
    fastAsinBlocks(z, out, n);
#else
    std::transform(z, z + n, out, [](double v) { return std::asin(v); });
#endif
}

void RimEdges::set(const std::vector<double>& columns, const std::vector<double>& rows, double r,
                   bool fast) {
    for (std::vector<double>* part : {&sign, &held, &heldSquared, &arc})
        part->resize(columns.size() + kRimSlack);
    up.resize(rows.size());
#ifdef WEX_RIM_AVX2
    this->fast = fast;
    if (fast) {
        setFast(columns, rows, r, *this);
        tolerance = kToleranceOverSquare * (r * r);
        return;
    }
#endif
    this->fast = false;
    setExact(columns, rows, r, *this);
    tolerance = 0.0;
}

size_t sharedRim(const RimEdges& edges, double r, const ptrdiff_t* starts, const Span* lefts,
                 const Span* rights, size_t count, size_t columns, ptrdiff_t* at, double* cover) {
#ifdef WEX_RIM_AVX2
    if (edges.fast) return sharedRimFast(edges, r, starts, lefts, rights, count, at, cover);
#endif
    return sharedRimExact(edges, r, starts, lefts, rights, count, columns, at, cover);
}

double exactCover(const RimDisc& disc, ptrdiff_t at) {
    const auto i = static_cast<int32_t>(at % disc.PW);
    const auto j = static_cast<int32_t>(at / disc.PW);
    return discCoverage(i - disc.x, j - disc.y, disc.r);
}

bool rimNeedsExactCover(double value, double strength, double tolerance) {
    // Blends fall back where they lie within their bound of a half-integer: at
    // bounds of 2^-8, about one in a hundred.
    return blendBound(value, strength, tolerance) > 0x1p-8;
}

void blendRim(uint8_t* P, const ptrdiff_t* at, const double* cover, size_t n, double value,
              double strength, double tolerance, const RimDisc& disc) {
#ifdef WEX_RIM_AVX2
    if (fastRim()) {
        blendRimFast(P, at, cover, n, value, strength, tolerance, disc);
        return;
    }
#endif
    // Covers from the exact path (tolerance 0) are the exact ones.
    for (size_t i = 0; i < n; ++i)
        P[at[i]] = penBlend(P[at[i]], value,
                            (tolerance > 0.0 ? exactCover(disc, at[i]) : cover[i]) * strength);
}

}  // namespace wex::filterlib::detail
