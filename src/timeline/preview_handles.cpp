/*
 * Turns a press or drag on the preview canvas into slider writes for the named effect. Canvas
 * coordinates are scaled onto the brush and into percent positions. Colour effects then read the
 * brush pixel under the point, centre effects take the percent position, and Transform turns it
 * into an offset or a scale depending on the button. pickColour checks the point against both the
 * brush size and the Planes' real extent.
 */
#include "timeline/preview_handles.h"

#include "pixels/rounding.h"

namespace wex::timeline {
namespace {

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

struct Picked {
    int r, g, b;
};

std::optional<Picked> pickColour(const FrameStore& s, double bx, double by) {
    // Written as a negation so that a NaN coordinate also gives no pick.
    if (!(bx >= 0 && bx <= s.BrushWidth && by >= 0 && by <= s.BrushHeight)) return std::nullopt;
    const int32_t x = roundEven(bx);
    const int32_t y = roundEven(by);
    const Plane& r = s.BrushPlanes.r;
    // The store's Planes span the brush and one column and row more; a
    // store caught mid-import may hold less.
    if (r.empty() || x > r.xBound() || y > r.yBound()) return std::nullopt;
    return Picked{r(x, y), s.BrushPlanes.g(x, y), s.BrushPlanes.b(x, y)};
}

}  // namespace

HandleAction previewHandle(const std::string& EffectName, int buttons, double x, double y,
                           int32_t canvasWidth, int32_t canvasHeight, const FrameStore& store) {
    HandleAction act;
    if (buttons == 0 || canvasWidth <= 0 || canvasHeight <= 0) return act;
    // Example: with a brush 200 wide, a canvas 100 wide and x = 30, bx is 60 and px is 30 percent.
    const double bx = static_cast<double>(store.BrushWidth) / canvasWidth * x;
    const double by = static_cast<double>(store.BrushHeight) / canvasHeight * y;
    const double px = store.BrushWidth != 0 ? 100.0 / store.BrushWidth * bx : 0.0;
    const double py = store.BrushHeight != 0 ? 100.0 / store.BrushHeight * by : 0.0;

    if (isOneOf(EffectName, {"Color adjustment", "Color add", "Tint", "Color key", "Threshold"})) {
        const std::optional<Picked> c = pickColour(store, bx, by);
        if (!c) return act;
        if (EffectName == "Threshold") {
            // Only slot 0 gets the channel mean, and preview is left to the slider's own change
            // handling.
            act.sliderValues = {{0, (c->r + c->g + c->b) / 3.0}};
            return act;
        }
        // Color key's colour goes into slots 2..4, the others' into slots 0..2.
        const int first = EffectName == "Color key" ? 2 : 0;
        act.sliderValues = {{first, c->r}, {first + 1, c->g}, {first + 2, c->b}};
        act.suppressPreview = true;
        act.preview = true;
    } else if (isOneOf(EffectName, {"Zoom blur", "Mystic vision"})) {
        act.sliderValues = {{0, px}, {1, py}};
        act.suppressPreview = true;
        act.crosshair = std::pair{x, y};
    } else if (EffectName == "Transform") {
        // A left drag maps 0..100 percent to offsets -100..100, and a right drag maps it to a
        // scale of 0..200. Any other mask sets nothing but still previews.
        if (buttons == kLeftButton)
            act.sliderValues = {{0, (px - 50) * 2}, {1, (py - 50) * 2}};
        else if (buttons == kRightButton)
            act.sliderValues = {{2, px * 2}};
        act.suppressPreview = true;
        act.preview = true;
    }
    return act;
}

}  // namespace wex::timeline
