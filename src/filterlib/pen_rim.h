// The round pen's rim: the pixels a disc covers in part, their coverage and
// their blend. A rim pixel's coverage is a signed sum of quadrant areas at its
// corners (see discCoverage), each worked out once per corner from parts that
// depend on one column edge or one row edge alone.
//
// Two paths give the same bytes. The exact one takes the library's asin and
// every operation in discCoverage's order, so its coverage is discCoverage's to
// the bit. The fast one, on processors with AVX2 and FMA, works four edges,
// corners or pixels at a time with an asin of its own: its coverage lies within
// a proven tolerance of the exact one's, and its blend works a pixel's exact
// coverage out wherever that tolerance could change the pixel's byte.
//
// The fast path reads and writes whole blocks of four: the arrays it is given
// have room for kRimSlack elements past the last one it is asked for.
// Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filterlib/pixel_math.h"

namespace wex::filterlib::detail {

constexpr size_t kRimSlack = 4;

// Whether the fast path is taken: the processor runs AVX2 and FMA, and no
// lower vector level is asked for (limitVectorLevel).
bool fastRim();

// asin(z) for each 0 <= z <= 1 of z[0..n), by the fast path's own asin, which
// lies within 8 * 2^-53 of the true value. Only where fastRim().
void fastAsin(const double* z, double* out, size_t n);

// A disc's column edges' and row edges' parts of its quadrant areas.
struct RimEdges {
    // Per column edge, the parts of a DiscAcross, each in an array of its own so
    // that four edges load at once.
    std::vector<double> sign, held, heldSquared, arc;
    std::vector<DiscUp> up;  // per row edge
    // Whether the fast path worked them out, and a bound on |a coverage from
    // these parts - the exact coverage|: 0 for the exact path.
    bool fast = false;
    double tolerance = 0.0;

    // columns and rows are the edges' offsets from the disc's centre.
    void set(const std::vector<double>& columns, const std::vector<double>& rows, double r,
             bool fast);

    DiscAcross across(size_t k) const { return {sign[k], held[k], heldSquared[k], arc[k]}; }
};

// Pixels from..to-1 of a row, counted from the first column of a disc's box.
struct Span {
    int32_t from, to;
    bool empty() const { return from >= to; }
    int32_t size() const { return to - from; }
};

// The rim of a disc whose neighbouring pixels agree on the edges they share,
// over a box of count rows and columns - 1 columns: row l's rim is lefts[l] and
// rights[l], its first pixel at offset starts[l], its edges edges.up[l] and
// edges.up[l + 1]. Writes each rim pixel's offset and coverage to at and cover
// (with room for all of them and kRimSlack more), row by row, left rim first;
// returns their count. Pixels whose coverage rounds to 0 are kept: a blend at
// no strength gives the byte back. The path is the one that set the edges.
size_t sharedRim(const RimEdges& edges, double r, const ptrdiff_t* starts, const Span* lefts,
                 const Span* rights, size_t count, size_t columns, ptrdiff_t* at, double* cover);

// Where a disc lies on a plane PW pixels wide: enough to work out the exact
// coverage of any of its pixels.
struct RimDisc {
    double x = 0.0, y = 0.0, r = 0.0;
    int32_t PW = 1;
};

double exactCover(const RimDisc& disc, ptrdiff_t at);

// Whether blends at this value and strength of coverages within tolerance of
// the exact ones would fall back to the exact coverage so often that working
// all of them out first pays.
bool rimNeedsExactCover(double value, double strength, double tolerance);

// penBlend of each of the n pixels at P + at[i] at cover[i] * strength, where
// each cover[i] lies within tolerance of the pixel's exact coverage: the bytes
// the exact coverage gives. Where fastRim() it takes blocks of four: up to the
// next multiple of four, at and cover repeat the last pixel (which then takes
// the same byte twice).
void blendRim(uint8_t* P, const ptrdiff_t* at, const double* cover, size_t n, double value,
              double strength, double tolerance, const RimDisc& disc);

}  // namespace wex::filterlib::detail
