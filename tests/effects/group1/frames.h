// Small generated frames for the effect tests, and a comparison that names
// the first differing byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "effects/effect.h"
#include "pixels/rounding.h"

namespace wex::test {

// A source S and a result D that starts as its copy, as the frame processing
// hands them to an effect.
struct TestFrame {
    int32_t W, H;
    PlaneSet S, D;

    TestFrame(int32_t w, int32_t h) : W(w), H(h), S(w, h), D(w, h) {}
    EffectFrame frame() { return EffectFrame{S, D, W, H, 255}; }
};

// Every byte of S random, the spare column and row included; D = S.
inline TestFrame randomFrame(int32_t w, int32_t h, uint32_t seed) {
    TestFrame t(w, h);
    std::mt19937 rng(seed);
    for (int c = 0; c < 4; ++c)
        for (size_t i = 0; i < t.S.channel(c).size(); ++i)
            t.S.channel(c).data()[i] = static_cast<uint8_t>(rng());
    t.D = t.S;
    return t;
}

// One colour everywhere; D = S.
inline TestFrame uniformFrame(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b,
                              uint8_t a = 255) {
    TestFrame t(w, h);
    t.S.r.fill(r);
    t.S.g.fill(g);
    t.S.b.fill(b);
    t.S.a.fill(a);
    t.D = t.S;
    return t;
}

// The size of the frames compared byte for byte with the arithmetic as written.
inline constexpr int32_t kCheckW = 37, kCheckH = 23;

inline const char* channelName(int c) {
    return c == 0 ? "R" : c == 1 ? "G" : c == 2 ? "B" : "A";
}

// Equal in every byte of all four planes, spare column and row included.
inline ::testing::AssertionResult samePlanes(const PlaneSet& actual, const PlaneSet& expected) {
    for (int c = 0; c < 4; ++c) {
        const Plane& a = actual.channel(c);
        const Plane& e = expected.channel(c);
        if (a.xBound() != e.xBound() || a.yBound() != e.yBound())
            return ::testing::AssertionFailure() << channelName(c) << " bounds differ";
        for (int32_t y = 0; y <= a.yBound(); ++y)
            for (int32_t x = 0; x <= a.xBound(); ++x)
                if (a(x, y) != e(x, y))
                    return ::testing::AssertionFailure()
                           << channelName(c) << "(" << x << ", " << y << ") is " << int(a(x, y))
                           << ", expected " << int(e(x, y));
    }
    return ::testing::AssertionSuccess();
}

// Runs effect on a random kCheckW x kCheckH frame made from seed and compares
// its D, every byte, with what asWritten makes of the same source.
template <typename Effect, typename AsWritten>
::testing::AssertionResult matchesAsWritten(uint32_t seed, Effect&& effect, AsWritten&& asWritten) {
    TestFrame t = randomFrame(kCheckW, kCheckH, seed);
    EffectFrame f = t.frame();
    effect(f);
    return samePlanes(t.D, asWritten(t.S, kCheckW, kCheckH));
}

struct Rgb {
    uint8_t r, g, b;
};

// Runs effect on a small frame of one colour and checks that every pixel,
// spare column and row included, comes out as the other colour, alpha kept.
template <typename Effect>
::testing::AssertionResult turnsColour(Rgb from, Rgb to, Effect&& effect) {
    TestFrame t = uniformFrame(3, 2, from.r, from.g, from.b, 77);
    EffectFrame f = t.frame();
    effect(f);
    return samePlanes(t.D, uniformFrame(3, 2, to.r, to.g, to.b, 77).S)
           << " for (" << int(from.r) << ", " << int(from.g) << ", " << int(from.b) << ")";
}

}  // namespace wex::test
