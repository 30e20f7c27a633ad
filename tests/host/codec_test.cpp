#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codec_fixtures.h"
#include "host/codec/bmp.h"
#include "host/codec/png.h"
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

const std::vector<Colour> kFour{
    {10, 20, 30, 255}, {200, 100, 50, 255}, {0, 255, 0, 255}, {7, 7, 7, 255}};

struct Rle4 {
    Bytes file;
    RgbaImage expected;
};

// A 5 x 2 RLE4 picture: a literal of five indices (three bytes and a pad
// byte) on the bottom row, a run alternating two indices on the top row, whose
// last two pixels the end of the bitmap leaves transparent.
Rle4 rle4Picture() {
    const Bytes codes{0, 5, 0x12, 0x30, 0x20, 0, 0, 0, 3, 0x21, 0, 1};
    RgbaImage expected(5, 2);
    const int bottom[] = {1, 2, 3, 0, 2};
    for (int32_t x = 0; x < 5; ++x)
        putColour(expected.pixel(x, 1), kFour[size_t(bottom[x])]);
    for (int32_t x = 0; x < 3; ++x)
        putColour(expected.pixel(x, 0), kFour[x % 2 == 0 ? 2 : 1]);
    return {rle4Bmp(5, 2, kFour, codes), expected};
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
    Bytes greyAlpha;
    RgbaImage greyAlphaPicture(5, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const uint8_t g = uint8_t(x < 3 ? 40 * y : 9 * x + y),
                          a = uint8_t(x < 2 ? 200 : 50 * x);
            greyAlpha.insert(greyAlpha.end(), {g, a});
            uint8_t* px = greyAlphaPicture.pixel(x, y);
            std::fill_n(px, 3, g);
            px[3] = a;
        }
    files.push_back({"Targa grey+alpha", greyAlphaTarga(5, 4, greyAlpha, false), decodeTarga,
                     greyAlphaPicture});
    files.push_back({"Targa grey+alpha RLE", greyAlphaTarga(5, 4, greyAlpha, true), decodeTarga,
                     greyAlphaPicture});
    for (const RgbaImage* picture : {&small, &runs}) {
        // The end chunk is not read: the picture is whole before it.
        files.push_back(
            {"PNG " + std::to_string(picture->width), pngFile(*picture), decodePng, *picture, 12});
    }
    const Rle4 rle4 = rle4Picture();
    files.push_back({"BMP RLE4", rle4.file, decodeBmp, rle4.expected});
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

// 60 bytes that claim a 16384 x 16384 RLE8 picture of one end-of-bitmap code.
const Bytes kRleBomb{0x42, 0x4d, 0x3c, 0, 0,    0, 0, 0, 0,    0, 0x3a, 0, 0, 0, 0x28,
                     0,    0,    0,    0, 0x40, 0, 0, 0, 0x40, 0, 0,    1, 0, 8, 0,
                     1,    0,    0,    0, 2,    0, 0, 0, 0,    0, 0,    0, 0, 0, 0,
                     0,    1,    0,    0, 0,    0, 0, 0, 0,    0, 0,    0, 0, 0, 1};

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
        {"JPEG inside", withByte(bmp8, 30, 4), decodeBmp, "compression 4"},
        {"RLE4 of 8-bit pixels", withByte(bmp8, 30, 2), decodeBmp, "needs 4 bits"},
        {"RLE claiming more than its bytes hold", kRleBomb, decodeBmp, "cannot describe"},
        {"PNG claiming more than its bytes hold", pngClaiming(testPicture(3, 2), 16384, 16384),
         decodePng, "cannot describe"},
        {"index outside the palette", withByte(bmp8, 14 + 40 + 16, 4), decodeBmp, "outside"},
        {"huge width", withByte(bmp8, 21, 0x40), decodeBmp, "over the limit"},
        {"width from a tiny file", withByte(bmp8, 20, 0x40), decodeBmp, "truncated"},
        {"zero height", withByte(bmp8, 22, 0), decodeBmp, "empty"},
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

// Encoders run past the end of a row into the padding of widths that are not
// a multiple of 4; those pixels are dropped and the next row is unharmed.
TEST(Codec, RleRunsPastTheRowEndAreCut) {
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> top, bottom;  // palette indices; -1 transparent
    };
    const Case cases[] = {
        {"RLE8 run", rle8Bmp(3, 2, kFour, {4, 1, 0, 0, 2, 2, 0, 1}), {2, 2, -1}, {1, 1, 1}},
        {"RLE8 literal",
         rle8Bmp(3, 2, kFour, {0, 5, 3, 2, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1}),
         {0, -1, -1},
         {3, 2, 1}},
        {"RLE4 run", rle4Bmp(3, 2, kFour, {4, 0x12, 0, 0, 2, 0x33, 0, 1}), {3, 3, -1}, {1, 2, 1}},
        {"RLE4 literal",
         rle4Bmp(3, 2, kFour, {0, 4, 0x32, 0x10, 0, 0, 1, 0x22, 0, 1}),
         {2, -1, -1},
         {3, 2, 1}},
    };
    for (const Case& c : cases) {
        RgbaImage expected(3, 2);
        for (int32_t x = 0; x < 3; ++x) {
            if (c.top[x] >= 0) putColour(expected.pixel(x, 0), kFour[size_t(c.top[x])]);
            if (c.bottom[x] >= 0) putColour(expected.pixel(x, 1), kFour[size_t(c.bottom[x])]);
        }
        EXPECT_EQ(decodeBmp(c.file), expected) << c.name;
    }
}

TEST(Codec, NarrowChannelsWidenAsTheUsualReadersDo) {
    struct Case {
        uint32_t value;
        int bits;
        uint8_t byte;
    };
    const Case cases[] = {{0, 5, 0},     {3, 5, 24},      {4, 5, 32},    {16, 5, 131}, {31, 5, 255},
                          {1, 6, 4},     {32, 6, 129},    {63, 6, 255},  {1, 1, 255},  {2, 3, 72},
                          {200, 8, 200}, {1023, 10, 255}, {512, 10, 127}};
    for (const Case& c : cases)
        EXPECT_EQ(widenToByte(c.value, c.bits), c.byte) << c.value << " of " << c.bits << " bits";
    // 16-bit BMP and 16-bit Targa agree: 5-bit 3, 4 and 31 in every channel.
    const Bytes row{0x63, 0x0C, 0x84, 0x10, 0xFF, 0x7F, 0, 0};
    const Bytes bmp = bmpFile(3, 1, 16, 0, {}, row);
    const Bytes tga = targaFile(2, 3, 1, 16, 0, {row.begin(), row.begin() + 6});
    RgbaImage expected(3, 1);
    expected.pixels = {24, 24, 24, 255, 32, 32, 32, 255, 255, 255, 255, 255};
    EXPECT_EQ(decodeBmp(bmp), expected);
    EXPECT_EQ(decodeTarga(tga), expected);
}

// A source that hands out exactly the bytes asked for, from its own buffer,
// as a file read piece by piece does: a decoder that kept a piece after the
// next read would see it overwritten (and the sanitizer build would see the
// freed buffer).
class PieceSource : public ByteSource {
  public:
    explicit PieceSource(const Bytes& bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    std::span<const uint8_t> read(uint64_t at, size_t atLeast,
                                  std::vector<uint8_t>& scratch) override {
        scratch.assign(atLeast, 0xEE);
        scratch.shrink_to_fit();
        std::copy_n(bytes_.begin() + std::ptrdiff_t(at), atLeast, scratch.begin());
        return scratch;
    }

  private:
    const Bytes& bytes_;
};

TEST(Codec, FilesReadPieceByPieceDecodeAlike) {
    for (const File& f : everyKind()) {
        PieceSource source(f.bytes);
        ImageSink sink;
        if (f.decode == static_cast<Decoder>(decodeBmp))
            decodeBmp(source, sink);
        else if (f.decode == static_cast<Decoder>(decodePng))
            decodePng(source, sink);
        else
            decodeTarga(source, sink);
        EXPECT_EQ(sink.take(), f.expected) << f.name;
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
