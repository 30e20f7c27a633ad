/*
 * Runs one frame of the brush timeline through an effect chosen by name. DefineSource copies frame
 * CurrentFrame of SourceFrames into BrushPlanes; ApplyEffect copies BrushPlanes into ResultPlanes
 * and calls the effect looked up in a table built once from the families; ProccessFrame does both,
 * with the caption in between. MixWithSource blends an effect's R, G and B back toward the source
 * by an amount out of 255, through a per-thread table of byte pairs on larger frames.
 */
#include "effects/process_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "effects/families.h"
#include "pixels/rounding.h"

namespace wex {

// The copy takes w bytes from each of h rows in all four channels, alpha included. With no frames,
// a zero width, no rows, or CurrentFrame outside 0..FrameCount - 1, BrushPlanes keeps what it
// held.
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

namespace {

// One mixed byte: round(u * s + t * d), limited to 0..255.
inline uint8_t mixByte(double u, double t, uint8_t s, uint8_t d) {
    const double v = u * s + t * d;
    // The value is limited before lrint, so the conversion to a byte never overflows. With amount
    // 128, t = 128/255 and u = 127/255, so s = 0 and d = 255 give 128.
    return static_cast<uint8_t>(std::lrint(std::min(255.0, std::max(0.0, v))));
}

// Every result of one amount, from a table of all 65536 byte pairs built with
// the same arithmetic as mixByte. A timeline mixes frame after frame with one
// amount, so each thread keeps the table of the amount it last used.
const uint8_t* mixTable(float amount, double u, double t) {
    thread_local std::vector<uint8_t> table;
    thread_local float tableAmount = 0.0f;
    // The amount's bits, not its value, pick the table, since u and t follow from the amount
    // alone. The empty check covers the first call, when tableAmount has no table behind it.
    if (table.empty() || std::memcmp(&tableAmount, &amount, sizeof amount) != 0) {
        table.resize(65536);
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d)
                table[(s << 8) | d] = mixByte(u, t, uint8_t(s), uint8_t(d));
        tableAmount = amount;
    }
    return table.data();
}

}  // namespace

void MixWithSource(EffectFrame& f, float amount) {
    const float tf = amount / 255.0f;
    const double t = tf;
    const double u = 1.0f - tf;
    // Mixing in all of the result keeps every byte of it.
    if (tf == 1.0f) return;
    const size_t n = f.D.r.size();
    // A small frame would not pay for building a table.
    const uint8_t* table = 3 * n > 4 * 65536 ? mixTable(amount, u, t) : nullptr;
    for (int c = 0; c < 3; ++c) {
        const uint8_t* src = f.S.channel(c).data();
        uint8_t* dst = f.D.channel(c).data();
        if (table)
            for (size_t i = 0; i < n; ++i)
                dst[i] = table[(src[i] << 8) | dst[i]];
        else
            for (size_t i = 0; i < n; ++i)
                dst[i] = mixByte(u, t, src[i], dst[i]);
    }
}

std::string frameCaption(int32_t currentFrame, int32_t frameCount) {
    auto number = [](int32_t v) { return (v >= 0 ? " " : "") + std::to_string(v); };
    return "Brush timeline editor  (frame" + number(currentFrame + 1) + " of " +
           number(frameCount) + " total)";
}

std::string effectNameOf(const std::string& listEntry) {
    // An entry of four characters or fewer gives an empty name.
    return listEntry.size() > 4 ? listEntry.substr(4) : std::string();
}

bool dependsOnEarlierFrames(const std::string& EffectName) {
    static const std::set<std::string, std::less<>> sequential = {
        "8 bit random dither",
        "1 bit random dither",
        "Value noise",
        "Color noise",
        "Jitter",
        "Film grain",
        "Snowfall",
    };
    return sequential.contains(EffectName);
}

const EffectTable& effectTable() {
    // Built on the first call under C++'s thread-safe static initialisation, so threads may call
    // this concurrently.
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
    if (setCaption) setCaption(frameCaption(store.CurrentFrame, store.FrameCount));
    ApplyEffect(store, state, listEntry, slots);
}

void ApplyEffect(FrameStore& store, EffectState& state, const std::string& listEntry,
                 const Slots& slots) {
    // The copy comes before the lookup, so an unknown name or a group header still leaves the
    // source as the result. state takes the frame position only when an effect is found.
    store.ResultPlanes = store.BrushPlanes;
    const auto effect = effectTable().find(effectNameOf(listEntry));
    if (effect == effectTable().end()) return;
    state.CurrentFrame = store.CurrentFrame;
    state.FrameCount = store.FrameCount;
    EffectFrame frame{store.BrushPlanes, store.ResultPlanes, store.BrushWidth, store.BrushHeight,
                      store.KeyBypass};
    effect->second(frame, slots, state);
}

}  // namespace wex
