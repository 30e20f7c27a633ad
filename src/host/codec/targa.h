// Targa files (conventions in host/codec/image.h).
//
// The decoder reads colour-mapped (types 1 and 9), true-colour (2 and 10) and
// greyscale (3 and 11) pictures, uncompressed or run-length encoded: 8- or
// 16-bit indices into a map of 15-, 16-, 24- or 32-bit colours, 15-, 16-, 24-
// and 32-bit colours, 8-bit grey and 8-bit grey followed by 8-bit alpha;
// origin at the bottom left or the top left, also mirrored right to left; an
// ID field and a footer are skipped. A 32-bit colour takes its fourth byte as
// alpha, except that a picture whose header declares no alpha bits and whose
// fourth bytes are all 0 is opaque; a 16-bit colour takes its top bit as alpha
// when the header declares an alpha bit, and widens its 5-bit channels as
// widenToByte says, as BMP bit fields do. Run-length packets may cross rows but not the end of
// the picture.
//
// Hand-written because Qt's Targa reader (qt6-image-formats-plugins 6.4),
// measured on files that ImageMagick and PIL write, refuses every run-length
// encoded, colour-mapped and grey file, refuses files without the version 2
// footer, and reads files with an ID field wrongly.
#pragma once

#include "host/codec/image.h"

namespace wex::codec {

void decodeTarga(ByteSource& file, RowSink& sink, int64_t maxPixels = kMaxPixels);
RgbaImage decodeTarga(std::span<const uint8_t> file, int64_t maxPixels = kMaxPixels);

struct TargaOptions {
    int bitsPerPixel = 32;  // 24 drops alpha
    bool rle = false;       // run-length packets, one row at a time
    bool topLeft = false;   // rows stored from the top instead of the bottom
};

// Sides are limited to 65535 by the format.
std::vector<uint8_t> encodeTarga(const RgbaImage& image, TargaOptions options = {});

}  // namespace wex::codec
