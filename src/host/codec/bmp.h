// BMP files (conventions in host/codec/image.h).
//
// The decoder reads palettised pictures of 1, 4 and 8 bits, 16-, 24- and
// 32-bit pictures, 8-bit RLE, bit-field pictures with or without an alpha
// mask, bottom-up and top-down. A plain 32-bit picture takes its fourth byte as
// alpha unless every such byte is 0 (then it is opaque). Pixels that an RLE
// picture skips with its line and delta codes stay transparent black.
#pragma once

#include "host/codec/image.h"

namespace wex::codec {

RgbaImage decodeBmp(std::span<const uint8_t> file, int64_t maxPixels = kMaxPixels);

struct BmpOptions {
    int bitsPerPixel = 32;  // 24 drops alpha; 32 keeps it in an alpha bit field
    bool topDown = false;
};

std::vector<uint8_t> encodeBmp(const RgbaImage& image, BmpOptions options = {});

}  // namespace wex::codec
