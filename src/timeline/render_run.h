// The render run: the selected effect applied to every frame of the animated
// brush with the keyed slot values, the results kept in DestFrames and, for
// three frames or more, handed to the host as its new animated brush. Also
// the hand-off itself, which "Use 'source' / 'dest' as brush" share, and the
// progress bar's painter.
//
// The window supplies what only it can do through RenderHooks (labels,
// letting events run, painting); everything here works on the frame store
// and the host.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/host_object.h"
#include "effects/effect.h"
#include "effects/frame_store.h"
#include "timeline/keys.h"
#include "timeline/painters.h"

namespace wex::timeline {

// Frame CurrentFrame of DestFrames takes ResultPlanes (x < W, y < H); nothing
// when there is no such frame or no brush.
void DoneCopy(FrameStore& store);

// "Keep render": the source frames become copies of the rendered ones.
void KeepRender(FrameStore& store);

// Makes the host's brush BrushWidth x BrushHeight, as an empty brush, when it
// has another size.
void NeedNewBrush(HostObject& host, const FrameStore& store);

// Sends `frames` as the host's new animated brush of FrameCount frames, when
// there are three or more; returns whether it did.
bool handOffFrames(HostObject& host, const FrameStore& store, const FrameStackSet& frames);

// "4 of 0 through 29".
std::string progressLabel(int32_t frame, int32_t first, int32_t last);

// The slot values of one frame: each keyed fraction times its slider's max,
// kept inside the slider's range. A frame the table lacks takes the slider.
Slots keyedSlots(const FloatPlane& FrameSlotValues, const SlotSliders& sliders, int32_t frame);

inline constexpr std::chrono::milliseconds kPaintInterval{33};  // about 30 a second

struct RenderHooks {
    // The progress window's pictures, the preview of the processed frame and
    // the bar, follow the run at the screen's pace rather than the run's:
    // they are painted after a frame when this much time has passed since
    // they last were (or the run's start), and always after the last frame
    // processed. Painting every frame of a fast effect would cost several
    // times the effect and show nothing more. The label follows every frame.
    std::chrono::milliseconds paintInterval{kPaintInterval};

    std::function<void(const std::string&)> setLabel;
    // Lets pending events run; false once "Stop" has closed the progress window.
    std::function<bool()> letEventsRun;
    std::function<void(const std::string&)> setCaption;
    std::function<void()> showThumb;
    std::function<void(float)> displayBar;
    std::function<void()> repaintStrips;
};

struct RenderSettings {
    std::string listEntry;  // the effect list's selected entry
    SlotSliders sliders;
    bool saveUndos = false;
};

enum class RenderEnd { HandedOver, Kept, Stopped };

// One run over frames 0..FrameCount - 1 with FrameSlotValues as they are.
// Both render flags are 255 for its length and 0 afterwards, also when a
// host call or the undo file fails (the failure then goes on to the caller).
RenderEnd DoRender(HostObject& host, FrameStore& store, EffectState& effects,
                   const FloatPlane& FrameSlotValues, const RenderSettings& settings,
                   const RenderHooks& hooks);

// The progress bar's tables, 260 x 24, row after row: the three a run
// captures, and the bar's colour wherever it is drawn at full strength (more
// than 10 pixels behind its end), worked out once from them.
inline constexpr int32_t kBarWidth = 260;
inline constexpr int32_t kBarHeight = 24;
inline constexpr int32_t kBarLeft = 24;
inline constexpr int32_t kBarTop = 28;
struct BarTables {
    std::vector<uint32_t> BarFill;      // 0xFFRRGGBB
    std::vector<uint32_t> BarBackdrop;  // the window's pixels under the bar
    std::vector<uint8_t> BarMask;       // 0 outside the bar, 255 inside
    std::vector<uint32_t> BarSolid;     // fill over backdrop through the mask
};

// The tables from the three captured ones, each kBarWidth x kBarHeight;
// std::invalid_argument for another size.
BarTables makeBarTables(std::vector<uint32_t> fill, std::vector<uint32_t> backdrop,
                        std::vector<uint8_t> mask);

// Draws the bar up to `fraction` of its length (clamped in place to 0..1,
// not-a-number taken as 0) at (kBarLeft, kBarTop) of `window`: the fill
// through the mask over the backdrop, its last 10 pixels fading out. Nothing
// for tables not made by makeBarTables.
void DisplayBar(float& fraction, const BarTables& tables, const PixelView& window);

}  // namespace wex::timeline
