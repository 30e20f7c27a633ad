// Generated brushes for the transparency tests and benchmark: a shape in the
// alpha channel, random colours, working set equal to the backup set as a
// fresh fetch leaves them.
#pragma once

#include "transparency/transparency.h"

#include <cstdint>
#include <ostream>
#include <random>

namespace wex {

// Failure messages show a Plane row by row.
void PrintTo(const Plane& plane, std::ostream* out);

}  // namespace wex

namespace wex::transparency::fixtures {

enum class Shape {
    Empty,          // alpha 0 everywhere
    Full,           // every real pixel opaque, spare column and row transparent
    FullWithSpare,  // opaque up to and including the spare column and row
    Blobs,          // a few overlapping ellipses of random alpha
    Noise,          // scattered pixels of random alpha
    ThinLines,      // one-pixel lines across, down and diagonally
};

const char* shapeName(Shape shape);

BrushStore makeBrush(int32_t W, int32_t H, Shape shape, std::mt19937& random);

}  // namespace wex::transparency::fixtures
