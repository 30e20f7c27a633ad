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

void opaqueIfAlphaAllZero(RgbaImage& image) {
    const size_t n = image.pixels.size();
    for (size_t i = 3; i < n; i += 4)
        if (image.pixels[i] != 0) return;
    for (size_t i = 3; i < n; i += 4)
        image.pixels[i] = 255;
}

}  // namespace wex::codec
