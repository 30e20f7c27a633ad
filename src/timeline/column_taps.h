// The across half of the preview's bilinear sampling: where each supersample
// column falls between two pixels of a frame row, and the blend of a whole
// frame row at every such column.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace wex {

// Where one coordinate of a supersampled position falls between two pixels
// of the frame: lo <= position < lo + 1, hi the next pixel but at most the
// last, t the weight of hi and 1 - t that of lo.
struct Tap {
    int32_t lo;
    int32_t hi;
    double t;
};

// The tap of position i * step (the step held as a float, the product in
// double), for pixels 0..last.
Tap tapAt(int32_t i, float step, int32_t last);

// The taps of columns 0..n - 1, held as arrays so that a row pass runs
// through them in vector registers. Each group of four columns whose pixels
// lie within 16 bytes of the row also keeps where those 16 bytes start and
// the byte shuffles that pick its lo and hi pixels out of them, so that the
// row's bytes are gathered four columns at a time.
class ColumnTaps {
  public:
    ColumnTaps(int32_t n, float step, int32_t last);

    int32_t size() const { return static_cast<int32_t>(lo.size()); }

    std::vector<int32_t> lo, hi;
    std::vector<double> t;

    // For group g (columns 4g..4g + 3): the first of the 16 bytes of the
    // row its pixels lie within, or -1 where there are none (the pixels are
    // further apart or the row is shorter); then the shuffles that place each column's lo
    // (hi) byte in the low byte of a 32-bit lane and zeros above it.
    struct Group {
        int32_t first;
        std::array<uint8_t, 16> loShuffle, hiShuffle;
    };
    std::vector<Group> groups;
};

// out[k] = t[k] * row[hi[k]] + (1 - t[k]) * row[lo[k]] for every column k;
// row holds bytes 0..last. Gathers by byte shuffles where the processor
// has them (AVX2) and the taps allow, with the very same arithmetic.
void blendAcross(const uint8_t* row, const ColumnTaps& taps, double* out);

// The same, one column at a time.
void blendAcrossPlain(const uint8_t* row, const ColumnTaps& taps, double* out);

}  // namespace wex
