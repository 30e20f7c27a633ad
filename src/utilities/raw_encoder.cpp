/*
 * Turns the four channel Planes of a picture into one interleaved byte buffer. encodeRaw checks
 * the sizes, then picks one encodeRows instantiation from the channel layout and byte order.
 * encodeRows hands each row's four channel pointers and that row's place in the output to
 * encodeRow, which writes the pixels.
 */
#include "utilities/raw_encoder.h"

namespace wex {
namespace {

// One row, every pixel written whole: R, G, B (and A) land at the compile-time
// offsets R_AT, G_AT, B_AT, A_AT (A_AT < 0: no alpha) of a PIXEL-byte pixel,
// so the output is written once, front to back.
template <int PIXEL, int R_AT, int G_AT, int B_AT, int A_AT>
void encodeRow(const uint8_t* r, const uint8_t* g, const uint8_t* b, const uint8_t* a, uint8_t* out,
               int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        uint8_t* px = out + static_cast<size_t>(x) * PIXEL;
        px[R_AT] = r[x];
        px[G_AT] = g[x];
        px[B_AT] = b[x];
        if constexpr (A_AT >= 0) px[A_AT] = a[x];
    }
}

template <int PIXEL, int R_AT, int G_AT, int B_AT, int A_AT>
void encodeRows(const PlaneSet& p, int32_t width, int32_t height, uint8_t* out) {
    for (int32_t y = 0; y < height; ++y)
        encodeRow<PIXEL, R_AT, G_AT, B_AT, A_AT>(
            p.r.row(y), p.g.row(y), p.b.row(y), p.a.row(y),
            out + static_cast<size_t>(y) * static_cast<size_t>(width) * PIXEL, width);
}

void requireCovers(const Plane& p, int32_t width, int32_t height) {
    // Bounds are last indices, so a plane covering width pixels needs an x bound of at least width
    // − 1.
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
    // Computed in 64 bits because 40000 × 40000 × 4 = 6.4 billion bytes would overflow 32 bits.
    const int64_t bytes = static_cast<int64_t>(width) * height * pixel;
    if (bytes > kMaxArrayBytes) throw SizeError("the raw file would need 2 GiB or more");
    std::vector<uint8_t> out(static_cast<size_t>(bytes));
    const bool big = order == RawByteOrder::Big;
    uint8_t* o = out.data();
    switch (channels) {
        case RawChannels::RGB:
            // The template arguments are the pixel size, then the R, G, B and A offsets; big
            // endian swaps R and B, giving B G R for RGB.
            big ? encodeRows<3, 2, 1, 0, -1>(picture, width, height, o)
                : encodeRows<3, 0, 1, 2, -1>(picture, width, height, o);
            break;
        case RawChannels::RGBA:
            big ? encodeRows<4, 2, 1, 0, 3>(picture, width, height, o)
                : encodeRows<4, 0, 1, 2, 3>(picture, width, height, o);
            break;
        case RawChannels::ARGB:
            big ? encodeRows<4, 3, 2, 1, 0>(picture, width, height, o)
                : encodeRows<4, 1, 2, 3, 0>(picture, width, height, o);
            break;
    }
    return out;
}

}  // namespace wex
