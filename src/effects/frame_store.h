// The pixels the timeline editor works on, kept in one object for the
// program's life: the brush size, the frame being processed, and the source
// and rendered frames of the animated brush.
#pragma once

#include <cstdint>

#include "pixels/pixels.h"

namespace wex {

struct FrameStore {
    int32_t BrushWidth = 0;
    int32_t BrushHeight = 0;
    int32_t FrameCount = 0;    // frames 0..FrameCount - 1; 0 without an animated brush
    int32_t CurrentFrame = 0;  // 0..FrameCount - 1 (0 when there are no frames)
    PlaneSet BrushPlanes;      // the effects' input, bounds (BrushWidth, BrushHeight)
    PlaneSet ResultPlanes;     // the effects' output, same shape
    FrameStackSet SourceFrames;
    FrameStackSet DestFrames;  // bounds (BrushWidth, BrushHeight, FrameCount - 1), zero at first
    uint8_t KeyBypass = 255;   // the mode byte of the library calls: every pixel
};

}  // namespace wex
