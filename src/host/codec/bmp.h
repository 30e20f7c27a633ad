// BMP files (conventions in host/codec/image.h).
//
// The decoder reads palettised pictures of 1, 4 and 8 bits, 16-, 24- and
// 32-bit pictures, 8- and 4-bit RLE, bit-field pictures with or without an
// alpha mask, headers of 12, 40, 52, 56, 108 and 124 bytes, bottom-up and
// top-down. A bit field widens to a byte as widenToByte says, as 16-bit Targa
// colours do. A plain 32-bit picture
// takes its fourth byte as alpha unless every such byte is 0 (then it is
// opaque). Pixels that an RLE picture skips with its line and delta codes stay
// transparent black; runs that go past the end of a row are cut there.
//
// Hand-written because Qt's reader (6.4), measured on files that ImageMagick
// and PIL write, shifts 16-bit bit fields without filling the low bits (white
// reads as 248), drops the fourth byte of plain 32-bit pictures that
// ImageMagick reads as alpha, and decodes only into a whole QImage of its own,
// which doubles the memory of a large load.
#pragma once

#include "host/codec/image.h"

namespace wex::codec {

void decodeBmp(ByteSource& file, RowSink& sink, int64_t maxPixels = kMaxPixels);
RgbaImage decodeBmp(std::span<const uint8_t> file, int64_t maxPixels = kMaxPixels);

struct BmpOptions {
    int bitsPerPixel = 32;  // 24 drops alpha; 32 keeps it in an alpha bit field
    bool topDown = false;
};

std::vector<uint8_t> encodeBmp(const RgbaImage& image, BmpOptions options = {});

}  // namespace wex::codec
