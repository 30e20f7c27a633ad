// Targa files (conventions in host/codec/image.h).
//
// The decoder reads colour-mapped (types 1 and 9), true-colour (2 and 10) and
// greyscale (3 and 11) pictures, uncompressed or run-length encoded: 8- or
// 16-bit indices into a map of 15-, 16-, 24- or 32-bit colours, 15-, 16-, 24-
// and 32-bit colours, 8-bit grey; origin at the bottom left or the top left,
// also mirrored right to left. A 32-bit colour takes its fourth byte as alpha,
// except that a picture whose header declares no alpha bits and whose fourth
// bytes are all 0 is opaque; a 16-bit colour takes its top bit as alpha when
// the header declares an alpha bit. Run-length packets may cross rows but not
// the end of the picture.
#pragma once

#include "host/codec/image.h"

namespace wex::codec {

RgbaImage decodeTarga(std::span<const uint8_t> file, int64_t maxPixels = kMaxPixels);

struct TargaOptions {
    int bitsPerPixel = 32;  // 24 drops alpha
    bool rle = false;       // run-length packets, one row at a time
    bool topLeft = false;   // rows stored from the top instead of the bottom
};

// Sides are limited to 65535 by the format.
std::vector<uint8_t> encodeTarga(const RgbaImage& image, TargaOptions options = {});

}  // namespace wex::codec
