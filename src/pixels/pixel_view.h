// A view of 32-bit 0xFFRRGGBB pixels, as a picture area's persistent image
// holds them, for the painters that write them one by one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wex {

struct PixelView {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t stride = 0;  // pixels from one row to the next

    uint32_t* row(int32_t y) const { return pixels + y * stride; }
};

inline constexpr uint32_t opaqueRgb(int32_t r, int32_t g, int32_t b) {
    return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

}  // namespace wex
