// Each effect family adds its effects, by name, to the dispatch table. A
// family's entry converts the slot values it uses (rounding, floors, scaling)
// and ends with MixWithSource where the effect mixes with its source.
#pragma once

#include "effects/effect.h"

namespace wex {

void registerAdjustEffects(EffectTable& table);       // adjust.cpp
void registerColorEffects(EffectTable& table);        // color.cpp
void registerBlurEffects(EffectTable& table);         // blur.cpp
void registerSharpenEffects(EffectTable& table);      // sharpen_convolve.cpp
void registerNoiseEffects(EffectTable& table);        // noise_procedural.cpp
void registerTransformEffects(EffectTable& table);    // transform.cpp
void registerVideoEffects(EffectTable& table);        // video.cpp
void registerArtisticKeyEffects(EffectTable& table);  // artistic_key.cpp

}  // namespace wex
