#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codec_fixtures.h"
#include "host/codec/bmp.h"
#include "host/codec/targa.h"

namespace wex::codec {
namespace {

using namespace fixtures;
using Decoder = RgbaImage (*)(std::span<const uint8_t>, int64_t);

struct File {
    std::string name;
    Bytes bytes;
    Decoder decode;
    RgbaImage expected;
    size_t optionalTail = 0;  // padding of the last BMP row, which may be missing
};

size_t bmpPadding(int32_t width, int bits) {
    const int32_t used = (width * bits + 7) / 8;
    return static_cast<size_t>((used + 3) / 4 * 4 - used);
}

// Every kind of file the decoders read, written by the encoders or by hand.
std::vector<File> everyKind() {
    const RgbaImage small = testPicture(7, 5);
    const RgbaImage runs = testPicture(300, 3, true, 150);  // runs and literals over 128
    std::vector<File> files;
    for (const RgbaImage* picture : {&small, &runs}) {
        const std::string size = std::to_string(picture->width);
        for (bool topDown : {false, true}) {
            const std::string order = topDown ? " top-down" : " bottom-up";
            files.push_back({"BMP 24" + order + size, encodeBmp(*picture, {24, topDown}), decodeBmp,
                             opaque(*picture), bmpPadding(picture->width, 24)});
            files.push_back(
                {"BMP 32" + order + size, encodeBmp(*picture, {32, topDown}), decodeBmp, *picture});
            for (bool rle : {false, true}) {
                const std::string kind = (rle ? " RLE" : " raw") + order + size;
                files.push_back({"Targa 24" + kind, encodeTarga(*picture, {24, rle, topDown}),
                                 decodeTarga, opaque(*picture)});
                files.push_back({"Targa 32" + kind, encodeTarga(*picture, {32, rle, topDown}),
                                 decodeTarga, *picture});
            }
        }
    }
    for (int bits : {1, 4, 8}) {
        const Indexed p = indexedPicture(13, 6, 1 << bits);
        files.push_back({"BMP " + std::to_string(bits) + "-bit", palettedBmp(p, bits), decodeBmp,
                         p.expected(), bmpPadding(p.width, bits)});
    }
    const Indexed p = indexedPicture(21, 7, 200);
    files.push_back(
        {"BMP RLE8", rle8Bmp(p.width, p.height, p.palette, rle8Codes(p)), decodeBmp, p.expected()});
    files.push_back({"Targa mapped", mappedTarga(p, false, 3), decodeTarga, p.expected()});
    files.push_back({"Targa mapped RLE", mappedTarga(p, true, 0), decodeTarga, p.expected()});
    Bytes grey;
    RgbaImage greyPicture(5, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            grey.push_back(uint8_t(x < 3 ? 40 * y : 9 * x + y));
            std::fill_n(greyPicture.pixel(x, y), 3, grey.back());
            greyPicture.pixel(x, y)[3] = 255;
        }
    files.push_back({"Targa grey", greyTarga(5, 4, grey, false), decodeTarga, greyPicture});
    files.push_back({"Targa grey RLE", greyTarga(5, 4, grey, true), decodeTarga, greyPicture});
    return files;
}

TEST(Codec, EveryKindDecodesToItsPicture) {
    for (const File& f : everyKind())
        EXPECT_EQ(f.decode(f.bytes, kMaxPixels), f.expected) << f.name;
}

TEST(Codec, RleShrinksRunsAndStaysWithinRows) {
    const RgbaImage runs = testPicture(300, 3, true, 150);
    const Bytes raw = encodeTarga(runs, {32, false});
    const Bytes rle = encodeTarga(runs, {32, true});
    EXPECT_LT(rle.size(), raw.size() - 3 * 140 * 4);
    // A picture of one colour: two full runs and one of 44 per row.
    const Bytes flat = encodeTarga(testPicture(300, 2, true, 300), {32, true});
    EXPECT_EQ(flat.size(), 18u + 2 * 3 * (1 + 4));
}

TEST(Codec, Rle8SkippedPixelsAreTransparent) {
    const std::vector<Colour> palette{{10, 20, 30, 255}, {200, 100, 50, 255}};
    // Bottom row: 2 x colour 1, end of line; then a delta of (3, 1) lands on
    // the top row at x = 3; one pixel of colour 0; end of bitmap.
    const Bytes codes{2, 1, 0, 0, 0, 2, 3, 1, 1, 0, 0, 1};
    const RgbaImage image = decodeBmp(rle8Bmp(5, 3, palette, codes));
    RgbaImage expected(5, 3);
    putColour(expected.pixel(0, 2), palette[1]);
    putColour(expected.pixel(1, 2), palette[1]);
    putColour(expected.pixel(3, 0), palette[0]);
    EXPECT_EQ(image, expected);
}

TEST(Codec, FourthByteIsAlphaUnlessAllZero) {
    RgbaImage clear = testPicture(4, 3);
    for (size_t i = 3; i < clear.pixels.size(); i += 4)
        clear.pixels[i] = 0;
    Bytes plain = encodeBmp(opaque(clear), {32});
    // Rewrite the header as a plain 40-byte 32-bit picture with zero fourth bytes.
    Bytes bmp(plain.begin(), plain.begin() + 14 + 40);
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[30] = 0;  // no compression
    for (int32_t y = 2; y >= 0; --y)
        for (int32_t x = 0; x < 4; ++x) {
            const uint8_t* p = clear.pixel(x, y);
            bmp.insert(bmp.end(), {p[2], p[1], p[0], 0});
        }
    EXPECT_EQ(decodeBmp(bmp), opaque(clear));
    bmp[54 + 3] = 9;  // one alpha byte set: the fourth bytes are alpha
    EXPECT_EQ(decodeBmp(bmp).pixel(0, 2)[3], 9);
    EXPECT_EQ(decodeBmp(bmp).pixel(1, 2)[3], 0);

    // Targa: no alpha bits declared and all zero gives opaque; eight declared keeps 0.
    Bytes tga = encodeTarga(clear, {32});
    EXPECT_EQ(decodeTarga(tga), clear);
    tga[17] = 0;
    EXPECT_EQ(decodeTarga(tga), opaque(clear));
}

TEST(Codec, BitFieldsOfAnyWidthAndOrder) {
    // 16 bits, red 5 / green 6 / blue 5; one row of red, green, a mid grey.
    const Bytes masks565{0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    const Bytes row565{0x00, 0xF8, 0xE0, 0x07, 0xEF, 0x7B, 0, 0};
    RgbaImage expected(3, 1);
    const uint8_t pixels565[] = {255, 0, 0, 255, 0, 255, 0, 255, 123, 125, 123, 255};
    std::copy(std::begin(pixels565), std::end(pixels565), expected.pixels.begin());
    EXPECT_EQ(decodeBmp(bmpFile(3, 1, 16, 3, masks565, row565)), expected);

    // 32 bits with an alpha mask after the 40-byte header, bytes in RGBA order.
    const Bytes masksRgba{0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF};
    const Bytes rowRgba{1, 2, 3, 4, 5, 6, 7, 8};
    RgbaImage rgba(2, 1);
    rgba.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(decodeBmp(bmpFile(2, 1, 32, 6, masksRgba, rowRgba)), rgba);

    Bytes gappy = masks565;
    gappy[1] = 0xB8;  // red mask 1011 1...: not contiguous
    EXPECT_THROW(decodeBmp(bmpFile(3, 1, 16, 3, gappy, row565)), CodecError);
}

TEST(Codec, SixteenBitColoursAndMirroredTarga) {
    // 0x7C00 is pure red, 0x03E0 pure green with the alpha bit clear.
    const Bytes tga = targaFile(2, 2, 1, 16, 0x01 | 0x10 | 0x20, {0x00, 0xFC, 0xE0, 0x03});
    RgbaImage expected(2, 1);
    putColour(expected.pixel(1, 0), {255, 0, 0, 255});
    putColour(expected.pixel(0, 0), {0, 255, 0, 0});
    EXPECT_EQ(decodeTarga(tga), expected);
}

struct Corrupt {
    std::string name;
    Bytes bytes;
    Decoder decode;
    std::string reason;
};

Bytes withByte(Bytes b, size_t at, uint8_t v) {
    b.at(at) = v;
    return b;
}

TEST(Codec, CorruptFilesAreRefusedWithAReason) {
    const Indexed p = indexedPicture(6, 3, 4);
    const Bytes bmp8 = palettedBmp(p, 8);
    const Bytes tga = encodeTarga(testPicture(3, 2), {32});
    const std::vector<Colour> two{{0, 0, 0, 255}, {9, 9, 9, 255}};
    const Corrupt cases[] = {
        {"no signature", withByte(bmp8, 0, 'X'), decodeBmp, "not a BMP"},
        {"odd depth", withByte(bmp8, 28, 7), decodeBmp, "depth of 7"},
        {"RLE4", withByte(bmp8, 30, 2), decodeBmp, "compression 2"},
        {"index outside the palette", withByte(bmp8, 14 + 40 + 16, 4), decodeBmp, "outside"},
        {"huge width", withByte(bmp8, 21, 0x40), decodeBmp, "over the limit"},
        {"width from a tiny file", withByte(bmp8, 20, 0x40), decodeBmp, "truncated"},
        {"zero height", withByte(bmp8, 22, 0), decodeBmp, "empty"},
        {"run crosses the row", rle8Bmp(4, 2, two, {5, 1, 0, 1}), decodeBmp, "end of row"},
        {"run after the last row", rle8Bmp(2, 1, two, {0, 0, 1, 1, 0, 1}), decodeBmp, "last row"},
        {"delta leaves the picture", rle8Bmp(2, 2, two, {0, 2, 3, 0, 0, 1}), decodeBmp, "delta"},
        {"no end of bitmap", rle8Bmp(2, 1, two, {2, 1, 0, 0}), decodeBmp, "end-of-bitmap"},
        {"literal past the end", rle8Bmp(8, 1, two, {0, 5, 1, 1}), decodeBmp, "truncated"},
        {"Targa type 0", withByte(tga, 2, 0), decodeTarga, "image type 0"},
        {"Targa type 32", withByte(tga, 2, 32), decodeTarga, "image type 32"},
        {"Targa depth 12", withByte(tga, 16, 12), decodeTarga, "depth of 12"},
        {"mapped without map", withByte(tga, 2, 1), decodeTarga, "without a map"},
        {"Targa zero width", withByte(tga, 12, 0), decodeTarga, "empty"},
        {"Targa large from a tiny file", withByte(tga, 13, 0xFF), decodeTarga, "truncated"},
        {"packet past the end", targaFile(10, 2, 1, 8 * 4, 0, {0x82, 1, 2, 3, 4}), decodeTarga,
         "past the end"},
        {"index outside the map", withByte(mappedTarga(p, false, 2), 18 + 12, 1), decodeTarga,
         "outside the colour map"},
    };
    for (const Corrupt& c : cases) {
        try {
            c.decode(c.bytes, kMaxPixels);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const CodecError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

TEST(Codec, EveryTruncationIsRefused) {
    for (const File& f : everyKind()) {
        const size_t whole = f.bytes.size() - f.optionalTail;
        for (size_t n = 0; n < f.bytes.size(); ++n) {
            const std::span cut(f.bytes.data(), n);
            if (n < whole)
                EXPECT_THROW(f.decode(cut, kMaxPixels), CodecError) << f.name << " cut to " << n;
            else
                EXPECT_EQ(f.decode(cut, kMaxPixels), f.expected) << f.name << " cut to " << n;
        }
    }
}

// Whatever a changed byte does, the decoder either refuses the file or returns
// a picture of the size it reports (the sanitizer build watches every read).
// The pixel limit keeps RLE8 pictures that grow to millions of skipped pixels
// out of the way.
TEST(Codec, ChangedBytesNeverBreakTheDecoder) {
    for (const File& f : everyKind()) {
        if (f.bytes.size() > 1200) continue;  // the small pictures cover every field
        for (size_t at = 0; at < f.bytes.size(); ++at)
            for (uint8_t v : {uint8_t(0), uint8_t(0xFF), uint8_t(f.bytes[at] + 1)}) {
                const Bytes changed = withByte(f.bytes, at, v);
                try {
                    const RgbaImage image = f.decode(changed, 1 << 16);
                    EXPECT_EQ(image.pixels.size(), size_t(image.width) * size_t(image.height) * 4);
                } catch (const CodecError&) {
                }
            }
    }
}

TEST(Codec, CallersLimitIsCheckedBeforeDecoding) {
    for (const File& f : everyKind()) {
        const int64_t pixels = int64_t{f.expected.width} * f.expected.height;
        EXPECT_EQ(f.decode(f.bytes, pixels), f.expected) << f.name;
        EXPECT_THROW(f.decode(f.bytes, pixels - 1), CodecError) << f.name;
    }
}

TEST(Codec, EncodersRefuseWhatTheyCannotWrite) {
    const RgbaImage picture = testPicture(2, 2);
    EXPECT_THROW(encodeBmp(picture, {16}), CodecError);
    EXPECT_THROW(encodeTarga(picture, {16}), CodecError);
    EXPECT_THROW(encodeTarga(RgbaImage(70000, 1)), CodecError);
    EXPECT_THROW(encodeBmp(RgbaImage()), CodecError);
    EXPECT_THROW(RgbaImage(1 << 16, 1 << 14), CodecError);  // exactly 2^32 bytes
}

}  // namespace
}  // namespace wex::codec
