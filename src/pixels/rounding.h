// Number conversions shared by every computation.
//
// "Round" always means to the nearest whole number with ties to even: the
// default floating-point rounding mode, which std::lrint uses. The project
// builds with -fno-math-errno, so lrint is a single instruction in hot
// loops. Floor and truncation are named as such where a computation asks for
// them; never write (int)(x + 0.5).
#pragma once

#include <cmath>
#include <cstdint>

namespace wex {

inline int32_t roundEven(double v) {
    return static_cast<int32_t>(std::lrint(v));
}
inline int32_t roundEven(float v) {
    return static_cast<int32_t>(std::lrintf(v));
}

inline int32_t floorInt(double v) {
    return static_cast<int32_t>(std::floor(v));
}
inline int32_t truncInt(double v) {
    return static_cast<int32_t>(v);
}

inline uint8_t clampByte(int32_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Rounds (ties to even) and limits to 0..255. NaN gives 0.
inline uint8_t roundClampByte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(std::lrint(v));
}
inline uint8_t roundClampByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(std::lrintf(v));
}

template <typename T>
constexpr T clampTo(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace wex
