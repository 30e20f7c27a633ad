// What every effect routine shares.
//
// An effect reads S (the frame in BrushPlanes) and writes D (ResultPlanes,
// which starts as a copy of S). Both have bounds (W, H): one spare column and
// row beyond the frame's pixels, which some effects read or write. Slot
// values arrive in the units of the editor's sliders; each family converts
// the ones it uses, as its table entry says.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "effects/family_state.h"
#include "effects/random.h"
#include "pixels/pixels.h"

namespace wex {

using Slots = std::array<float, 6>;

struct EffectFrame {
    const PlaneSet& S;
    PlaneSet& D;
    int32_t W;
    int32_t H;
    uint8_t mode;  // KeyBypass, passed to the library calls that take a mode byte
};

// Flags the render run raises while it runs (0 or 255).
struct RenderFlags {
    uint8_t KeyRenderFlag = 0;
    uint8_t SnowRenderFlag = 0;
};

// What a few effects ask of the host; the editor answers through its host
// object, tests with plain data.
class EffectHost {
  public:
    virtual ~EffectHost() = default;
    virtual Plane gradient(int16_t index) = 0;
    virtual int32_t paperWidth() = 0;
    virtual int32_t paperHeight() = 0;
    virtual Plane bump() = 0;
    virtual int32_t brushWidth() = 0;
    virtual int32_t brushHeight() = 0;
};

// Everything effects keep between calls, owned by the editor.
struct EffectState {
    UniformRandom rnd;
    RenderFlags flags;
    EffectHost* host = nullptr;
    int32_t CurrentFrame = 0;
    int32_t FrameCount = 0;
    FamilyState family;
};

using EffectRunner = std::function<void(EffectFrame&, const Slots&, EffectState&)>;
using EffectTable = std::map<std::string, EffectRunner>;

// D = round(u * S + t * D) for R, G and B over x 0..W, y 0..H, with
// t = amount / 255 and u = 1 - t as floats. Alpha is not touched.
void MixWithSource(EffectFrame& f, float amount);

}  // namespace wex
