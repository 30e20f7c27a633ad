// Headerless raw pictures: the four channels interleaved pixel by pixel, rows
// from the top, no padding. The byte order reverses only the three colour
// bytes; alpha keeps its place:
//
//   order   little endian   big endian
//   RGB     R G B           B G R
//   RGBA    R G B A         B G R A
//   ARGB    A R G B         A B G R
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/pixels.h"

namespace wex {

enum class RawChannels { RGB, RGBA, ARGB };
enum class RawByteOrder { Little, Big };

inline int rawBytesPerPixel(RawChannels c) {
    return c == RawChannels::RGB ? 3 : 4;
}

// The file's whole content for the W x H picture held in the four planes
// (bounds at least (W - 1, H - 1)); throws SizeError when the planes are too
// small or the file would reach 2 GiB.
std::vector<uint8_t> encodeRaw(const PlaneSet& picture, int32_t width, int32_t height,
                               RawChannels channels, RawByteOrder order);

}  // namespace wex
