#include "effects/process_frame.h"

#include <cstring>

#include "effects/families.h"
#include "pixels/rounding.h"

namespace wex {

void DefineSource(FrameStore& s) {
    const int32_t w = s.BrushWidth, h = s.BrushHeight;
    if (s.FrameCount == 0 || w == 0 || h < 1 || s.CurrentFrame < 0 ||
        s.CurrentFrame > s.FrameCount - 1)
        return;
    for (int c = 0; c < 4; ++c) {
        const FrameStack& src = s.SourceFrames.channel(c);
        Plane& dst = s.BrushPlanes.channel(c);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&dst(0, y), &src(0, y, s.CurrentFrame), static_cast<size_t>(w));
    }
}

void MixWithSource(EffectFrame& f, float amount) {
    const float t = amount / 255.0f;
    const float u = 1.0f - t;
    for (int c = 0; c < 3; ++c) {
        const Plane& src = f.S.channel(c);
        Plane& dst = f.D.channel(c);
        for (size_t i = 0; i < dst.size(); ++i)
            dst.data()[i] = roundClampByte(static_cast<double>(u) * src.data()[i] +
                                           static_cast<double>(t) * dst.data()[i]);
    }
}

std::string frameCaption(int32_t currentFrame, int32_t frameCount) {
    auto number = [](int32_t v) { return (v >= 0 ? " " : "") + std::to_string(v); };
    return "Brush timeline editor  (frame" + number(currentFrame + 1) + " of " +
           number(frameCount) + " total)";
}

std::string effectNameOf(const std::string& listEntry) {
    return listEntry.size() > 4 ? listEntry.substr(4) : std::string();
}

const EffectTable& effectTable() {
    static const EffectTable table = [] {
        EffectTable t;
        registerAdjustEffects(t);
        registerColorEffects(t);
        registerBlurEffects(t);
        registerSharpenEffects(t);
        registerNoiseEffects(t);
        registerTransformEffects(t);
        registerVideoEffects(t);
        registerArtisticKeyEffects(t);
        return t;
    }();
    return table;
}

void ProccessFrame(FrameStore& store, EffectState& state, const std::string& listEntry,
                   const Slots& slots, const std::function<void(const std::string&)>& setCaption) {
    DefineSource(store);
    store.ResultPlanes = store.BrushPlanes;
    if (setCaption) setCaption(frameCaption(store.CurrentFrame, store.FrameCount));
    const auto effect = effectTable().find(effectNameOf(listEntry));
    if (effect == effectTable().end()) return;
    state.CurrentFrame = store.CurrentFrame;
    state.FrameCount = store.FrameCount;
    EffectFrame frame{store.BrushPlanes, store.ResultPlanes, store.BrushWidth, store.BrushHeight,
                      store.KeyBypass};
    effect->second(frame, slots, state);
}

}  // namespace wex
