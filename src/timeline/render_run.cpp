#include "timeline/render_run.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "effects/process_frame.h"
#include "pixels/rounding.h"
#include "timeline/undo_store.h"

namespace wex::timeline {
namespace {

// Both render flags stay raised for the length of a scope only, so that a
// run that fails half-way leaves the preview as it was.
class RunningFlags {
  public:
    explicit RunningFlags(RenderFlags& flags) : flags_(flags) { set(255); }
    ~RunningFlags() { set(0); }
    RunningFlags(const RunningFlags&) = delete;
    RunningFlags& operator=(const RunningFlags&) = delete;

  private:
    void set(uint8_t value) {
        flags_.SnowRenderFlag = value;
        flags_.KeyRenderFlag = value;
    }
    RenderFlags& flags_;
};

uint32_t blend(uint32_t fill, uint32_t backdrop, float a) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float f = static_cast<float>((fill >> shift) & 0xFF);
        const float b = static_cast<float>((backdrop >> shift) & 0xFF);
        out |= static_cast<uint32_t>(roundEven(f * a + (1 - a) * b)) << shift;
    }
    return out;
}

}  // namespace

void DoneCopy(FrameStore& s) {
    if (s.FrameCount == 0 || s.BrushWidth == 0 || s.BrushHeight < 1) return;
    if (s.CurrentFrame < 0 || s.CurrentFrame >= s.FrameCount) return;
    for (int c = 0; c < 4; ++c) {
        const Plane& from = s.ResultPlanes.channel(c);
        FrameStack& to = s.DestFrames.channel(c);
        for (int32_t y = 0; y < s.BrushHeight; ++y)
            std::memcpy(&to(0, y, s.CurrentFrame), from.row(y), static_cast<size_t>(s.BrushWidth));
    }
}

void KeepRender(FrameStore& store) {
    store.SourceFrames = store.DestFrames;
}

void NeedNewBrush(HostObject& host, const FrameStore& store) {
    // The host is asked for both sizes, whatever the first answer.
    const int32_t width = host.Wex_GetBrushWidth();
    const int32_t height = host.Wex_GetBrushHeight();
    if (width != store.BrushWidth || height != store.BrushHeight)
        host.Wex_CreateEmptyBrush(store.BrushWidth, store.BrushHeight);
}

bool handOffFrames(HostObject& host, const FrameStore& store, const FrameStackSet& frames) {
    const int32_t T = store.FrameCount - 1;
    if (T <= 1) return false;
    NeedNewBrush(host, store);
    host.Wex_CreateNewAnBr(T);
    host.Wex_SeAnimtBrush_R(frames.r);
    host.Wex_SeAnimtBrush_G(frames.g);
    host.Wex_SeAnimtBrush_B(frames.b);
    host.Wex_SeAnimtBrush_A(frames.a);
    host.Wex_Refresh_BrushDisplays();
    return true;
}

std::string progressLabel(int32_t frame, int32_t first, int32_t last) {
    return std::to_string(frame) + " of " + std::to_string(first) + " through " +
           std::to_string(last);
}

Slots keyedSlots(const FloatPlane& table, const SlotSliders& sliders, int32_t frame) {
    Slots v{};
    const bool inTable = !table.empty() && frame >= 0 && frame <= table.yBound();
    for (int k = 0; k < kSlotCount; ++k) {
        const SlotSlider& s = sliders[k];
        if (!inTable) {
            v[k] = static_cast<float>(s.value);
            continue;
        }
        float value = table(k, frame) * static_cast<float>(s.max);
        if (value < s.min) value = static_cast<float>(s.min);
        if (value > s.max) value = static_cast<float>(s.max);
        v[k] = value;
    }
    return v;
}

RenderEnd DoRender(HostObject& host, FrameStore& store, EffectState& effects,
                   const FloatPlane& FrameSlotValues, const RenderSettings& settings,
                   const RenderHooks& hooks) {
    RenderEnd end = RenderEnd::Kept;
    {
        RunningFlags running(effects.flags);
        const int32_t first = 0;
        const int32_t last = store.FrameCount - 1;
        std::optional<UndoRecorder> undo;
        if (settings.saveUndos) undo.emplace(host, store);
        for (int32_t f = first; f <= last; ++f) {
            hooks.setLabel(progressLabel(f, first, last));
            if (!hooks.letEventsRun()) {
                end = RenderEnd::Stopped;
                break;
            }
            store.CurrentFrame = f;
            if (undo) undo->SaveUndo(store);
            ProccessFrame(store, effects, settings.listEntry,
                          keyedSlots(FrameSlotValues, settings.sliders, f), hooks.setCaption);
            hooks.showThumb();
            DoneCopy(store);
            // A run of one frame has no length to divide: its bar stays at 0.
            float fraction =
                last > first ? static_cast<float>(f) / static_cast<float>(last - first) : 0.0f;
            hooks.displayBar(fraction);
        }
        if (end != RenderEnd::Stopped && handOffFrames(host, store, store.DestFrames))
            end = RenderEnd::HandedOver;
    }
    hooks.repaintStrips();
    return end;
}

void DisplayBar(float& fraction, const BarTables& t, const PixelView& window) {
    if (fraction > 1) fraction = 1;
    if (!(fraction >= 0)) fraction = 0;
    const float L = fraction * 259.0f;
    for (int32_t y = 0; y < kBarHeight; ++y) {
        const int32_t wy = y + kBarTop;
        if (wy >= window.height) break;
        uint32_t* row = window.row(wy);
        for (int32_t x = 0; x < kBarWidth && static_cast<float>(x) <= L; ++x) {
            const int32_t wx = x + kBarLeft;
            if (wx >= window.width) break;
            const size_t i = static_cast<size_t>(y) * kBarWidth + static_cast<size_t>(x);
            const float m = static_cast<float>(t.BarMask[i]) / 255.0f;
            const float d = std::clamp(L - static_cast<float>(x), 0.0f, 10.0f);
            row[wx] = blend(t.BarFill[i], t.BarBackdrop[i], (d / 10.0f) * m);
        }
    }
}

}  // namespace wex::timeline
