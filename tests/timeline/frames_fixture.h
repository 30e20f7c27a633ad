// Animated-brush frames for the timeline tests: every byte tells frame,
// channel and position apart; the spare column and row stay 0.
#pragma once

#include "pixels/pixels.h"

namespace wex::testing {

inline FrameStackSet framesOf(int32_t w, int32_t h, int32_t count, uint8_t seed) {
    FrameStackSet f(w, h, count - 1);
    for (int c = 0; c < 4; ++c)
        for (int32_t i = 0; i < count; ++i)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    f.channel(c)(x, y, i) = static_cast<uint8_t>(seed + x + y * 7 + i * 11 + c);
    return f;
}

}  // namespace wex::testing
