// The anti-aliased round pen.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/pixel_math.h"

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

// The disc's coverage of a block of pixels, with the work that depends on one
// column edge or one row edge alone done once per edge rather than per corner.
class DiscBlock {
  public:
    DiscBlock(double x, double y, double r, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
        : x_(x), y_(y), r_(r), x0_(x0), y0_(y0) {
        std::vector<double> columns, rows;
        shared_ = sharedEdges(x, x0, x1, columns) && sharedEdges(y, y0, y1, rows);
        if (!shared_) return;
        for (double e : columns)
            across_.push_back(detail::discAcross(e, r));
        for (double e : rows)
            up_.push_back(detail::discUp(e, r));
    }

    double coverage(int32_t i, int32_t j) const {
        const double dx = i - x_, dy = j - y_;
        if (!shared_) return detail::discCoverage(dx, dy, r_);
        const size_t k = static_cast<size_t>(i - x0_), l = static_cast<size_t>(j - y0_);
        return detail::discCoverage(dx, dy, r_, [&] {
            return detail::discPartialCoverage(across_[k], across_[k + 1], up_[l], up_[l + 1], r_);
        });
    }

    // Whether the coverage is above 0 and whether it is 1: the tests it makes.
    bool touches(int32_t i, int32_t j) const { return !detail::discMisses(i - x_, j - y_, r_); }
    bool coversWhole(int32_t i, int32_t j) const {
        return touches(i, j) && detail::discCovers(i - x_, j - y_, r_);
    }

    double x() const { return x_; }
    double r() const { return r_; }
    double dy(int32_t j) const { return j - y_; }

  private:
    double x_, y_, r_;
    int32_t x0_, y0_;
    bool shared_ = false;
    std::vector<detail::DiscAcross> across_;
    std::vector<detail::DiscUp> up_;
};

// The run lo..hi of first..last where holds(i), a test that once false stays
// false further from x (as the disc's tests do), given an estimate of the run's
// half width about x; lo is last + 1 and hi last when there is none. The ends
// are settled with the test itself, so the run is exact whatever the estimate.
template <typename Holds>
void runAround(double x, double half, int32_t first, int32_t last, Holds&& holds, int32_t& lo,
               int32_t& hi) {
    lo = last + 1;
    hi = last;
    if (first > last) return;
    const int32_t centre = static_cast<int32_t>(
        std::clamp(std::nearbyint(x), static_cast<double>(first), static_cast<double>(last)));
    if (!holds(centre)) return;
    int32_t a, b;
    indexRange(x - half, x + half, last + 1, a, b);
    lo = std::clamp(a, first, centre);
    hi = std::clamp(b, centre, last);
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

// Where one disc falls on a plane: per row from y0 on, the run it covers whole
// and the rim pixels it covers in part, with their coverage.
struct DiscShape {
    struct Row {
        int32_t lo, hi;
        uint32_t rimBegin, rimEnd;  // into rim
    };
    struct RimPixel {
        int32_t i;
        double cover;
    };
    int32_t y0 = 0;
    std::vector<Row> rows;
    std::vector<RimPixel> rim;

    // What the shape is of: the disc's centre, radius and plane, as bits.
    std::array<uint32_t, 5> key{};
};

std::array<uint32_t, 5> shapeKey(float x, float y, float radius, int32_t PW, int32_t PH) {
    return {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(radius),
            static_cast<uint32_t>(PW), static_cast<uint32_t>(PH)};
}

void addRim(DiscShape& shape, const DiscBlock& disc, int32_t j, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        const double cover = disc.coverage(i, j);
        if (cover > 0.0) shape.rim.push_back({i, cover});
    }
}

void makeShape(DiscShape& shape, const DiscBlock& disc, int32_t x0, int32_t x1, int32_t y0,
               int32_t y1) {
    shape.y0 = y0;
    shape.rows.clear();
    shape.rim.clear();
    for (int32_t j = y0; j <= y1; ++j) {
        const double dy = disc.dy(j), r = disc.r();
        int32_t touchLo, touchHi;
        runAround(
            disc.x(), halfChord(r, std::max(0.0, std::fabs(dy) - 0.5)) + 0.5, x0, x1,
            [&](int32_t i) { return disc.touches(i, j); }, touchLo, touchHi);
        DiscShape::Row row{};
        runAround(
            disc.x(), halfChord(r, std::fabs(dy) + 0.5) - 0.5, touchLo, touchHi,
            [&](int32_t i) { return disc.coversWhole(i, j); }, row.lo, row.hi);
        row.rimBegin = static_cast<uint32_t>(shape.rim.size());
        addRim(shape, disc, j, touchLo, row.lo);
        addRim(shape, disc, j, row.hi + 1, touchHi + 1);
        row.rimEnd = static_cast<uint32_t>(shape.rim.size());
        shape.rows.push_back(row);
    }
}

// The effects paint each disc into R, G and B in turn, so the last disc's shape
// is kept (per thread) for the calls that follow with the same disc.
const DiscShape& shapeOf(float x, float y, float radius, int32_t PW, int32_t PH, int32_t x0,
                         int32_t x1, int32_t y0, int32_t y1) {
    thread_local DiscShape last;
    const std::array<uint32_t, 5> key = shapeKey(x, y, radius, PW, PH);
    if (last.rows.empty() || last.key != key) {
        makeShape(last, DiscBlock(x, y, radius, x0, x1, y0, y1), x0, x1, y0, y1);
        last.key = key;
    }
    return last;
}

// A pixel the disc covers whole takes penBlend at the full strength, which is a
// function of its byte alone: a table, kept (per thread) while the value and
// strength stay the same, as they do for every flake of an effect.
const uint8_t* wholeBlendTable(double value, double strength) {
    struct Table {
        double value = 0.0, strength = -1.0;
        std::array<uint8_t, 256> bytes{};
    };
    thread_local Table table;
    if (table.value != value || table.strength != strength) {
        for (int32_t p = 0; p < 256; ++p)
            table.bytes[p] = detail::penBlend(static_cast<uint8_t>(p), value, strength);
        table.value = value;
        table.strength = strength;
    }
    return table.bytes.data();
}

void applyTable(uint8_t* __restrict p, const uint8_t* __restrict table, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        p[i] = table[p[i]];
}

void paint(uint8_t* P, int32_t PW, const DiscShape& shape, double value, double strength) {
    const uint8_t* whole = wholeBlendTable(value, strength);
    for (size_t k = 0; k < shape.rows.size(); ++k) {
        const DiscShape::Row& row = shape.rows[k];
        uint8_t* p = P + ptrdiff_t{PW} * (shape.y0 + static_cast<int64_t>(k));
        if (row.lo <= row.hi) applyTable(p + row.lo, whole, row.hi - row.lo + 1);
        for (uint32_t n = row.rimBegin; n < row.rimEnd; ++n) {
            const DiscShape::RimPixel& rim = shape.rim[n];
            p[rim.i] = detail::penBlend(p[rim.i], value, rim.cover * strength);
        }
    }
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
    paint(P, PW, shapeOf(x, y, radius, PW, PH, x0, x1, y0, y1), value, strength);
}

}  // namespace wex::filterlib
