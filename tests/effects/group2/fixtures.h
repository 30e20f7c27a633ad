// Frames and a host for the effect tests: generated pictures, an EffectFrame
// over them, and comparisons that name the first differing pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "effects/effect.h"
#include "pixels/pixels.h"

namespace wex::test {

// Every byte random, the spare column and row included.
inline PlaneSet randomPlanes(int32_t W, int32_t H, uint32_t seed) {
    PlaneSet p(W, H);
    std::mt19937 rng(seed);
    for (int c = 0; c < 4; ++c)
        for (size_t i = 0; i < p.r.size(); ++i)
            p.channel(c).data()[i] = uint8_t(rng());
    return p;
}

inline PlaneSet flatPlanes(int32_t W, int32_t H, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    PlaneSet p(W, H);
    p.r.fill(r);
    p.g.fill(g);
    p.b.fill(b);
    p.a.fill(a);
    return p;
}

// A source and a result that starts as its copy, as the frame processing
// hands them to an effect.
struct TestFrame {
    explicit TestFrame(PlaneSet source)
        : S(std::move(source)), D(S), W(S.r.xBound()), H(S.r.yBound()) {}

    EffectFrame frame() { return EffectFrame{S, D, W, H, 255}; }

    PlaneSet S;
    PlaneSet D;
    int32_t W;
    int32_t H;
};

inline testing::AssertionResult planesEqual(const Plane& got, const Plane& want) {
    if (got.xBound() != want.xBound() || got.yBound() != want.yBound())
        return testing::AssertionFailure() << "bounds differ";
    for (int32_t y = 0; y <= got.yBound(); ++y)
        for (int32_t x = 0; x <= got.xBound(); ++x)
            if (got(x, y) != want(x, y))
                return testing::AssertionFailure()
                       << "at (" << x << ", " << y << "): got " << int(got(x, y)) << ", want "
                       << int(want(x, y));
    return testing::AssertionSuccess();
}

inline testing::AssertionResult planesEqual(const PlaneSet& got, const PlaneSet& want) {
    static const char* names[] = {"R", "G", "B", "A"};
    for (int c = 0; c < 4; ++c) {
        testing::AssertionResult r = planesEqual(got.channel(c), want.channel(c));
        if (!r) return testing::AssertionFailure() << names[c] << " " << r.message();
    }
    return testing::AssertionSuccess();
}

// The host as the effects see it, answered from plain data.
class TestHost : public EffectHost {
  public:
    Plane gradient(int16_t) override {
        Plane g(255, 2);
        for (int32_t x = 0; x <= 255; ++x) {
            g(x, 0) = uint8_t(x);
            g(x, 1) = uint8_t(255 - x);
            g(x, 2) = uint8_t(x / 2);
        }
        return g;
    }
    int32_t paperWidth() override { return paperW; }
    int32_t paperHeight() override { return paperH; }
    Plane bump() override { return bumpMap; }
    int32_t brushWidth() override {
        ++brushSizeQuestions;
        return brushW;
    }
    int32_t brushHeight() override { return brushH; }

    int32_t paperW = 0, paperH = 0;
    Plane bumpMap;
    int32_t brushW = 0, brushH = 0;
    int brushSizeQuestions = 0;
};

}  // namespace wex::test
