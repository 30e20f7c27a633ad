// The preview canvas as an input: for some effects a press or drag on it
// picks a colour of the brush, places a centre or sets an offset and scale,
// written into the slot sliders as if the user had moved them.
//
// Canvas points map linearly onto the whole brush; percent positions run
// 0..100 across it. Buttons are the window system's mask: left 1, right 2,
// middle 4.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "effects/frame_store.h"

namespace wex::timeline {

inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;

struct HandleAction {
    // Slider values to set, (slot index 0..5, value), in order.
    std::vector<std::pair<int, double>> sliderValues;
    // Set them with SuppressPreview raised (then preview once), or let each
    // slider's own change handling preview.
    bool suppressPreview = false;
    bool preview = false;
    // Centre placing: a crosshair through this canvas point.
    std::optional<std::pair<double, double>> crosshair;
};

// What a move with `buttons` held (or a press) at canvas point (x, y) does
// for EffectName. Nothing without a button, for other effects, and for a
// colour pick off the brush. A pick reads BrushPlanes (the unprocessed
// frame) and never outside them.
HandleAction previewHandle(const std::string& EffectName, int buttons, double x, double y,
                           int32_t canvasWidth, int32_t canvasHeight, const FrameStore& store);

}  // namespace wex::timeline
