// GIMP brushes (.gbr): one picture with a name and a spacing.
//
// All numbers are big-endian unsigned 32-bit words. Version 2 (written, read):
// header size (28 + name bytes with their NUL), 2, width, height, bytes per
// pixel, the magic "GIMP", spacing (percent of the brush width), then the
// UTF-8 name and its NUL. Version 1 (read): header size (20 + name bytes), 1,
// width, height, bytes per pixel, the name. Then width x height pixels, rows
// top first: one byte (grey: how much paint, 255 = full) or four (R, G, B, A).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_error.h"
#include "pixels/pixels.h"

namespace wex::formats {

inline constexpr uint32_t kDefaultSpacing = 25;

struct GimpBrush {
    std::string name;  // UTF-8, as the file holds it
    uint32_t spacing = kDefaultSpacing;
    bool grey = false;  // the file holds one byte per pixel
    PlaneSet pixels;    // bounds (width, height), spare column and row 0
};

// The header of the brush at bytes[offset], checked against the bytes present
// and the limits. Image pipes hold brushes back to back.
struct GbrHeader {
    uint32_t version = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    uint32_t spacing = kDefaultSpacing;
    std::string name;
    size_t pixelOffset = 0;  // first pixel byte
    size_t end = 0;          // first byte after the brush
};
GbrHeader readGbrHeader(std::span<const uint8_t> bytes, size_t offset, const ReadLimits& limits);

// Copies the pixels of a checked header into four channels with row stride
// `stride`, starting at column x0 and row y0. Grey brushes become paint of
// `colour` (0x00BBGGRR) whose alpha is the grey value.
struct ChannelTarget {
    uint8_t* channel[4];
    int32_t stride;
    int32_t x0, y0;
};
void copyGbrPixels(std::span<const uint8_t> bytes, const GbrHeader& header,
                   const ChannelTarget& target, uint32_t colour);

// A whole .gbr file (bytes after the brush are ignored, as GIMP does).
GimpBrush decodeGbr(std::span<const uint8_t> bytes, const ReadLimits& limits = {},
                    uint32_t colour = 0);

// Version 2 with four bytes per pixel; the name ends at its first NUL.
std::vector<uint8_t> encodeGbr(const PlaneSet& pixels, std::string_view name,
                               uint32_t spacing = kDefaultSpacing);
// The same into the end of `out`, for one cell of an animated brush.
void appendGbrFrame(std::vector<uint8_t>& out, const FrameStackSet& frames, int32_t frame,
                    std::string_view name, uint32_t spacing);

}  // namespace wex::formats
