// Small pictures and hand-built BMP and Targa files for the codec and host
// tests, including the kinds the codec does not write itself: palettised and
// RLE8 BMP, colour-mapped and greyscale Targa.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/codec/image.h"

namespace wex::codec::fixtures {

using Bytes = std::vector<uint8_t>;

// A picture whose neighbouring pixels all differ, with varying alpha or
// opaque. Pixels with x below runLength share the colour of their row, so the
// rows start with a long run.
RgbaImage testPicture(int32_t width, int32_t height, bool withAlpha = true, int32_t runLength = 0);

// A copy with every alpha 255.
RgbaImage opaque(RgbaImage image);

// A palettised picture, indices top row first.
struct Indexed {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> indices;
    std::vector<Colour> palette;

    RgbaImage expected() const;
};
// Index runs of several lengths, so RLE has runs and literals to write.
Indexed indexedPicture(int32_t width, int32_t height, int colours);

// A BMP file with a 40-byte header: the palette or bit-field masks, then the
// pixel data.
Bytes bmpFile(int32_t width, int32_t height, int bits, uint32_t compression, const Bytes& tables,
              const Bytes& data);
// Uncompressed 1-, 4- or 8-bit BMP, bottom-up.
Bytes palettedBmp(const Indexed& picture, int bits);
// 8-bit RLE BMP from the given codes (everything after the palette).
Bytes rle8Bmp(int32_t width, int32_t height, const std::vector<Colour>& palette,
              const Bytes& codes);
// 4-bit RLE BMP from the given codes.
Bytes rle4Bmp(int32_t width, int32_t height, const std::vector<Colour>& palette,
              const Bytes& codes);
// The picture's RLE8 codes: runs, padded literals, end of line, end of bitmap.
Bytes rle8Codes(const Indexed& picture);

// Colour-mapped Targa (type 1, or 9 with rle) with a 24-bit map whose first
// entry has the number firstEntry, stored bottom-up.
Bytes mappedTarga(const Indexed& picture, bool rle, uint16_t firstEntry);
// Greyscale Targa (type 3, or 11 with rle), stored top-down.
Bytes greyTarga(int32_t width, int32_t height, const Bytes& grey, bool rle);
// Grey with alpha Targa (type 3, or 11 with rle, 16 bits: grey then alpha),
// stored top-down; greyAlpha holds the two bytes of each pixel.
Bytes greyAlphaTarga(int32_t width, int32_t height, const Bytes& greyAlpha, bool rle);
// The picture as an 8-bit RGBA PNG (libpng's own writer).
Bytes pngFile(const RgbaImage& picture);
// A PNG whose header claims width x height, with a valid checksum, over the
// pixel data of `small`.
Bytes pngClaiming(const RgbaImage& small, uint32_t width, uint32_t height);
// A Targa header followed by the given bytes.
Bytes targaFile(uint8_t type, int32_t width, int32_t height, uint8_t depth, uint8_t descriptor,
                const Bytes& rest);

}  // namespace wex::codec::fixtures
