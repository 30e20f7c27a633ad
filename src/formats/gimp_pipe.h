// GIMP image pipes (.gih): the animated brushes GIMP and Krita load.
//
// Line 1 is the name, line 2 the number of cells followed by the pipe's
// parameters as key:value words; then that many .gbr brushes back to back.
// Pipes of several dimensions are read as their cells in file order. Cells
// of different sizes are each centred on the largest, transparent around.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/gimp_brush.h"

namespace wex::formats {

struct GimpPipe {
    std::string name;       // UTF-8, from line 1
    FrameStackSet frames;   // one frame per cell
    int32_t cellWidth = 0;  // the frames' size
    int32_t cellHeight = 0;
    bool cellsResized = false;  // some cells were smaller and got centred
};

// Grey cells become paint of `colour` (0x00BBGGRR), as in decodeGbr.
GimpPipe decodeGih(std::span<const uint8_t> bytes, const ReadLimits& limits = {},
                   uint32_t colour = 0);

// The pipe's first two lines for `cells` cells of one size; then come the
// cells as .gbr brushes named gihName(name). A writer that streams frames
// writes this, then each cell's encodeGbr, and gets encodeGih's bytes.
std::string gihHead(std::string_view name, int32_t cells, int32_t cellWidth, int32_t cellHeight,
                    uint32_t spacing = kDefaultSpacing);
// The name as the pipe's first line holds it: up to its first line break.
std::string_view gihName(std::string_view name);

// One dimension, every frame a cell, placed constant and selected incrementally.
std::vector<uint8_t> encodeGih(const FrameStackSet& frames, std::string_view name,
                               uint32_t spacing = kDefaultSpacing);

}  // namespace wex::formats
