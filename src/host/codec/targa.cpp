/*
 * Reads and writes Targa pictures. Decoding reads and checks the 18-byte header. PixelReader then
 * reads past the ID field and the colour map, keeping the map as colours for a colour-mapped
 * picture, and turns each stored pixel into a Colour. Placer puts the pixels, numbered from 0 in
 * file order, into a row buffer that goes to the sink each time a row is full; decodeRaw and
 * decodeRle differ only in how they fetch the pixels. Encoding writes a true-colour header and
 * then each row in blue, green, red order, raw or as run-length packets.
 */
#include "host/codec/targa.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "host/codec/byte_io.h"

namespace wex::codec {
namespace {

// kRle is a flag added to the base type: type 10 is run-length true colour, and kind() takes the
// flag away again.
enum ImageType : uint8_t { kMapped = 1, kTrueColour = 2, kGrey = 3, kRle = 8 };
enum Descriptor : uint8_t { kAlphaBits = 0x0F, kRightToLeft = 0x10, kTopLeft = 0x20 };

// The largest value the header's 16-bit width and height can hold.
constexpr uint32_t kMaxSide = 65535;

struct Header {
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t imageType = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;

    uint8_t kind() const { return imageType & ~kRle; }
    bool rle() const { return (imageType & kRle) != 0; }
    int alphaBits() const { return descriptor & kAlphaBits; }
    // The stored form of a colour: the map entry for a colour-mapped picture.
    int colourBits() const { return kind() == kMapped ? mapBits : depth; }
};

Header readHeader(ByteReader& in) {
    Header h;
    h.idLength = in.u8();
    h.mapType = in.u8();
    h.imageType = in.u8();
    h.mapFirst = in.u16();
    h.mapLength = in.u16();
    h.mapBits = in.u8();
    in.skip(4);  // origin on screen
    h.width = in.u16();
    h.height = in.u16();
    h.depth = in.u8();
    h.descriptor = in.u8();
    return h;
}

bool isColourDepth(int bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Only combinations that colourAt and PixelReader can read pass: a map of 15 to 32 bits indexed by
// 8 or 16 bits, 15- to 32-bit true colour, and 8-bit grey or 16-bit grey with alpha.
void checkHeader(const Header& h, int64_t maxPixels) {
    const std::string type = std::to_string(h.imageType);
    if (h.mapType > 1) throw CodecError("unsupported Targa colour map type");
    bool depthOk = false;
    switch (h.kind()) {
        case kMapped:
            if (h.mapType != 1) throw CodecError("colour-mapped Targa picture without a map");
            if (!isColourDepth(h.mapBits)) throw CodecError("unsupported Targa colour map depth");
            depthOk = h.depth == 8 || h.depth == 16;
            break;
        case kTrueColour:
            depthOk = isColourDepth(h.depth);
            break;
        case kGrey:
            depthOk = h.depth == 8 || h.depth == 16;  // grey, or grey then alpha
            break;
        default:
            throw CodecError("unsupported Targa image type " + type);
    }
    if (!depthOk)
        throw CodecError("unsupported depth of " + std::to_string(h.depth) +
                         " bits for Targa image type " + type);
    checkPictureSize(h.width, h.height, maxPixels);
}

uint8_t fiveToEight(uint32_t v) {
    return widenToByte(v & 31, 5);
}

// Stored colours come blue, green, red, alpha. At 16 bits the bytes are little-endian: 0x1F, 0x80
// give v = 0x801F, which is red 0 from bits 10 to 14, green 0 and blue 31. Its top bit is set, so
// the pixel is opaque even when the header declares an alpha bit.
Colour colourAt(const uint8_t* p, int bits, int alphaBits, bool grey) {
    if (grey) return {p[0], p[0], p[0], static_cast<uint8_t>(bits == 16 ? p[1] : 255)};
    switch (bits) {
        case 24:
            return {p[2], p[1], p[0], 255};
        case 32:
            return {p[2], p[1], p[0], p[3]};
        default: {  // 15 or 16: five bits each of red, green and blue, then an attribute bit
            const uint32_t v = p[0] | p[1] << 8;
            const bool opaque = bits == 15 || alphaBits == 0 || (v & 0x8000) != 0;
            return {fiveToEight(v >> 10), fiveToEight(v >> 5), fiveToEight(v),
                    static_cast<uint8_t>(opaque ? 255 : 0)};
        }
    }
}

// Whole bytes a pixel takes: 15 and 16 bits take 2, 24 take 3, 32 take 4.
int storedBytes(int bits) {
    return (bits + 7) / 8;
}

// Turns stored pixels into colours: directly, or through the colour map.
class PixelReader {
  public:
    PixelReader(ByteReader& in, const Header& h) : h_(h) {
        // The ID field and the map lie between the header and the pixels, so both are read past
        // even when the map is not used.
        in.skip(h.idLength);
        if (h.mapType == 0) return;
        auto map = in.bytes(uint64_t{h.mapLength} * storedBytes(h.mapBits));
        if (h.kind() != kMapped) return;
        for (uint32_t i = 0; i < h.mapLength; ++i)
            map_.push_back(
                colourAt(map.data() + i * storedBytes(h.mapBits), h.mapBits, h.alphaBits(), false));
    }

    Colour operator()(const uint8_t* p) const {
        if (h_.kind() != kMapped) return colourAt(p, h_.depth, h_.alphaBits(), h_.kind() == kGrey);
        const uint32_t index = h_.depth == 8 ? p[0] : p[0] | p[1] << 8;
        // Indices count from mapFirst: with mapFirst 16 and 240 entries, index 15 is refused and
        // 255 gives entry 239.
        if (index < h_.mapFirst || index - h_.mapFirst >= map_.size())
            throw CodecError("colour index " + std::to_string(index) + " outside the colour map");
        return map_[index - h_.mapFirst];
    }

  private:
    // A reference: the Header must outlive the reader, as decodeTarga's local one does.
    const Header& h_;
    std::vector<Colour> map_;
};

// Puts the i-th stored pixel in its place, for either origin and direction,
// and hands each row over once it is complete.
class Placer {
  public:
    Placer(const Header& h, RowSink& sink, bool watchAlpha)
        : width_(h.width),
          height_(h.height),
          topLeft_((h.descriptor & kTopLeft) != 0),
          rightToLeft_((h.descriptor & kRightToLeft) != 0),
          watchAlpha_(watchAlpha),
          sink_(sink),
          row_(size_t{4} * h.width) {}

    // Pixels must arrive in order, since the shared row buffer is handed over when its last column
    // is filled. With width 4 and height 3 from the bottom left, i = 3 ends file row 0, which
    // becomes picture row 2, and i = 7 ends picture row 1.
    void put(int64_t i, const Colour& c) {
        const auto col = static_cast<int32_t>(i % width_);
        putColour(row_.data() + 4 * (rightToLeft_ ? width_ - 1 - col : col), c);
        if (col != width_ - 1) return;
        const auto row = static_cast<int32_t>(i / width_);
        if (watchAlpha_) alpha_.see(row_.data(), width_);
        sink_.row(topLeft_ ? row : height_ - 1 - row, row_.data());
    }
    // The sink is told true only when alpha was watched and every alpha byte seen was 0.
    void end() { sink_.end(watchAlpha_ && alpha_.allZero()); }

  private:
    int32_t width_;
    int32_t height_;
    bool topLeft_;
    bool rightToLeft_;
    bool watchAlpha_;
    RowSink& sink_;
    std::vector<uint8_t> row_;
    AlphaWatch alpha_;
};

void decodeRaw(ByteReader& in, const PixelReader& read, int bytes, int64_t total, Placer& to) {
    // Reading in pieces keeps the buffer at 4096 pixels or fewer, whatever the picture's size.
    constexpr int64_t kPiece = 4096;  // pixels read at a time
    for (int64_t i = 0; i < total;) {
        const int64_t n = std::min(kPiece, total - i);
        auto data = in.bytes(n * bytes);
        for (int64_t k = 0; k < n; ++k)
            to.put(i++, read(data.data() + k * bytes));
    }
}

void decodeRle(ByteReader& in, const PixelReader& read, int bytes, int64_t total, Placer& to) {
    for (int64_t i = 0; i < total;) {
        // The low seven bits hold the count less one, so 1 to 128 pixels. The top bit marks one
        // stored colour repeated; otherwise that many colours follow. The count runs over the
        // whole picture, so a packet may go on into the next row.
        const uint8_t packet = in.u8();
        const int n = (packet & 0x7F) + 1;
        if (i + n > total) throw CodecError("RLE packet runs past the end of the picture");
        if (packet & 0x80) {
            const Colour c = read(in.bytes(bytes).data());
            for (int k = 0; k < n; ++k)
                to.put(i++, c);
        } else {
            auto literal = in.bytes(int64_t{n} * bytes);
            for (int k = 0; k < n; ++k)
                to.put(i++, read(literal.data() + k * bytes));
        }
    }
}

}  // namespace

void decodeTarga(ByteSource& file, RowSink& sink, int64_t maxPixels) {
    ByteReader in(file);
    const Header h = readHeader(in);
    checkHeader(h, maxPixels);
    const PixelReader read(in, h);
    const int bytes = storedBytes(h.depth);
    const int64_t total = int64_t{h.width} * h.height;
    // A packet of 1 + bytes holds at most 128 pixels: a file too short for the
    // picture is refused before the picture is allocated.
    const int64_t mostPixels = h.rle() ? static_cast<int64_t>(in.remaining()) / (1 + bytes) * 128
                                       : static_cast<int64_t>(in.remaining()) / bytes;
    // For example, 1000 bytes left at 24 bits allow 333 raw pixels, or 1000 / 4 x 128 = 32000
    // run-length ones.
    if (total > mostPixels)
        throw CodecError("file is truncated: " + std::to_string(in.remaining()) +
                         " bytes of pixel data cannot hold " + std::to_string(h.width) + " x " +
                         std::to_string(h.height) + " pixels");
    sink.begin(h.width, h.height);
    // The all-zero alpha watch applies to 32-bit colours, direct or in a map, when the header
    // declares no alpha bits.
    Placer to(h, sink, h.colourBits() == 32 && h.alphaBits() == 0);
    if (h.rle())
        decodeRle(in, read, bytes, total, to);
    else
        decodeRaw(in, read, bytes, total, to);
    to.end();
}

RgbaImage decodeTarga(std::span<const uint8_t> file, int64_t maxPixels) {
    MemorySource source(file);
    ImageSink sink;
    decodeTarga(source, sink, maxPixels);
    return sink.take();
}

namespace {

// One row as stored: blue, green, red and, at 32 bits, alpha.
void storeRow(const RgbaImage& image, int32_t y, int bytes, std::vector<uint8_t>& row) {
    // The same vector serves every row of the picture, so it is emptied first.
    row.clear();
    for (int32_t x = 0; x < image.width; ++x) {
        const uint8_t* p = image.pixel(x, y);
        row.insert(row.end(), {p[2], p[1], p[0]});
        if (bytes == 4) row.push_back(p[3]);
    }
}

// Equal neighbours become a run packet of up to 128 pixels. Other pixels gather in a literal that
// stops before a pixel starting an equal pair. A, A, A, B, C, D, D gives the run 0x82 A, the
// literal 0x01 B C and the run 0x81 D. Packets never cross the end of the row.
void putRleRow(std::vector<uint8_t>& out, const std::vector<uint8_t>& row, int bytes) {
    const auto n = static_cast<int32_t>(row.size() / bytes);
    auto at = [&](int32_t x) { return row.begin() + int64_t{x} * bytes; };
    auto same = [&](int32_t a, int32_t b) { return std::equal(at(a), at(a + 1), at(b)); };
    for (int32_t x = 0; x < n;) {
        int32_t run = 1;
        while (x + run < n && run < 128 && same(x, x + run))
            ++run;
        if (run > 1) {
            putU8(out, 0x80 | (run - 1));
            out.insert(out.end(), at(x), at(x + 1));
            x += run;
            continue;
        }
        int32_t literal = 1;
        while (x + literal < n && literal < 128 &&
               !(x + literal + 1 < n && same(x + literal, x + literal + 1)))
            ++literal;
        putU8(out, literal - 1);
        out.insert(out.end(), at(x), at(x + literal));
        x += literal;
    }
}

}  // namespace

std::vector<uint8_t> encodeTarga(const RgbaImage& image, TargaOptions options) {
    checkPictureSize(image.width, image.height);
    const int bits = options.bitsPerPixel;
    if (bits != 24 && bits != 32)
        throw CodecError("cannot write a " + std::to_string(bits) + "-bit Targa file");
    if (static_cast<uint32_t>(image.width) > kMaxSide ||
        static_cast<uint32_t>(image.height) > kMaxSide)
        throw CodecError("a Targa file holds at most 65535 x 65535 pixels");
    const int bytes = bits / 8;
    std::vector<uint8_t> out;
    putU8(out, 0);  // no image id
    putU8(out, 0);  // no colour map
    putU8(out, kTrueColour | (options.rle ? kRle : 0));
    out.resize(out.size() + 5 + 4, 0);  // no colour map entries, origin (0, 0)
    putU16(out, static_cast<uint32_t>(image.width));
    putU16(out, static_cast<uint32_t>(image.height));
    putU8(out, static_cast<uint32_t>(bits));
    // The descriptor's low bits declare 8 alpha bits for 32-bit pixels, so the decoder does not
    // treat an all-zero alpha as opaque.
    putU8(out, (bits == 32 ? 8 : 0) | (options.topLeft ? kTopLeft : 0));
    std::vector<uint8_t> row;
    for (int32_t r = 0; r < image.height; ++r) {
        // Without topLeft the file starts at the bottom: r = 0 stores image row height - 1.
        storeRow(image, options.topLeft ? r : image.height - 1 - r, bytes, row);
        if (options.rle)
            putRleRow(out, row, bytes);
        else
            out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace wex::codec
