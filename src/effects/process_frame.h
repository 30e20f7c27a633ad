// Processing one frame of the animated brush with the selected effect.
#pragma once

#include <string>

#include "effects/effect.h"
#include "effects/frame_store.h"

namespace wex {

// Copies frame CurrentFrame of SourceFrames into BrushPlanes (x < W, y < H),
// or does nothing when there is no such frame.
void DefineSource(FrameStore& store);

// "Brush timeline editor  (frame 1 of  30 total)": VB-style numbers, a space
// before each one that is not negative.
std::string frameCaption(int32_t currentFrame, int32_t frameCount);

// The effect name of a list entry: the entry without its first four
// characters (effect entries are indented by four spaces).
std::string effectNameOf(const std::string& listEntry);

// The whole step: DefineSource, ResultPlanes = copy of BrushPlanes, the
// caption through setCaption, then the effect named by the list entry with
// the slot values. A group header (or any unknown name) leaves the copy.
void ProccessFrame(FrameStore& store, EffectState& state, const std::string& listEntry,
                   const Slots& slots, const std::function<void(const std::string&)>& setCaption);

// The step without its source: ResultPlanes = copy of BrushPlanes, which the
// caller has filled with frame CurrentFrame, then the effect. The command
// line feeds frames this way without holding the whole animation.
void ApplyEffect(FrameStore& store, EffectState& state, const std::string& listEntry,
                 const Slots& slots);

// Whether an effect's result for a frame depends on the frames processed
// before it: it draws from the editor's random sequence or the library's noise
// sequence, or moves something on from frame to frame. Such an effect must see
// the frames one after another, in order, with one EffectState; any other may
// process frames in any order, several at once, each with a state of its own.
bool dependsOnEarlierFrames(const std::string& EffectName);

// Every effect by name; built once from the families.
const EffectTable& effectTable();

}  // namespace wex
