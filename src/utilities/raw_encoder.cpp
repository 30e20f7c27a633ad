#include "utilities/raw_encoder.h"

#include <array>

namespace wex {
namespace {

// Where each source channel (R, G, B, A) lands within a pixel; -1 = dropped.
std::array<int, 4> channelOffsets(RawChannels channels, RawByteOrder order) {
    const bool big = order == RawByteOrder::Big;
    switch (channels) {
        case RawChannels::RGB:
            return big ? std::array{2, 1, 0, -1} : std::array{0, 1, 2, -1};
        case RawChannels::RGBA:
            return big ? std::array{2, 1, 0, 3} : std::array{0, 1, 2, 3};
        case RawChannels::ARGB:
            return big ? std::array{3, 2, 1, 0} : std::array{1, 2, 3, 0};
    }
    return {0, 1, 2, -1};
}

// One channel's row scattered into its slot of every pixel. With the pixel
// size a compile-time constant the compiler turns this into a tight strided
// store loop, which is what makes the encoder fast.
template <int kPixel>
void scatterRow(const uint8_t* src, uint8_t* dst, int32_t width) {
    for (int32_t x = 0; x < width; ++x)
        dst[x * kPixel] = src[x];
}

template <int kPixel>
void encodeRows(const PlaneSet& p, int32_t width, int32_t height, const std::array<int, 4>& at,
                uint8_t* out) {
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = out + static_cast<size_t>(y) * static_cast<size_t>(width) * kPixel;
        for (int c = 0; c < 4; ++c)
            if (at[c] >= 0) scatterRow<kPixel>(p.channel(c).row(y), row + at[c], width);
    }
}

void requireCovers(const Plane& p, int32_t width, int32_t height) {
    if (p.xBound() < width - 1 || p.yBound() < height - 1)
        throw SizeError("the picture's planes are smaller than its size");
}

}  // namespace

std::vector<uint8_t> encodeRaw(const PlaneSet& picture, int32_t width, int32_t height,
                               RawChannels channels, RawByteOrder order) {
    if (width <= 0 || height <= 0) return {};
    for (int c = 0; c < 4; ++c)
        requireCovers(picture.channel(c), width, height);
    const int pixel = rawBytesPerPixel(channels);
    const int64_t bytes = static_cast<int64_t>(width) * height * pixel;
    if (bytes > kMaxArrayBytes) throw SizeError("the raw file would need 2 GiB or more");
    std::vector<uint8_t> out(static_cast<size_t>(bytes));
    const auto at = channelOffsets(channels, order);
    if (pixel == 3)
        encodeRows<3>(picture, width, height, at, out.data());
    else
        encodeRows<4>(picture, width, height, at, out.data());
    return out;
}

}  // namespace wex
