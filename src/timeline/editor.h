// The timeline editor's program-wide state: one object, owned by the main
// window and handed by reference to everything that works on it.
#pragma once

#include <cstdint>
#include <string>

#include "automation/host_object.h"
#include "effects/effect.h"
#include "effects/frame_store.h"
#include "timeline/keys.h"

namespace wex {

// What the effects ask of the host, answered by the editor's host object.
class HostEffects : public EffectHost {
  public:
    explicit HostEffects(HostObject& host) : host_(host) {}

    Plane gradient(int16_t index) override { return host_.Wex_GetGradient(index); }
    int32_t paperWidth() override { return host_.Wex_GetPaperWidth(); }
    int32_t paperHeight() override { return host_.Wex_GetPaperHeight(); }
    Plane bump() override { return host_.Wex_GetBump(); }
    int32_t brushWidth() override { return host_.Wex_GetBrushWidth(); }
    int32_t brushHeight() override { return host_.Wex_GetBrushHeight(); }

  private:
    HostObject& host_;
};

struct Editor {
    explicit Editor(HostObject& host) : hostEffects(host) { effects.host = &hostEffects; }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    HostEffects hostEffects;
    FrameStore store;     // KeyBypass is 255 from the start and never changes
    EffectState effects;  // random numbers, render flags and the families' state
    timeline::KeyStore keys;
    std::string EffectName;  // the selected effect, without the list's indentation
    float ZoomFactor = 1.0f;
    // Flags (0 or 255): the program is setting slider values itself, so a
    // slider's Change must not preview; "Reset" is re-running the set-up, so
    // the keys stay.
    uint8_t SuppressPreview = 0;
    uint8_t ResettingSliders = 0;
};

}  // namespace wex
