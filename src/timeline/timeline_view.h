// The timeline under the preview: a scale of the animated brush's frames,
// the current-frame marker, the keys as ticks and, from two keys on, the
// keyed slot values as curves. It can be zoomed and then scrolled.
//
// What these share: the canvas is the picture area inside the viewport;
// its width is the viewport's times ZoomFactor. Sizes are whole pixels;
// "round" is to the nearest whole number, ties to even.
#pragma once

#include <cstdint>
#include <optional>

#include "timeline/keys.h"

namespace wex {

class Canvas;

namespace timeline {

// Redraws the whole canvas: the shaded background in the canvas's back
// colour, the marker at CurrentFrame, then (with frames) the key range, the
// frame grid (more than two frames), the middle line, the key ticks and
// (two keys or more) the six slot curves. Curves read only frames that
// FrameSlotValues holds, so a table made for another brush is safe.
void DrawTimeline(Canvas& canvas, int32_t FrameCount, int32_t CurrentFrame, const KeyStore& keys);

// A press or drag on the canvas: nothing when no button is held or the
// point lies outside the canvas; otherwise the canvas is redrawn, with the
// frame under the point (empty when it rounds outside 0..FrameCount - 1).
struct TimelinePick {
    bool redraw = false;
    std::optional<int32_t> frame;
};
TimelinePick pickFrame(int buttons, double x, double y, int32_t canvasWidth, int32_t canvasHeight,
                       int32_t FrameCount);

int32_t CalcPictureWidths(int32_t viewportWidth, float ZoomFactor);

// The scroll bar's range over a canvas wider than its viewport. The bar
// holds 16-bit values; a wider overhang keeps the bar at 32767 steps, each
// then worth more than one pixel.
struct ScrollRange {
    int32_t max = 0;
    int32_t largeChange = 0;
    double pixelsPerStep = 1.0;

    int32_t canvasLeft(int32_t value) const;
};
ScrollRange AdjustHscroll(int32_t canvasWidth, int32_t viewportWidth);

// "Zoom in" adds a quarter with no upper limit; "Zoom out" takes one off
// down to 1.
float zoomedIn(float ZoomFactor);
float zoomedOut(float ZoomFactor);
// Zoomed in, the scroll bar shows and the canvas leaves room for it.
bool scrollBarShown(float ZoomFactor);
int32_t timelineCanvasHeight(float ZoomFactor);

}  // namespace timeline
}  // namespace wex
