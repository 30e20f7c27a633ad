// Filling the frame store from the host: the custom brush, then the
// animated brush.
#pragma once

#include "automation/host_object.h"
#include "effects/frame_store.h"

namespace wex {

class Services;

enum class ImportResult {
    NoBrush,      // "No custom brush defined": only the sizes changed
    NoAnimBrush,  // "No animbrush defined": the brush is in, FrameCount is 0
    Imported,     // brush and frames are in, DestFrames zero-filled
};

// Reads the brush size, the four brush Planes (ResultPlanes become copies of
// them), CurrentFrame = FrameCount = 0, then the animated brush: FrameCount
// = the host's total-frames value + 1, SourceFrames as the host hands them
// over and DestFrames zero-filled with bounds (W, H, FrameCount - 1). A
// missing brush or animated brush is told in a plain message box.
//
// Every frame operation relies on the Planes spanning x 0..W, y 0..H and the
// FrameStacks x 0..W - 1, y 0..H - 1, frames 0..FrameCount - 1. An array the
// host hands over smaller than that, a negative size or a negative frame
// total throws HostError naming the call. The brush (sizes, Planes, copies,
// CurrentFrame and FrameCount 0) and then the frames (sources, results and
// FrameCount) are each taken over whole or not at all, so a refusal leaves
// a store that no frame operation can read outside of.
ImportResult ImportBrush(HostObject& host, Services& services, FrameStore& store);

}  // namespace wex
