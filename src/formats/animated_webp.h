// Animated WebP: an animated brush to look at and share anywhere.
//
// Written with libwebp's animation encoder: lossless, the RGB under fully
// transparent pixels kept as it is, every frame shown for the same time,
// looping for ever over a transparent background.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/format_error.h"
#include "pixels/pixels.h"

namespace wex::formats {

// libwebp's largest side.
inline constexpr int32_t kMaxWebpSide = 16383;

std::vector<uint8_t> encodeAnimatedWebp(const FrameStackSet& frames, int32_t frameDelayMs);

struct WebpAnimation {
    FrameStackSet frames;           // the full canvas of every frame
    std::vector<int32_t> delaysMs;  // how long each frame shows
    uint32_t loopCount = 0;         // 0: for ever
};

WebpAnimation decodeAnimatedWebp(std::span<const uint8_t> bytes, const ReadLimits& limits = {});

}  // namespace wex::formats
