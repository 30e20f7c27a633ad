// The preview and strip painters written out straight from their
// description, loop by loop, with the supersampled tables kept whole: what
// the painters of the editor must match pixel for pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "pixels/pixels.h"

namespace wex::testing {

// A picture as rows of 0xFFRRGGBB words, width x height.
struct PlainPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    PlainPicture(int32_t w, int32_t h, uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
    uint32_t& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

void plainShowThumb(PlainPicture& canvas, const PlaneSet& result, const Plane& sourceAlpha,
                    int32_t W, int32_t H);

void plainDrawThumbStrip(PlainPicture& strip, const FrameStackSet& frames, int32_t W, int32_t H,
                         int32_t FrameCount);

}  // namespace wex::testing
