/*
 * Pieces the codecs share: the picture size check that every decoder and RgbaImage run first, the
 * sink that collects rows into an RgbaImage, and the widening of a bit field to a byte.
 */
#include "host/codec/image.h"

#include <algorithm>
#include <string>

namespace wex::codec {

void checkPictureSize(int64_t width, int64_t height, int64_t maxPixels) {
    if (width < 1 || height < 1)
        throw CodecError("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                         " is empty");
    // Each side is at most 2^29 once the first two tests pass, so the product
    // cannot overflow.
    const int64_t limit = std::min(maxPixels, kMaxPixels);
    // maxPixels can only lower the limit. For example, 4096 x 4096 passes with the default but is
    // refused with a maxPixels of 10^7.
    if (width > limit || height > limit || width * height > limit)
        throw CodecError("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                         " is over the limit of " + std::to_string(limit) + " pixels");
}

RgbaImage::RgbaImage(int64_t w, int64_t h) {
    checkPictureSize(w, h);
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    pixels.assign(static_cast<size_t>(w * h * 4), 0);
}

void ImageSink::begin(int32_t width, int32_t height) {
    image_ = RgbaImage(width, height);
}

void ImageSink::row(int32_t y, const uint8_t* rgba) {
    std::copy_n(rgba, size_t{4} * static_cast<size_t>(image_.width), image_.pixel(0, y));
}

void ImageSink::end(bool makeOpaque) {
    if (!makeOpaque) return;
    // Alpha is every fourth byte, starting at byte 3.
    for (size_t i = 3; i < image_.pixels.size(); i += 4)
        image_.pixels[i] = 255;
}

uint8_t widenToByte(uint32_t value, int bits) {
    const uint64_t max = (uint64_t{1} << bits) - 1;
    // Working in uint64 keeps value x 255 in range for 32-bit fields. For example, 4-bit 8 gives
    // 2040 / 15 = 136.
    return static_cast<uint8_t>(value * uint64_t{255} / max);
}

}  // namespace wex::codec
