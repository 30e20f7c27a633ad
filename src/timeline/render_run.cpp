#include "timeline/render_run.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "effects/process_frame.h"
#include "pixels/rounding.h"
#include "timeline/raised_flag.h"
#include "timeline/undo_store.h"

namespace wex::timeline {
namespace {

// Both render flags stay raised for the length of a scope only, so that a
// run that fails half-way leaves the preview as it was.
class RunningFlags {
  public:
    explicit RunningFlags(RenderFlags& flags)
        : snow_(flags.SnowRenderFlag), key_(flags.KeyRenderFlag) {}

  private:
    RaisedFlag snow_, key_;
};

// Paints the progress window's pictures, the preview of the processed frame
// and the bar, at the pace RenderHooks asks for; the frame left in
// ResultPlanes at the end, and the bar as far as it got, are always shown.
class PicturePacer {
  public:
    using Clock = std::chrono::steady_clock;
    explicit PicturePacer(const RenderHooks& hooks) : hooks_(hooks), last_(Clock::now()) {}

    // A frame has been processed into ResultPlanes and the bar has reached
    // `fraction`; `final` when no other frame follows.
    void frameDone(float fraction, bool final) {
        owed_ = true;
        fraction_ = fraction;
        if (final || Clock::now() - last_ >= hooks_.paintInterval) paint();
    }
    // The run has ended, completed or stopped.
    void finish() {
        if (owed_) paint();
    }

  private:
    void paint() {
        hooks_.showThumb();
        hooks_.displayBar(fraction_);
        last_ = Clock::now();
        owed_ = false;
    }

    const RenderHooks& hooks_;
    Clock::time_point last_;
    bool owed_ = false;
    float fraction_ = 0;
};

float maskStrength(uint8_t mask) {
    return static_cast<float>(mask) / 255.0f;
}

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
    // Row by row across the four planes rather than plane after plane: the
    // same bytes, but measured to leave much less of a mark on the cache the
    // next frame's processing works in (a render run's copying costs about a
    // third less).
    for (int32_t y = 0; y < s.BrushHeight; ++y)
        for (int c = 0; c < 4; ++c)
            std::memcpy(&s.DestFrames.channel(c)(0, y, s.CurrentFrame),
                        s.ResultPlanes.channel(c).row(y), static_cast<size_t>(s.BrushWidth));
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
    sendAnimBrushChannels(host, frames);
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
        PicturePacer pictures(hooks);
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
            DoneCopy(store);
            // A run of one frame has no length to divide: its bar stays at 0.
            const float fraction =
                last > first ? static_cast<float>(f) / static_cast<float>(last - first) : 0.0f;
            pictures.frameDone(fraction, f == last);
        }
        pictures.finish();
        if (end != RenderEnd::Stopped && handOffFrames(host, store, store.DestFrames))
            end = RenderEnd::HandedOver;
    }
    hooks.repaintStrips();
    return end;
}

BarTables makeBarTables(std::vector<uint32_t> fill, std::vector<uint32_t> backdrop,
                        std::vector<uint8_t> mask) {
    const size_t n = static_cast<size_t>(kBarWidth) * kBarHeight;
    if (fill.size() != n || backdrop.size() != n || mask.size() != n)
        throw std::invalid_argument("the progress bar's tables are 260 x 24");
    BarTables t{std::move(fill), std::move(backdrop), std::move(mask), {}};
    t.BarSolid.resize(n);
    for (size_t i = 0; i < n; ++i)
        // 10 or more pixels behind the bar's end the strength (d / 10) x m
        // has d = 10: it is m itself.
        t.BarSolid[i] = blend(t.BarFill[i], t.BarBackdrop[i], maskStrength(t.BarMask[i]));
    return t;
}

void DisplayBar(float& fraction, const BarTables& t, const PixelView& window) {
    if (fraction > 1) fraction = 1;
    if (!(fraction >= 0)) fraction = 0;
    if (t.BarSolid.size() != static_cast<size_t>(kBarWidth) * kBarHeight) return;
    const float L = fraction * 259.0f;
    // Columns 0..end - 1 are drawn, 0..solid - 1 of them at full strength
    // (L - x >= 10, so d = 10); columns keep to the window.
    int32_t end = 0;
    while (end < kBarWidth && static_cast<float>(end) <= L)
        ++end;
    end = std::min(end, window.width - kBarLeft);
    int32_t solid = 0;
    while (solid < end && L - static_cast<float>(solid) >= 10.0f)
        ++solid;
    for (int32_t y = 0; y < kBarHeight && y + kBarTop < window.height; ++y) {
        uint32_t* row = window.row(y + kBarTop) + kBarLeft;
        const size_t first = static_cast<size_t>(y) * kBarWidth;
        std::copy_n(t.BarSolid.data() + first, solid, row);
        for (int32_t x = solid; x < end; ++x) {
            const size_t i = first + static_cast<size_t>(x);
            const float d = std::clamp(L - static_cast<float>(x), 0.0f, 10.0f);
            row[x] =
                blend(t.BarFill[i], t.BarBackdrop[i], (d / 10.0f) * maskStrength(t.BarMask[i]));
        }
    }
}

}  // namespace wex::timeline
