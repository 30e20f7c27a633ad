// The feathered transparency of Featherly_pb's brush, computed without a window.
//
// Inside the shape the brush had when it was fetched (the non-zero pixels of
// the backup A Plane), opacity runs from the edge level LE at the shape's
// borders to the centre level LC at the centre point (fx, fy), is then
// softened with radius S, and is finally cut back to the fetched shape. Only
// the working A Plane is rewritten; the working R, G, B Planes and the backup
// set are only read. Every step covers x = 0..W and y = 0..H, the spare column
// and row included, and always starts from the backup set, so repeating a call
// with the same inputs gives the same result.
//
// The arithmetic is fixed to the last bit. Values the computation holds in
// single precision are rounded to float: the fractions d and f that step
// through the level tables (each step adds the double 1/255 and stores the
// sum single), the centre (fx, fy), the table entries,
// single(1/n), the ramp values and F = d / 255. Every other intermediate (the
// table positions, the levels (1 − d) × LE + d × LC, E = c / 255, g) is
// evaluated in double, float operands widened exactly. "Round" is to the
// nearest whole number with ties to even; integer quotients truncate.
#pragma once

#include "pixels/pixels.h"

#include <array>
#include <cstdint>

namespace wex::transparency {

using LevelTable = std::array<float, 256>;

// The brush as fetched from the host: W x H pixels in Planes with bounds
// (W, H). The working set is what the user sees and sends; the backup set
// stays as fetched.
struct BrushStore {
    int32_t W = 0;
    int32_t H = 0;
    PlaneSet working;
    PlaneSet backup;

    bool operator==(const BrushStore&) const = default;
};

// The horizontal and vertical ramp maps. Each position holds round(ramp × 255),
// the level table index through which DoFinalMap reads the ramp value.
struct RampMaps {
    Plane RH;
    Plane RV;
};

// Working planes DoTransparency fills anew on every call, kept with the store
// so that each slider move reuses their memory; they carry nothing from one
// call to the next.
struct TransparencyScratch {
    Plane RV;           // the vertical ramp map
    Plane rowRamps;     // the horizontal ramps of one row
    Plane turnedAlpha;  // a strip of the fetched shape's columns, as rows
    Plane turnedRamps;  // the vertical ramps of that strip, as rows
    Plane blurSource;
};

// Everything the computation reads and writes, with the panel's start values.
struct TransparencyStore {
    BrushStore brush;
    float fx = 0.5f;  // centre point, fractions 0..1 of the pad's width and height
    float fy = 0.5f;
    int32_t LC = 255;  // centre level 0..255
    int32_t LE = 0;    // edge level 0..255
    int32_t S = 0;     // softness: blur radius 0..8
    // Level tables along x and y. Every call overwrites them and none clears
    // them: an entry that a call does not reach keeps the previous call's level.
    LevelTable TH{};
    LevelTable TV{};
    TransparencyScratch scratch;
};

// The whole computation: GenerateGrad_H, GenerateGrad_V, DoTransparencyMap,
// DoFinalMap, BlurMap, DoRespect. Throws std::invalid_argument when the A
// Planes do not have bounds (W, H), a level is outside 0..255 or the softness
// outside 0..8. Its cost does not depend on the softness.
void DoTransparency(TransparencyStore& store);

// TH from fx (TV from fy): rising from LE at index 0 to LC at round(centre ×
// 255), falling back to LE at 255. A centre outside 0..1 (or not a number)
// writes only inside the table, at its ends.
void GenerateGrad_H(TransparencyStore& store);
void GenerateGrad_V(TransparencyStore& store);

// Ramp maps of the fetched shape. A run is a maximal stretch of a row (or
// column) whose alpha is all zero or all non-zero; each run but the one that
// reaches the last index ramps from 0 at its first pixel to (n − 1)/n at its
// last and writes 1 one pixel beyond, where the next run starts.
RampMaps DoTransparencyMap(const Plane& backupA);

// Length of the run that starts at (x, y), running right (H) or down (V) and
// ending at the Plane's bounds at the latest.
int32_t MeasureRunH(const Plane& alpha, int32_t x, int32_t y);
int32_t MeasureRunV(const Plane& alpha, int32_t x, int32_t y);

// Writes the n + 1 ramp values of a run of length n that starts at (x, y), or
// nothing when the run reaches the Plane's last column (row).
void WriteRampH(Plane& RH, int32_t x, int32_t y, int32_t n);
void WriteRampV(Plane& RV, int32_t x, int32_t y, int32_t n);

// Working A from the two ramps through the level tables: a rounded circle-like
// blend of the horizontal and vertical levels, turned over when LE > LC.
// Throws std::invalid_argument when the maps do not have the A Plane's bounds.
void DoFinalMap(TransparencyStore& store, const RampMaps& maps);

// Replaces each value by the rounded mean of the non-zero values in the
// (2S + 1)² window around it, edge samples repeated; 0 when there are none.
// Zeros do not pull the mean down, so levels spread into transparent
// neighbours. Throws std::invalid_argument for S outside 0..8.
void BlurMap(Plane& A, int32_t S);

// Cuts A back to the fetched shape: A × backup A \ 255. Throws
// std::invalid_argument when the Planes differ in bounds.
void DoRespect(Plane& A, const Plane& backupA);

}  // namespace wex::transparency
