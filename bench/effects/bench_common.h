// What the effects benchmarks share: the picture they are measured on and
// the names of their cases.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "effects/effect.h"
#include "pixels/pixels.h"

namespace wex {

// Smooth shading under a fine texture, with a green and a blue half for the
// keys and a transparent band at the top.
inline PlaneSet shadedBenchPicture(int32_t size) {
    PlaneSet p(size, size);
    std::mt19937 rng(42);
    for (int32_t y = 0; y <= size; ++y)
        for (int32_t x = 0; x <= size; ++x) {
            const int32_t grain = int32_t(rng() % 33) - 16;
            const bool left = x < size / 2;
            p.r(x, y) = uint8_t(std::clamp((x + y) / 4 + grain, 0, 255));
            p.g(x, y) = uint8_t(std::clamp((left ? 200 : 60) + grain, 0, 255));
            p.b(x, y) = uint8_t(std::clamp((left ? 50 : 210) + y / 8 + grain, 0, 255));
            p.a(x, y) = uint8_t(y < 16 ? 0 : 255);
        }
    return p;
}

// prefix/effect/slots, the slots up to the last one in use, as whole numbers.
inline std::string benchLabel(const std::string& prefix, const std::string& effect,
                              const Slots& slots) {
    std::string label = prefix + "/" + effect;
    const auto used = std::find_if(slots.rbegin(), slots.rend(), [](float v) { return v != 0; });
    for (auto v = slots.begin(); v != used.base(); ++v)
        label += (v == slots.begin() ? "/" : ",") + std::to_string(int(*v));
    return label;
}

}  // namespace wex
