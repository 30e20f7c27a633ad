// Planes for the filter-library tests, made with the shared pixel types so that
// each has exactly the (W + 1) x (H + 1) elements the library may touch: the
// sanitizer build then catches any access beyond them.
#pragma once

#include <cstdint>
#include <random>

#include "pixels/pixels.h"

namespace wex::filterlib::test {

inline Plane randomPlane(int32_t w, int32_t h, std::mt19937& rng, int lo = 0, int hi = 255) {
    Plane p(w, h);
    std::uniform_int_distribution<int> d(lo, hi);
    for (size_t i = 0; i < p.size(); ++i)
        p.data()[i] = static_cast<uint8_t>(d(rng));
    return p;
}

inline FloatPlane randomFloatPlane(int32_t w, int32_t h, std::mt19937& rng, float lo, float hi) {
    FloatPlane p(w, h);
    std::uniform_real_distribution<float> d(lo, hi);
    for (size_t i = 0; i < p.size(); ++i)
        p.data()[i] = d(rng);
    return p;
}

inline Plane flatPlane(int32_t w, int32_t h, uint8_t v) {
    Plane p(w, h);
    p.fill(v);
    return p;
}

inline PlaneSet randomPlaneSet(int32_t w, int32_t h, std::mt19937& rng) {
    PlaneSet s;
    s.r = randomPlane(w, h, rng);
    s.g = randomPlane(w, h, rng);
    s.b = randomPlane(w, h, rng);
    s.a = randomPlane(w, h, rng);
    return s;
}

// Whether p(x, y) == v over the whole picture x < w, y < h.
inline bool pictureIs(const Plane& p, int32_t w, int32_t h, uint8_t v) {
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (p(x, y) != v) return false;
    return true;
}

}  // namespace wex::filterlib::test
