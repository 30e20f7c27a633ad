// Pictures decoded from and encoded to BMP and Targa files.
//
// Every codec works on an RgbaImage: width x height pixels, top row first, four
// bytes per pixel in the order red, green, blue, alpha (straight alpha, not
// premultiplied). A format or file without alpha decodes with alpha 255.
//
// Decoders take the whole file in memory and check every size, offset and run
// against its length before touching the bytes: a truncated or corrupt file
// throws CodecError with the reason, never reads outside the file, and a
// picture of more than 2 GiB of pixel data is refused before anything is
// allocated. A caller with a lower limit of its own passes it as maxPixels
// and gets the same refusal before any allocation.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace wex::codec {

class CodecError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Largest pixel buffer a decoder makes (4 bytes per pixel).
inline constexpr int64_t kMaxPixelBytes = int64_t{1} << 31;
inline constexpr int64_t kMaxPixels = kMaxPixelBytes / 4;

// One pixel: red, green, blue, alpha.
using Colour = std::array<uint8_t, 4>;

inline void putColour(uint8_t* pixel, const Colour& c) {
    std::copy(c.begin(), c.end(), pixel);
}

struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    RgbaImage() = default;
    // A transparent black picture; CodecError for a side below 1 or more than
    // kMaxPixels pixels.
    RgbaImage(int64_t width, int64_t height);

    uint8_t* pixel(int32_t x, int32_t y) { return pixels.data() + offset(x, y); }
    const uint8_t* pixel(int32_t x, int32_t y) const { return pixels.data() + offset(x, y); }
    bool operator==(const RgbaImage&) const = default;

  private:
    size_t offset(int32_t x, int32_t y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    }
};

// Checks a picture size before a decoder commits to it: CodecError for a side
// below 1 or more than maxPixels (at most kMaxPixels) pixels.
void checkPictureSize(int64_t width, int64_t height, int64_t maxPixels = kMaxPixels);

// Files that store 32-bit pixels without saying whether the fourth byte is
// alpha leave it 0 when it is not: such a picture is made opaque.
void opaqueIfAlphaAllZero(RgbaImage& image);

}  // namespace wex::codec
