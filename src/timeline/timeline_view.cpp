/*
 * Draws the timeline canvas and works out frames, sizes and scroll ranges from pointer positions,
 * zoom steps and widths; none of it keeps state. DrawTimeline paints everything in one pass and
 * places frame i at x = i × W / (n − 1). pickFrame maps a point back by its fraction of the canvas
 * width times FrameCount. CalcPictureWidths gives the canvas width, AdjustHscroll turns that width
 * into a scroll range, and canvasLeft turns a bar value into the canvas's offset in the viewport.
 */
#include "timeline/timeline_view.h"

#include <algorithm>
#include <cmath>

#include "forms/canvas.h"
#include "forms/canvas_view.h"
#include "pixels/rounding.h"
#include "timeline/painters.h"

namespace wex::timeline {
namespace {

// Red lands in the lowest byte, then green, then blue.
constexpr int32_t rgb(int32_t r, int32_t g, int32_t b) {
    return r | (g << 8) | (b << 16);
}

constexpr int32_t kMarker = rgb(255, 170, 68);
constexpr int32_t kKeyRange = rgb(255, 221, 85);
constexpr int32_t kGrid = rgb(68, 85, 102);
constexpr int32_t kKeyTick = rgb(238, 34, 17);
constexpr int32_t kCurve = rgb(170, 170, 255);
constexpr int32_t kScrollLimit = 32767;  // the scroll bar's values are 16-bit

void drawBackground(Canvas& canvas) {
    shadeBack(viewOf(canvas), canvas.backColor(), 179);
    canvas.imageChanged();
}

// Draws a bar 4 pixels wide from y = 10 to H − 10, with a pair of lines at the top and at the
// bottom that meet on the bar's ends.
void drawMarker(Canvas& canvas, double x, double H) {
    canvas.box(x - 2, 10, x + 2, H - 10, kMarker);
    canvas.line(x - 10, 0, x, 10, kMarker);
    canvas.line(x + 10, 0, x, 10, kMarker);
    canvas.line(x - 10, H, x, H - 10, kMarker);
    canvas.line(x + 10, H, x, H - 10, kMarker);
}

// Slot k's value at a frame, when the table holds that frame.
std::optional<float> slotValue(const FloatPlane& table, int slot, int32_t frame) {
    // Checking frame against yBound makes a table built for fewer frames yield nothing instead of
    // a read past its end.
    if (table.empty() || frame < 0 || frame > table.yBound()) return std::nullopt;
    return table(slot, frame);
}

}  // namespace

void DrawTimeline(Canvas& canvas, int32_t FrameCount, int32_t CurrentFrame, const KeyStore& keys) {
    const double W = canvas.width() - 1;
    const double H = canvas.height() - 1;
    const int32_t n = FrameCount;
    // For example, CurrentFrame 5 of n = 11 on a canvas 201 wide gives W = 200 and markerX = 5 /
    // 10 × 200 = 100. Frame 0 or a single frame puts the marker at 0.
    const double markerX =
        CurrentFrame >= 1 && n > 1 ? static_cast<float>(CurrentFrame) / (n - 1) * W : 0.0;

    drawBackground(canvas);
    drawMarker(canvas, markerX, H);
    // With no frames, only the background and the marker are shown.
    if (n < 1) {
        canvas.Refresh();
        return;
    }
    // This is pixels per frame; with one frame, every position collapses to x = 0.
    const double A = n > 1 ? W / (n - 1) : 0.0;
    const std::vector<TimelineKey>& list = keys.KeyList;
    // The 3-pixel band runs from the first listed key's frame to the last listed key's frame.
    if (list.size() >= 2)
        canvas.filledBox(A * list.front().frame, 0, A * list.back().frame, 3, kKeyRange);
    if (n > 2) {
        // The previous draw style is restored afterwards, so the later lines are not dotted.
        const Canvas::DrawStyle style = canvas.drawStyle();
        canvas.setDrawStyle(Canvas::DrawStyle::Dotted);
        for (int32_t i = 0; i < n; ++i)
            canvas.line(A * i, 0, A * i, H, kGrid);
        canvas.setDrawStyle(style);
    }
    canvas.line(0, H / 2, W, H / 2, kGrid);
    for (const TimelineKey& key : list) {
        const double x = roundEven(A * key.frame);
        canvas.line(x, 0, x, 12, kKeyTick);
    }
    if (list.size() >= 2) {
        for (int k = 0; k < kSlotCount; ++k)
            for (int32_t j = 0; j < n; ++j) {
                const std::optional<float> a = slotValue(keys.FrameSlotValues, k, j);
                // Frames only grow, so once one falls outside the table every later one does too,
                // and the slot's curve ends there.
                if (!a) break;
                const float b =
                    j < n - 1 ? slotValue(keys.FrameSlotValues, k, j + 1).value_or(*a) : *a;
                canvas.line(A * j, H * (1 - *a), A * (j + 1), H * (1 - b), kCurve);
            }
    }
    canvas.Refresh();
}

TimelinePick pickFrame(int buttons, double x, double y, int32_t canvasWidth, int32_t canvasHeight,
                       int32_t FrameCount) {
    // Points on the border count as inside.
    if (buttons == 0 || !(x >= 0 && x <= canvasWidth && y >= 0 && y <= canvasHeight)) return {};
    TimelinePick pick{true, std::nullopt};
    // A zero-width canvas still redraws but picks no frame, which avoids dividing by zero.
    if (canvasWidth <= 0) return pick;
    // For example, x = 150 on a canvas 300 wide with 10 frames gives 5; x = 300 gives 10, which is
    // out of range and leaves frame empty.
    const double frame = std::nearbyint(FrameCount * (x / canvasWidth));
    if (frame >= 0 && frame < FrameCount) pick.frame = static_cast<int32_t>(frame);
    return pick;
}

int32_t CalcPictureWidths(int32_t viewportWidth, float ZoomFactor) {
    // For example, a viewport of 400 at zoom 1.25 gives 500.
    return roundEven(static_cast<double>(viewportWidth) * ZoomFactor);
}

int32_t ScrollRange::canvasLeft(int32_t value) const {
    // The canvas moves left as the bar moves right; at 2 pixels per step, value 100 puts it at
    // −200.
    return -static_cast<int32_t>(std::lround(value * pixelsPerStep));
}

ScrollRange AdjustHscroll(int32_t canvasWidth, int32_t viewportWidth) {
    // For example, a canvas of 100000 in a viewport of 500 has an overhang of 99500, above 32767,
    // so max is 32767 and each step is about 3.04 pixels.
    const int32_t overhang = std::max(canvasWidth - viewportWidth, 0);
    ScrollRange range;
    range.max = std::min(overhang, kScrollLimit);
    range.largeChange = std::min(canvasWidth, kScrollLimit);
    if (overhang > kScrollLimit) range.pixelsPerStep = static_cast<double>(overhang) / kScrollLimit;
    return range;
}

float zoomedIn(float ZoomFactor) {
    return ZoomFactor + 0.25f;
}
float zoomedOut(float ZoomFactor) {
    // A factor of 1 or below is returned unchanged.
    return ZoomFactor > 1 ? ZoomFactor - 0.25f : ZoomFactor;
}
bool scrollBarShown(float ZoomFactor) {
    return ZoomFactor > 1;
}
int32_t timelineCanvasHeight(float ZoomFactor) {
    // The canvas is 17 pixels shorter while the scroll bar shows.
    return scrollBarShown(ZoomFactor) ? 94 : 111;
}

}  // namespace wex::timeline
