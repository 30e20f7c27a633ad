// The "Video" group: test bars, field blending and scan lines. None takes a
// slot; all write D's R, G and B only.
#pragma once

#include <array>
#include <cstdint>

#include "effects/effect.h"

namespace wex {

struct SlateColor {
    uint8_t r, g, b;
};

// The eight bars of "Slate", left to right, and the black of entry 8 that
// column W falls on.
extern const std::array<SlateColor, 9> SlatePalette;

// Row brightness offsets of "Video lines", repeating every five rows.
extern const std::array<int32_t, 5> VideoLineOffsets;

// Eight vertical bars of equal width over the whole plane, spare column and row
// included: column x takes entry floor(8 x / W). A frame of width 0 is left alone.
void slate(EffectFrame& f);

// Each pixel becomes the mean of itself and the pixel above ("Deinterlace"), or
// two thirds of itself and one third of the pixel above ("Reduce flicker").
void deinterlace(EffectFrame& f);
void reduceFlicker(EffectFrame& f);

// Adds the offset of the row's phase to every picture pixel of D, limited.
void videoLines(EffectFrame& f);

}  // namespace wex
