/*
 * Reads and writes GIMP .gbr brushes as big-endian words, a name and pixel bytes. readGbrHeader
 * checks a header at any offset against the bytes left and the limits. copyGbrPixels relies on
 * that check to copy pixels into four channels at a given place, so one header check serves both
 * decodeGbr and the pipe reader. For writing, appendGbr serialises one picture given as four
 * channel pointers and a stride. encodeGbr feeds it from a PlaneSet, and appendGbrFrame from one
 * frame of a FrameStackSet.
 */
#include "formats/gimp_brush.h"

#include <algorithm>

namespace wex::formats {
namespace {

// The four letters are packed high byte first, so wordAt reads the file bytes "GIMP" back as this
// value.
constexpr uint32_t kMagic = 'G' << 24 | 'I' << 16 | 'M' << 8 | 'P';
// A version 1 header is five words; version 2 adds the magic and the spacing, for seven.
constexpr size_t kHeaderV1 = 20;
constexpr size_t kHeaderV2 = 28;

// Callers make sure four bytes exist at `at`; nothing here checks.
uint32_t wordAt(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
           uint32_t{bytes[at + 2]} << 8 | uint32_t{bytes[at + 3]};
}

void appendWord(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

std::string nameUpToNul(std::span<const uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

// One picture of width x height, channel c's row y at channel[c] + y * stride.
struct ChannelSource {
    const uint8_t* channel[4];
    int32_t stride;
    int32_t width, height;
};

void appendGbr(std::vector<uint8_t>& out, const ChannelSource& source, std::string_view name,
               uint32_t spacing) {
    // Everything from the first NUL on is dropped, since the file ends the name at a NUL; the name
    // "Dot" gives a header size of 28 + 3 + 1 = 32.
    const std::string cut(name.substr(0, std::min(name.find('\0'), name.size())));
    const size_t pixelBytes = size_t(source.width) * size_t(source.height) * 4;
    out.reserve(out.size() + kHeaderV2 + cut.size() + 1 + pixelBytes);
    appendWord(out, static_cast<uint32_t>(kHeaderV2 + cut.size() + 1));
    appendWord(out, 2);
    appendWord(out, static_cast<uint32_t>(source.width));
    appendWord(out, static_cast<uint32_t>(source.height));
    appendWord(out, 4);
    appendWord(out, kMagic);
    appendWord(out, spacing);
    out.insert(out.end(), cut.begin(), cut.end());
    out.push_back(0);
    // Pixels go out interleaved as R, G, B, A; width bytes of each channel row are taken and the
    // rest of the stride is skipped.
    for (int32_t y = 0; y < source.height; ++y) {
        const size_t row = size_t(y) * size_t(source.stride);
        for (int32_t x = 0; x < source.width; ++x)
            for (const uint8_t* channel : source.channel)
                out.push_back(channel[row + size_t(x)]);
    }
}

}  // namespace

GbrHeader readGbrHeader(std::span<const uint8_t> bytes, size_t offset, const ReadLimits& limits) {
    // An offset past the end counts as no bytes left, instead of wrapping around in the
    // subtraction.
    const size_t left = offset <= bytes.size() ? bytes.size() - offset : 0;
    if (left < kHeaderV1)
        throw FormatError("the brush header is cut short: " + std::to_string(left) +
                          " bytes where at least 20 are needed");
    GbrHeader h;
    const uint32_t headerSize = wordAt(bytes, offset);
    h.version = wordAt(bytes, offset + 4);
    size_t fixed = kHeaderV1;
    if (h.version == 2) {
        fixed = kHeaderV2;
        if (left < kHeaderV2)
            throw FormatError("the brush header is cut short: " + std::to_string(left) +
                              " bytes where at least 28 are needed");
        if (wordAt(bytes, offset + 20) != kMagic)
            throw FormatError("this is not a GIMP brush: the magic word \"GIMP\" is missing");
        // Version 1 has no spacing word, so its header keeps kDefaultSpacing.
        h.spacing = wordAt(bytes, offset + 24);
    } else if (h.version != 1) {
        throw FormatError("brush version " + std::to_string(h.version) +
                          " is not known (versions 1 and 2 are)");
    }
    // Both header-size checks run before the name is sliced, so headerSize - fixed and left -
    // headerSize cannot wrap.
    if (headerSize < fixed)
        throw FormatError("the header size " + std::to_string(headerSize) +
                          " is smaller than the header of a version " + std::to_string(h.version) +
                          " brush (" + std::to_string(fixed) + " bytes)");
    if (headerSize > left)
        throw FormatError("the header size " + std::to_string(headerSize) +
                          " runs past the end of the file (" + std::to_string(left) +
                          " bytes are left)");
    const uint32_t width = wordAt(bytes, offset + 8), height = wordAt(bytes, offset + 12);
    // The sides are checked as 64-bit values before the casts, so a word over the limit cannot
    // turn negative in int32_t.
    checkSides(width, height, limits, "the brush");
    h.width = static_cast<int32_t>(width);
    h.height = static_cast<int32_t>(height);
    const uint32_t depth = wordAt(bytes, offset + 16);
    if (depth != 1 && depth != 4)
        throw FormatError("brushes of " + std::to_string(depth) +
                          " bytes per pixel are not known (1 for grey and 4 for RGBA are)");
    h.bytesPerPixel = static_cast<int32_t>(depth);
    // Only the bytes before the first NUL of the name area are kept; an area with no NUL is taken
    // whole.
    h.name = nameUpToNul(bytes.subspan(offset + fixed, headerSize - fixed));
    h.pixelOffset = offset + headerSize;
    // The product is computed in 64 bits: with sides at most maxSide and depth at most 4 it cannot
    // overflow. It is compared with the bytes after the header before any pixel is touched.
    const uint64_t pixelBytes = uint64_t{width} * height * depth;
    if (pixelBytes > left - headerSize)
        throw FormatError("the brush is cut short: its " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels need " + std::to_string(pixelBytes) +
                          " bytes, " + std::to_string(left - headerSize) + " are left");
    h.end = h.pixelOffset + static_cast<size_t>(pixelBytes);
    return h;
}

void copyGbrPixels(std::span<const uint8_t> bytes, const GbrHeader& header,
                   const ChannelTarget& target, uint32_t colour) {
    // In 0x00BBGGRR the low byte is red, so 0x0000FF00 paints pure green.
    const uint8_t paint[3] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                              static_cast<uint8_t>(colour >> 16)};
    const uint8_t* in = bytes.data() + header.pixelOffset;
    for (int32_t y = 0; y < header.height; ++y) {
        // Positions are shifted by x0 and y0; the caller makes sure the picture fits inside the
        // target channels.
        const size_t row =
            size_t(target.y0 + y) * size_t(target.stride) + static_cast<size_t>(target.x0);
        for (int32_t x = 0; x < header.width; ++x) {
            const size_t at = row + size_t(x);
            // For grey brushes, red, green and blue get the paint colour and the one file byte
            // becomes alpha; RGBA brushes copy four bytes per pixel.
            if (header.bytesPerPixel == 1) {
                for (int c = 0; c < 3; ++c)
                    target.channel[c][at] = paint[c];
                target.channel[3][at] = *in++;
            } else {
                for (int c = 0; c < 4; ++c)
                    target.channel[c][at] = *in++;
            }
        }
    }
}

GimpBrush decodeGbr(std::span<const uint8_t> bytes, const ReadLimits& limits, uint32_t colour) {
    const GbrHeader header = readGbrHeader(bytes, 0, limits);
    GimpBrush brush{header.name, header.spacing, header.bytesPerPixel == 1,
                    PlaneSet(header.width, header.height)};
    PlaneSet& p = brush.pixels;
    // The red plane's stride serves all four channels, and the picture fills the set from its
    // top-left corner.
    copyGbrPixels(bytes, header,
                  {{p.r.data(), p.g.data(), p.b.data(), p.a.data()}, p.r.stride(), 0, 0}, colour);
    return brush;
}

std::vector<uint8_t> encodeGbr(const PlaneSet& pixels, std::string_view name, uint32_t spacing) {
    if (pixels.r.xBound() < 1 || pixels.r.yBound() < 1)
        throw FormatError("there is no brush to write");
    std::vector<uint8_t> out;
    appendGbr(out,
              {{pixels.r.data(), pixels.g.data(), pixels.b.data(), pixels.a.data()},
               pixels.r.stride(),
               pixels.r.xBound(),
               pixels.r.yBound()},
              name, spacing);
    return out;
}

void appendGbrFrame(std::vector<uint8_t>& out, const FrameStackSet& frames, int32_t frame,
                    std::string_view name, uint32_t spacing) {
    appendGbr(out,
              {{frames.r.frame(frame), frames.g.frame(frame), frames.b.frame(frame),
                frames.a.frame(frame)},
               frames.r.stride(),
               frames.r.xBound(),
               frames.r.yBound()},
              name, spacing);
}

}  // namespace wex::formats
