// Pictures decoded from and encoded to BMP and Targa files.
//
// Every codec works on an RgbaImage: width x height pixels, top row first, four
// bytes per pixel in the order red, green, blue, alpha (straight alpha, not
// premultiplied). A format or file without alpha decodes with alpha 255.
//
// Decoders read the file through a ByteSource (the whole file in memory, or a
// file read piece by piece) and check every size, offset and run against its
// length before touching the bytes: a truncated or corrupt file throws
// CodecError with the reason, never reads outside the file, and a picture of
// more than 2 GiB of pixel data, or of more pixels than the file's bytes can
// describe, is refused before anything is allocated. A caller with a lower
// limit of its own passes it as maxPixels and gets the same refusal before any
// allocation. Decoded rows go to a RowSink, so a picture can go straight into
// the layout its caller keeps, without a second whole copy on the way.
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

// Where a decoder's bytes come from.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // At least `atLeast` bytes from offset `at` (the caller keeps both within
    // size()), more where that saves later reads; valid until the next call.
    // Sources that must copy use `scratch`.
    virtual std::span<const uint8_t> read(uint64_t at, size_t atLeast,
                                          std::vector<uint8_t>& scratch) = 0;
};

// A file already in memory: reads are views into it.
class MemorySource : public ByteSource {
  public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    std::span<const uint8_t> read(uint64_t at, size_t, std::vector<uint8_t>&) override {
        return bytes_.subspan(static_cast<size_t>(at));
    }

  private:
    std::span<const uint8_t> bytes_;
};

// Where a decoder's rows go. begin() comes once, before any row, with the
// checked size; then every row y from 0 to height - 1 exactly once, in any
// order, as width pixels of red, green, blue, alpha; then end(), whose
// makeOpaque asks for every alpha to become 255 (see AlphaWatch).
// A sink may refuse the size in begin() by throwing.
class RowSink {
  public:
    virtual ~RowSink() = default;
    virtual void begin(int32_t width, int32_t height) = 0;
    virtual void row(int32_t y, const uint8_t* rgba) = 0;
    virtual void end(bool makeOpaque) = 0;
};

// Collects the rows into an RgbaImage.
class ImageSink : public RowSink {
  public:
    void begin(int32_t width, int32_t height) override;
    void row(int32_t y, const uint8_t* rgba) override;
    void end(bool makeOpaque) override;
    RgbaImage take() { return std::move(image_); }

  private:
    RgbaImage image_;
};

// Checks a picture size before a decoder commits to it: CodecError for a side
// below 1 or more than maxPixels (at most kMaxPixels) pixels.
void checkPictureSize(int64_t width, int64_t height, int64_t maxPixels = kMaxPixels);

// Files that store 32-bit pixels without saying whether the fourth byte is
// alpha leave it 0 when it is not: such a picture is made opaque. Fed every
// decoded row, this tells at the end whether that is the case.
class AlphaWatch {
  public:
    void see(const uint8_t* rgba, int32_t width) {
        for (int32_t x = 0; x < width && !seen_; ++x)
            seen_ = rgba[4 * x + 3] != 0;
    }
    bool allZero() const { return !seen_; }

  private:
    bool seen_ = false;
};

// One channel value of `bits` (1 to 32) bits as a byte, value x 255 / largest
// value, truncated: 5-bit 31 is 255 and 4 is 32. PIL reads BMP bit fields and
// 16-bit Targa so, ImageMagick 16-bit Targa (its BMP reader repeats the bits,
// one more for some values; Qt's shifts, 31 reading as 248).
uint8_t widenToByte(uint32_t value, int bits);

}  // namespace wex::codec
