/*
 * Zeroes the spare column and row of a Plane, and of each frame of a FrameStack. This is done
 * either on a by-value copy that is then returned, or right after assigning into an existing
 * array.
 */
#include "host/model/spare_edges.h"

#include <algorithm>

namespace wex::host {
namespace {

// For a frame of stride 5 and 4 rows, this zeroes bytes 4, 9, 14 and 19 (the spare column) and
// then bytes 15 to 19 (the last row). The rows guard keeps the last-row offset from going
// negative.
void clearSpare(uint8_t* frame, int32_t stride, int32_t rows) {
    if (rows <= 0) return;
    for (int32_t y = 0; y < rows; ++y)
        frame[static_cast<size_t>(y) * stride + stride - 1] = 0;
    std::fill_n(frame + static_cast<size_t>(rows - 1) * stride, stride, uint8_t{0});
}

void clearSpare(Plane& plane) {
    if (!plane.empty()) clearSpare(plane.data(), plane.stride(), plane.rows());
}

void clearSpare(FrameStack& frames) {
    if (frames.empty()) return;
    for (int32_t f = 0; f < frames.frames(); ++f)
        clearSpare(frames.frame(f), frames.stride(), frames.yBound() + 1);
}

}  // namespace

Plane withClearSpare(Plane plane) {
    clearSpare(plane);
    return plane;
}

FrameStack withClearSpare(FrameStack frames) {
    clearSpare(frames);
    return frames;
}

void assignClearingSpare(Plane& to, const Plane& from) {
    to = from;
    clearSpare(to);
}

void assignClearingSpare(FrameStack& to, const FrameStack& from) {
    to = from;
    clearSpare(to);
}

}  // namespace wex::host
