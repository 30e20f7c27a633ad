// The frames every filter-library benchmark runs on: one picture of a given size
// in planes laid out as the library takes them, the same colours interleaved for
// libraries that want pixels, and outputs to write into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wex::bench {

struct Frame {
    int32_t w = 0, h = 0;
    // Planes of (w + 1) x (h + 1) elements.
    std::vector<uint8_t> r, g, b, a;
    std::vector<uint8_t> dr, dg, db, da;
    std::vector<uint8_t> wr, wg, wb;  // work planes between two passes
    std::vector<uint8_t> hr, hg, hb;  // the colours again, for in-place round trips
    std::vector<float> f, df;         // a grey float plane and its output
    std::vector<float> bump;          // a 64 x 64 paper, rows of 65 floats
    // The picture's colours interleaved, rows of exactly w pixels.
    std::vector<uint8_t> rgb, rgba;

    std::string label() const { return std::to_string(w) + "x" + std::to_string(h); }
    int32_t stride() const { return w + 1; }
};

// The benchmark frames: 1024 x 1024 and 3840 x 2160, made on first use.
std::vector<Frame>& frames();

}  // namespace wex::bench
