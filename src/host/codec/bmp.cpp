/*
 * Decodes BMP files into rows handed to a RowSink, and encodes an RgbaImage as a 24- or 32-bit
 * BMP. readLayout reads the file header, info header, bit-field masks and palette in file order,
 * checks depth, compression, size and data length, and leaves the reader at the pixel data.
 * decodeBmp then hands that Layout to RleDecoder or decodeUncompressed, which turn stored rows
 * (bottom row first unless top-down) into sink rows. The encoder writes a 40-byte header for 24
 * bits and a 108-byte header with masks for 32 bits, so its 32-bit files decode with their alpha
 * through the alpha mask.
 */
#include "host/codec/bmp.h"

#include <array>
#include <bit>
#include <string>

#include "host/codec/byte_io.h"

namespace wex::codec {
namespace {

// The compression codes a header stores; 6 means bit fields with an alpha mask.
enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV4HeaderSize = 108;

// One channel of a bit-field pixel: its mask, where it starts and how many
// bits it has, so that any width of field widens to 0..255.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // Example: mask 0x03E0 gives shift 5 and max 0x1F, and 0x1F & 0x20 is 0, so it is contiguous
    // with 5 bits. Mask 0x5 gives max 5, and 5 & 6 is 4, so it is refused. A mask of 0 gives an
    // empty field.
    static Field of(uint32_t mask) {
        if (mask == 0) return {};
        const int shift = std::countr_zero(mask);
        const uint32_t max = mask >> shift;
        if ((max & (max + 1)) != 0)
            throw CodecError("bit field mask " + std::to_string(mask) + " is not contiguous");
        return {mask, shift, std::popcount(max)};
    }
    // A field with no bits (mask 0) yields `absent`. With green mask 0x03E0, pixel 0x7FFF gives
    // 31, which widens to 255.
    uint8_t value(uint32_t pixel, uint8_t absent) const {
        if (bits == 0) return absent;
        return widenToByte((pixel & mask) >> shift, bits);
    }
};

// Everything readLayout gathers before pixels are decoded. height is kept positive with the row
// order in topDown, fields are used only for 16- and 32-bit pixels, and palette only for 8 bits or
// fewer.
struct Layout {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    uint32_t bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t dataOffset = 0;
    uint32_t colorsUsed = 0;
    std::array<Field, 4> fields;  // red, green, blue, alpha
    bool alphaUnknown = false;    // a plain 32-bit picture
    std::vector<Colour> palette;
};

// The header size is the first field of the info header and tells which known layout follows; any
// other size is refused.
uint32_t readHeaderSize(ByteReader& in) {
    const uint32_t size = in.u32();
    switch (size) {
        case 12:
        case 40:
        case 52:
        case 56:
        case 108:
        case 124:
            return size;
        default:
            throw CodecError("unsupported BMP header of " + std::to_string(size) + " bytes");
    }
}

void readSizes(ByteReader& in, uint32_t headerSize, Layout& l) {
    if (headerSize == 12) {  // the oldest header: unsigned 16-bit sides, no compression
        l.width = in.u16();
        l.height = in.u16();
        in.skip(2);
        l.bitCount = in.u16();
        return;
    }
    // After the header size come width, height, planes (skipped), bit count and compression, then
    // image size and the two resolutions (skipped), colours used, and important colours (skipped).
    l.width = in.i32();
    l.height = in.i32();
    in.skip(2);
    l.bitCount = in.u16();
    l.compression = in.u32();
    in.skip(12);
    l.colorsUsed = in.u32();
    in.skip(4);
    // A negative height marks rows stored top row first; from here on the height is kept positive.
    // Because height is int64, negating the smallest int32 still fits.
    if (l.height < 0) {
        l.topDown = true;
        l.height = -l.height;
    }
}

// Refuses any depth or compression the decoders cannot read, before the picture size is checked or
// anything is allocated. A 12-byte header never sets compression, so it passes as uncompressed.
void checkFormat(const Layout& l) {
    const uint32_t bits = l.bitCount;
    const bool known =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!known) throw CodecError("unsupported BMP depth of " + std::to_string(bits) + " bits");
    switch (l.compression) {
        case kRgb:
            return;
        case kRle8:
        case kRle4:
            if (bits != (l.compression == kRle8 ? 8u : 4u))
                throw CodecError(l.compression == kRle8
                                     ? "RLE8 compression needs 8 bits per pixel"
                                     : "RLE4 compression needs 4 bits per pixel");
            if (l.topDown) throw CodecError("an RLE picture cannot be top-down");
            return;
        case kBitfields:
        case kAlphaBitfields:
            if (bits != 16 && bits != 32)
                throw CodecError("bit fields need 16 or 32 bits per pixel");
            return;
        default:
            throw CodecError("unsupported BMP compression " + std::to_string(l.compression));
    }
}

// Masks live inside the larger headers and right after the 40-byte one.
void readFields(ByteReader& in, uint32_t headerSize, Layout& l) {
    std::array<uint32_t, 4> masks{};
    const bool withFields = l.compression == kBitfields || l.compression == kAlphaBitfields;
    if (withFields) {
        // The masks sit right after the 40-byte info header in every case: inside a header of 52
        // bytes or more, or just after a 40-byte one. Headers of 56 bytes and up carry an alpha
        // mask, and a 40-byte one does only when its compression says alpha bit fields.
        in.seek(kFileHeaderSize + kInfoHeaderSize);
        const bool alphaMask =
            headerSize >= 56 || (headerSize == kInfoHeaderSize && l.compression == kAlphaBitfields);
        for (int i = 0; i < (alphaMask ? 4 : 3); ++i)
            masks[i] = in.u32();
    } else if (l.bitCount == 16) {
        // Without bit fields, 16-bit pixels hold 5 bits each of red, green and blue. 32-bit pixels
        // hold 8 bits each, with the top byte as possible alpha that AlphaWatch settles after
        // decoding. Other depths leave every mask 0, and so every field empty.
        masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (l.bitCount == 32) {
        masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        l.alphaUnknown = true;
    }
    // A 16-bit pixel is read from two bytes, so a mask above 0xFFFF would select bits that are not
    // there.
    const uint64_t limit = l.bitCount == 16 ? 0xFFFF : 0xFFFFFFFF;
    for (int i = 0; i < 4; ++i) {
        if (masks[i] > limit) throw CodecError("bit field mask wider than the pixel");
        l.fields[i] = Field::of(masks[i]);
    }
    if (headerSize == kInfoHeaderSize && withFields) return;  // the palette would follow the masks
    // Otherwise the palette, if any, starts right after the whole header, however much of the
    // header was read.
    in.seek(kFileHeaderSize + headerSize);
}

// Only depths of 8 bits or fewer have a palette. Its length is colorsUsed, or 2^bits when that is
// 0 (256 entries for 8 bits). Entries are stored blue, green, red, with a fourth unused byte
// except after a 12-byte header, and become opaque colours. A palette shorter than the indices
// used passes here; paletteColour refuses an index past its end.
void readPalette(ByteReader& in, uint32_t headerSize, Layout& l) {
    if (l.bitCount > 8) return;
    const uint32_t full = 1u << l.bitCount;
    const uint32_t count = l.colorsUsed == 0 ? full : l.colorsUsed;
    if (count > full)
        throw CodecError("palette of " + std::to_string(count) + " colours for " +
                         std::to_string(l.bitCount) + "-bit pixels");
    const uint32_t entrySize = headerSize == 12 ? 3 : 4;
    auto bytes = in.bytes(uint64_t{count} * entrySize);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = bytes.data() + i * entrySize;
        l.palette.push_back({e[2], e[1], e[0], 255});
    }
}

bool isRle(const Layout& l) {
    return l.compression == kRle8 || l.compression == kRle4;
}

// A run code of two bytes sets at most 255 pixels; allowing twice that per
// byte of data keeps every file an encoder writes, while a few bytes that
// claim a huge picture of skipped pixels are refused before it is allocated.
constexpr int64_t kMostRlePixelsPerByte = 256;

// Checks that the bytes from the pixel data to the end of the file can hold the picture, before
// any row is allocated. RLE data may describe at most 256 pixels per byte, so 2 bytes allow 512
// pixels.
void checkDataHolds(const ByteReader& in, const Layout& l) {
    const uint64_t data = in.remaining();
    if (isRle(l)) {
        if (l.width * l.height > static_cast<int64_t>(data) * kMostRlePixelsPerByte)
            throw CodecError("RLE data of " + std::to_string(data) + " bytes cannot describe " +
                             std::to_string(l.width) + " x " + std::to_string(l.height) +
                             " pixels");
        return;
    }
    // used is a row's pixel bytes rounded up to a whole byte, and stride rounds that up to a
    // multiple of 4. For example, 3 pixels at 24 bits use 9 bytes in a 12-byte stride, so 2 rows
    // need 12 + 9 = 21 bytes.
    const int64_t used = (l.width * l.bitCount + 7) / 8;
    const int64_t stride = (used + 3) / 4 * 4;
    // The last row may lack its padding; every byte a pixel needs must be there.
    const int64_t needed = stride * (l.height - 1) + used;
    if (static_cast<uint64_t>(needed) > data)
        throw CodecError("file is truncated: " + std::to_string(data) +
                         " bytes of pixel data cannot hold " + std::to_string(l.width) + " x " +
                         std::to_string(l.height) + " pixels");
}

// Reads the headers in order and leaves `in` at the pixel data. The picture size is checked before
// the masks and palette are read. checkDataHolds runs after the seek so that remaining() counts
// only the pixel data. The 8 skipped bytes are the file size and the reserved fields.
Layout readLayout(ByteReader& in, int64_t maxPixels) {
    if (in.u8() != 'B' || in.u8() != 'M') throw CodecError("not a BMP file (no \"BM\" signature)");
    in.skip(8);
    Layout l;
    l.dataOffset = in.u32();
    const uint32_t headerSize = readHeaderSize(in);
    readSizes(in, headerSize, l);
    checkFormat(l);
    checkPictureSize(l.width, l.height, maxPixels);
    readFields(in, headerSize, l);
    readPalette(in, headerSize, l);
    in.seek(l.dataOffset);
    checkDataHolds(in, l);
    return l;
}

// Indices come from file data and may point past a palette shorter than 2^bits; such an index
// throws rather than reading past the vector.
const Colour& paletteColour(const Layout& l, uint32_t index) {
    if (index >= l.palette.size())
        throw CodecError("colour index " + std::to_string(index) + " outside the palette of " +
                         std::to_string(l.palette.size()) + " colours");
    return l.palette[index];
}

void decodeRow(std::span<const uint8_t> row, const Layout& l, uint8_t* out) {
    const int64_t w = l.width;
    const uint32_t bits = l.bitCount;
    for (int64_t x = 0; x < w; ++x, out += 4) {
        // p is the byte holding pixel x. With 1 bit, x = 10 lies in byte 1 at bit 2 from the left,
        // so the shift 8 - 1 - 2 = 5 takes that bit: the leftmost pixel is the most significant
        // bit. With 4 bits, x = 3 is the low half of byte 1.
        const uint8_t* p = row.data() + x * bits / 8;
        if (bits == 24) {
            // 24-bit pixels are stored blue, green, red.
            putColour(out, {p[2], p[1], p[0], 255});
        } else if (bits == 16 || bits == 32) {
            // 16- and 32-bit pixels are little-endian words; a missing colour field reads 0 and a
            // missing alpha field reads 255.
            uint32_t v = p[0] | p[1] << 8;
            if (bits == 32)
                v |= static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            const auto& f = l.fields;
            putColour(out,
                      {f[0].value(v, 0), f[1].value(v, 0), f[2].value(v, 0), f[3].value(v, 255)});
        } else {
            const int bitInByte = static_cast<int>(x * bits % 8);
            const uint32_t index = (*p >> (8 - bits - bitInByte)) & ((1u << bits) - 1);
            putColour(out, paletteColour(l, index));
        }
    }
}

void decodeUncompressed(ByteReader& in, const Layout& l, RowSink& sink) {
    const int64_t used = (l.width * l.bitCount + 7) / 8;
    const int64_t stride = (used + 3) / 4 * 4;
    sink.begin(static_cast<int32_t>(l.width), static_cast<int32_t>(l.height));
    std::vector<uint8_t> rgba(static_cast<size_t>(l.width) * 4);
    AlphaWatch alpha;
    for (int64_t r = 0; r < l.height; ++r) {
        // Only the padding between rows is skipped, none after the last row, which matches what
        // checkDataHolds requires.
        if (r > 0) in.skip(stride - used);
        decodeRow(in.bytes(used), l, rgba.data());
        // Only a plain 32-bit picture is watched; end() asks for opacity when every alpha byte was
        // 0.
        if (l.alphaUnknown) alpha.see(rgba.data(), static_cast<int32_t>(l.width));
        // Stored row r lands at y = height - 1 - r unless the picture is top-down. The rgba buffer
        // is overwritten by the next row.
        sink.row(static_cast<int32_t>(l.topDown ? r : l.height - 1 - r), rgba.data());
    }
    sink.end(l.alphaUnknown && alpha.allZero());
}

// Decodes RLE8 and RLE4 codes from the bottom row up into one row at a time.
// Pixels the line, delta and end codes skip stay transparent black. A run or
// literal that goes past the end of its row is cut there: encoders run into
// the row padding of pictures whose width is not a multiple of 4, and the
// usual readers drop those pixels.
class RleDecoder {
  public:
    // row_ starts as transparent black and is cleared again after every row it hands over.
    RleDecoder(ByteReader& in, const Layout& l, RowSink& sink)
        : in_(in),
          l_(l),
          sink_(sink),
          name_(l.compression == kRle8 ? "RLE8" : "RLE4"),
          row_(static_cast<size_t>(l.width) * 4) {}

    // Each code is two bytes. A first byte above 0 repeats the second byte's index (or pair of
    // indices) that many times. A first byte of 0 is an escape: 0 ends the line, 1 ends the
    // picture, 2 is a delta of two more bytes, and 3 or more starts a literal of that many pixels.
    void run() {
        sink_.begin(static_cast<int32_t>(l_.width), static_cast<int32_t>(l_.height));
        for (;;) {
            // The loop returns only after the end-of-bitmap code, so data that stops before it is
            // refused.
            if (in_.atEnd()) throw CodecError(name_ + " data ends without an end-of-bitmap code");
            const uint8_t n = in_.u8();
            const uint8_t code = in_.u8();
            if (n > 0) {
                checkRowLeft();
                for (int i = 0; i < n; ++i)
                    put(indexIn(code, i));
                continue;
            }
            switch (code) {
                case 0:
                    checkRowLeft();
                    moveTo(0, y_ + 1);
                    break;
                case 1:
                    // Ending the picture hands over every row not yet given, written or not, so
                    // the sink gets each row exactly once.
                    moveTo(0, l_.height);
                    sink_.end(false);
                    return;
                case 2: {
                    const int64_t dx = in_.u8(), dy = in_.u8();
                    // The delta bytes are unsigned. Landing exactly on the width, or one past the
                    // last row, is allowed; pixels there are then cut, or refused by checkRowLeft.
                    // Moving down hands over the rows passed, including the current one.
                    if (x_ + dx > l_.width || y_ + dy > l_.height)
                        throw CodecError(name_ + " delta moves outside the picture");
                    moveTo(x_ + dx, y_ + dy);
                    break;
                }
                default:
                    literal(code);
            }
        }
    }

  private:
    // The i-th pixel of a run: RLE4 runs alternate the two indices of their byte.
    uint8_t indexIn(uint8_t code, int i) const {
        if (l_.compression == kRle8) return code;
        // RLE4 example: code 0x3A over 3 pixels gives indices 3, 0xA, 3.
        return i % 2 == 0 ? code >> 4 : code & 0x0F;
    }

    void literal(uint8_t n) {
        checkRowLeft();
        // RLE4 packs two indices per byte, so 5 pixels take 3 bytes, and that odd count is
        // followed by one padding byte.
        const size_t bytes = l_.compression == kRle8 ? n : (n + 1u) / 2;
        const auto codes = in_.bytes(bytes);
        for (int i = 0; i < n; ++i)
            put(indexIn(codes[l_.compression == kRle8 ? i : i / 2], i));
        if (bytes % 2 != 0) in_.skip(1);  // literals are padded to whole words
    }

    // Pixels and line ends both need a row left at the current position.
    void checkRowLeft() const {
        // y_ reaching height means every row has been handed over, so a pixel or line end there
        // would have no row.
        if (y_ >= l_.height) throw CodecError(name_ + " data runs past the last row");
    }

    void put(uint8_t index) {
        // The index is checked even for pixels cut at the row end. x_ still advances so the rest
        // of the run is counted.
        const Colour& c = paletteColour(l_, index);
        if (x_ < l_.width) putColour(row_.data() + 4 * x_, c);
        ++x_;
    }

    // Hands over every row left before row y (counted from the bottom).
    void moveTo(int64_t x, int64_t y) {
        // Each row is handed over before it is cleared, so a sink has to copy it within row().
        // Rows count from the bottom: y_ = 0 is sink row height - 1.
        for (; y_ < y; ++y_) {
            sink_.row(static_cast<int32_t>(l_.height - 1 - y_), row_.data());
            std::fill(row_.begin(), row_.end(), 0);
        }
        x_ = x;
    }

    ByteReader& in_;
    const Layout& l_;
    RowSink& sink_;
    std::string name_;
    std::vector<uint8_t> row_;
    // x_ may pass the width after a cut run; y_ runs from 0 (the bottom row) up to height.
    int64_t x_ = 0;
    int64_t y_ = 0;
};

}  // namespace

void decodeBmp(ByteSource& file, RowSink& sink, int64_t maxPixels) {
    ByteReader in(file);
    // readLayout leaves `in` at the pixel data, which is where both decoders start.
    const Layout l = readLayout(in, maxPixels);
    if (isRle(l))
        RleDecoder(in, l, sink).run();
    else
        decodeUncompressed(in, l, sink);
}

RgbaImage decodeBmp(std::span<const uint8_t> file, int64_t maxPixels) {
    MemorySource source(file);
    ImageSink sink;
    // Decodes a file held in memory into an ImageSink and returns the whole picture.
    decodeBmp(source, sink, maxPixels);
    return sink.take();
}

// Writes the 14-byte file header, then a 40-byte header for 24 bits or a 108-byte one with masks
// for 32 bits, then the rows, bottom-up unless topDown. The stride rounds each row up to 4 bytes:
// 3 pixels at 24 bits take 9 bytes padded to 12, while 32-bit rows never need padding.
std::vector<uint8_t> encodeBmp(const RgbaImage& image, BmpOptions options) {
    checkPictureSize(image.width, image.height);
    const int bits = options.bitsPerPixel;
    if (bits != 24 && bits != 32)
        throw CodecError("cannot write a " + std::to_string(bits) + "-bit BMP file");
    const bool alpha = bits == 32;
    const uint32_t headerSize = alpha ? kV4HeaderSize : kInfoHeaderSize;
    const uint32_t dataOffset = kFileHeaderSize + headerSize;
    const uint32_t stride = (static_cast<uint32_t>(image.width) * bits / 8 + 3) / 4 * 4;
    const uint32_t dataSize = stride * static_cast<uint32_t>(image.height);

    std::vector<uint8_t> out;
    out.reserve(dataOffset + dataSize);
    putU8(out, 'B');
    putU8(out, 'M');
    putU32(out, dataOffset + dataSize);
    putU32(out, 0);
    putU32(out, dataOffset);
    putU32(out, headerSize);
    putU32(out, static_cast<uint32_t>(image.width));
    // A top-down picture is stored as a negative height, written as its two's complement.
    putU32(out, static_cast<uint32_t>(options.topDown ? -image.height : image.height));
    putU16(out, 1);
    putU16(out, static_cast<uint32_t>(bits));
    // 32-bit files use bit fields so that the masks that follow mark the fourth byte as alpha.
    putU32(out, alpha ? kBitfields : kRgb);
    putU32(out, dataSize);
    putU32(out, 2835);  // 72 dots per inch
    putU32(out, 2835);
    putU32(out, 0);
    putU32(out, 0);
    if (alpha) {
        for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
            putU32(out, mask);
        putU32(out, 0x73524742);  // "sRGB" colour space: no end points or gamma follow
        // Zero-fills the end points and gammas, 48 bytes, so the pixels start at dataOffset (14 +
        // 108 = 122).
        out.resize(dataOffset, 0);
    }
    for (int32_t r = 0; r < image.height; ++r) {
        const int32_t y = options.topDown ? r : image.height - 1 - r;
        const size_t rowStart = out.size();
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.pixel(x, y);
            // Pixels are written blue, green, red, then alpha for 32 bits.
            out.insert(out.end(), {p[2], p[1], p[0]});
            if (alpha) putU8(out, p[3]);
        }
        // Pads the row with zeros up to the stride.
        out.resize(rowStart + stride, 0);
    }
    return out;
}

}  // namespace wex::codec
