// The transform's two ways of reading its source, for GoodTransform_32 and for
// the tests that check the way only very large sources take. Internal to the
// library.
#pragma once

#include <cstdint>

namespace wex::filterlib::detail {

// GoodTransform_32 with planes in R, G, B, A order and the edge rule as a flag;
// packSource chooses between packing the source into RGBA words first (faster,
// 4 bytes a pixel of memory) and reading its planes directly.
void transformPlanes(const uint8_t* const source[4], uint8_t* const target[4], int32_t sW,
                     int32_t sH, int32_t dW, int32_t dH, float tx, float ty, float scale,
                     float angle, bool extend, bool packSource);

}  // namespace wex::filterlib::detail
