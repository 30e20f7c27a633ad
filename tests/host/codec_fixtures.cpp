/*
 * Builds image files byte by byte for codec tests: BMP with palettes and RLE8 codes,
 * colour-mapped, grey and grey-alpha Targa, plain or run-length coded, and PNG through libpng. It
 * also builds the source pictures: testPicture makes an RGBA gradient, and indexedPicture makes a
 * palette with indices, whose expected() gives the RGBA a decoder should produce. BMP and Targa
 * fields are written little-endian by put16 and put32, while the PNG header is patched big-endian.
 * Except for the grey Targas, which are top-down, rows are stored bottom-up.
 */
#include "codec_fixtures.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace wex::codec::fixtures {
namespace {

void put16(Bytes& out, uint32_t v) {
    // Little-endian; only the low 16 bits of v are kept.
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
}
void put32(Bytes& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}

Bytes paletteBytes(const std::vector<Colour>& palette) {
    Bytes out;
    for (const Colour& c : palette)
        out.insert(out.end(), {c[2], c[1], c[0], 0});
    return out;
}

// Greedy Targa packets over all pixels at once, so that packets cross rows.
Bytes targaRle(const Bytes& stored, int bytes) {
    const size_t n = stored.size() / bytes;
    auto same = [&](size_t a, size_t b) {
        return std::equal(stored.begin() + a * bytes, stored.begin() + (a + 1) * bytes,
                          stored.begin() + b * bytes);
    };
    Bytes out;
    for (size_t i = 0; i < n;) {
        size_t run = 1;
        // A run stops at 128 pixels, because the packet header keeps run − 1 in its low 7 bits.
        // For bytes = 1 and data 5 5 5 7, the output is 0x82 5 0x00 7.
        while (i + run < n && run < 128 && same(i, i + run))
            ++run;
        // A raw packet here always holds one pixel, so its header count is 0.
        if (run == 1) {  // one-pixel raw packet
            out.push_back(0);
        } else {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
        }
        out.insert(out.end(), stored.begin() + i * bytes, stored.begin() + (i + 1) * bytes);
        i += run;
    }
    return out;
}

}  // namespace

Bytes bmpFile(int32_t width, int32_t height, int bits, uint32_t compression, const Bytes& tables,
              const Bytes& data) {
    // The offset covers the 14-byte file header, the 40-byte info header and the palette.
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(tables.size());
    Bytes out{'B', 'M'};
    put32(out, offset + static_cast<uint32_t>(data.size()));
    put32(out, 0);
    put32(out, offset);
    // The info header follows: size 40, width, then a positive height (rows stored bottom-up), 1
    // plane, bits, compression, data size, zero resolutions, the colour count (palette entries for
    // 8 bits or fewer), and 0 important colours.
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, compression);
    put32(out, static_cast<uint32_t>(data.size()));
    put32(out, 0);
    put32(out, 0);
    put32(out, bits <= 8 ? static_cast<uint32_t>(tables.size() / 4) : 0);
    put32(out, 0);
    out.insert(out.end(), tables.begin(), tables.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

RgbaImage testPicture(int32_t width, int32_t height, bool withAlpha, int32_t runLength) {
    RgbaImage image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The first runLength columns share u = 0, so each row starts with a run of identical
            // pixels. Values wrap modulo 256: with runLength 0, x = 2 and y = 1, red is 2·37 + 11
            // = 85.
            const int32_t u = x < runLength ? 0 : x;
            uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<uint8_t>(u * 37 + y * 11);
            p[1] = static_cast<uint8_t>(u * 5 + y * 71 + 13);
            p[2] = static_cast<uint8_t>(u * u + y * 3 + 99);
            p[3] = withAlpha ? static_cast<uint8_t>(u * 19 + y * 29 + 7) : 255;
        }
    return image;
}

RgbaImage opaque(RgbaImage image) {
    // Every fourth byte starting at 3 is the alpha of an RGBA pixel.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    return image;
}

RgbaImage Indexed::expected() const {
    RgbaImage image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Indices are row-major, top row first, and each one picks a palette colour that
            // putColour writes.
            const Colour& c = palette[indices[static_cast<size_t>(y * width + x)]];
            putColour(image.pixel(x, y), c);
        }
    return image;
}

Indexed indexedPicture(int32_t width, int32_t height, int colours) {
    Indexed p{width, height, {}, {}};
    for (int i = 0; i < colours; ++i)
        p.palette.push_back(
            {uint8_t(i * 53 + 7), uint8_t(i * 101 + 3), uint8_t(255 - i * 17), 255});
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Runs of three in the even rows, a new index per pixel in the odd ones.
            const int32_t v = y % 2 == 0 ? x / 3 + y : x * 7 + y;
            p.indices.push_back(static_cast<uint8_t>(v % colours));
        }
    return p;
}

Bytes palettedBmp(const Indexed& picture, int bits) {
    // A row is rounded up to whole 32-bit words: width 5 at 4 bits is 20 bits, so (20 + 31) / 32 ×
    // 4 gives 4 bytes.
    const int32_t stride = (picture.width * bits + 31) / 32 * 4;
    Bytes data(static_cast<size_t>(stride * picture.height), 0);
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            const int32_t bit = x * bits;
            const uint8_t index = picture.indices[static_cast<size_t>(y * picture.width + x)];
            // Rows are written bottom-up. The first pixel goes in the high bits: at 4 bits, x = 0
            // shifts left by 4 and x = 1 by 0.
            data[static_cast<size_t>((picture.height - 1 - y) * stride + bit / 8)] |=
                static_cast<uint8_t>(index << (8 - bits - bit % 8));
        }
    return bmpFile(picture.width, picture.height, bits, 0, paletteBytes(picture.palette), data);
}

Bytes rle8Bmp(int32_t width, int32_t height, const std::vector<Colour>& palette,
              const Bytes& codes) {
    // Compression 1 is BMP RLE8, and rle4Bmp below uses 2, RLE4.
    return bmpFile(width, height, 8, 1, paletteBytes(palette), codes);
}

Bytes rle4Bmp(int32_t width, int32_t height, const std::vector<Colour>& palette,
              const Bytes& codes) {
    return bmpFile(width, height, 4, 2, paletteBytes(palette), codes);
}

Bytes rle8Codes(const Indexed& picture) {
    Bytes codes;
    // Rows are coded bottom-up. A run of 2 or more becomes the pair (count, index), and absolute
    // mode (0, n, n indices, padded to an even length) is used only for n ≥ 3, because 0 followed
    // by 0, 1 or 2 are escapes. For the row 1 2 3 3 the codes are 1 1, 1 2, 2 3.
    for (int32_t y = picture.height - 1; y >= 0; --y) {
        const uint8_t* row = picture.indices.data() + y * picture.width;
        for (int32_t x = 0; x < picture.width;) {
            int32_t run = 1;
            while (x + run < picture.width && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                codes.insert(codes.end(), {uint8_t(run), row[x]});
                x += run;
                continue;
            }
            int32_t literal = 1;
            while (x + literal < picture.width && row[x + literal] != row[x + literal - 1])
                ++literal;
            if (x + literal < picture.width) --literal;  // the last one starts the next run
            // Shorter literal stretches are written as runs of one instead.
            if (literal < 3) {
                codes.insert(codes.end(), {1, row[x]});
                ++x;
                continue;
            }
            codes.insert(codes.end(), {0, uint8_t(literal)});
            codes.insert(codes.end(), row + x, row + x + literal);
            if (literal % 2 != 0) codes.push_back(0);
            x += literal;
        }
        // Each row ends with 0 0, except the last, bottom-to-top, which ends with 0 1 to mark the
        // end of the bitmap.
        codes.insert(codes.end(), {0, uint8_t(y == 0 ? 1 : 0)});
    }
    return codes;
}

Bytes targaFile(uint8_t type, int32_t width, int32_t height, uint8_t depth, uint8_t descriptor,
                const Bytes& rest) {
    // The 18-byte Targa header: ID length, colour map type, image type, five colour-map bytes and
    // both origins set to zero, then the width, height, pixel depth and descriptor. Bit 5 of the
    // descriptor selects top-down rows, and its low 4 bits count the alpha bits.
    Bytes out{0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(out, static_cast<uint32_t>(width));
    put16(out, static_cast<uint32_t>(height));
    out.insert(out.end(), {depth, descriptor});
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

Bytes mappedTarga(const Indexed& picture, bool rle, uint16_t firstEntry) {
    // Types 1 and 9 are colour-mapped, plain and run-length coded. The map starts at firstEntry,
    // has palette.size() entries of 24 bits each (blue, green, red), and rows are bottom-up
    // because the descriptor is 0.
    Bytes out = targaFile(rle ? 9 : 1, picture.width, picture.height, 8, 0, {});
    out[1] = 1;  // colour map present
    out[3] = uint8_t(firstEntry);
    out[4] = uint8_t(firstEntry >> 8);
    out[5] = uint8_t(picture.palette.size());
    out[6] = uint8_t(picture.palette.size() >> 8);
    out[7] = 24;
    for (const Colour& c : picture.palette)
        out.insert(out.end(), {c[2], c[1], c[0]});
    Bytes stored;
    for (int32_t y = picture.height - 1; y >= 0; --y)
        for (int32_t x = 0; x < picture.width; ++x)
            stored.push_back(
                uint8_t(picture.indices[static_cast<size_t>(y * picture.width + x)] + firstEntry));
    const Bytes data = rle ? targaRle(stored, 1) : stored;
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes greyTarga(int32_t width, int32_t height, const Bytes& grey, bool rle) {
    // Types 3 and 11 are greyscale. Descriptor 0x20 makes rows top-down, so grey is read in the
    // order it is given.
    return targaFile(rle ? 11 : 3, width, height, 8, 0x20, rle ? targaRle(grey, 1) : grey);
}

Bytes pngFile(const RgbaImage& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call passes no buffer and only asks libpng for the size needed. The second call
    // writes, and size becomes the actual length.
    png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    out.resize(size);
    return out;
}

Bytes pngClaiming(const RgbaImage& small, uint32_t width, uint32_t height) {
    Bytes png = pngFile(small);
    // The header chunk: length 13, "IHDR", width and height big-endian, then
    // five bytes, then its CRC over type and data.
    const size_t data = 8 + 8;
    for (int i = 0; i < 4; ++i) {
        png[data + i] = uint8_t(width >> (24 - 8 * i));
        png[data + 4 + i] = uint8_t(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, png.data() + 12, 4 + 13);
    for (int i = 0; i < 4; ++i)
        png[data + 13 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

Bytes greyAlphaTarga(int32_t width, int32_t height, const Bytes& greyAlpha, bool rle) {
    // 16 bits is 2 bytes of grey and alpha per pixel, which is why RLE compares pairs. 0x28 means
    // top-down with 8 alpha bits.
    return targaFile(rle ? 11 : 3, width, height, 16, 0x28,
                     rle ? targaRle(greyAlpha, 2) : greyAlpha);
}

}  // namespace wex::codec::fixtures
