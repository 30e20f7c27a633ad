// Every entry point against the plain per-pixel loops, byte for byte, on random
// planes of every small size (0, 1, 2 and 3 pixels included) and some long and
// tall ones, with random parameters and every kind of mode byte; then the same
// with several threads, and with the spare column and row checked to be left
// alone. Each plane has exactly the elements the library may touch, so the
// sanitizer build catches any access beyond them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/reference/reference.h"
#include "filterlib/transform.h"
#include "fixtures.h"

namespace wex::filterlib::test {
namespace {

namespace fl = wex::filterlib;
namespace ref = wex::filterlib::reference;

// Everything an entry point reads or writes.
struct Planes {
    PlaneSet s, d;
    FloatPlane f, fd;
    FloatPlane bump;  // a paper of its own size
    bool operator==(const Planes&) const = default;
};

Planes randomPlanes(int32_t w, int32_t h, std::mt19937& rng) {
    Planes p;
    p.s = randomPlaneSet(w, h, rng);
    p.d = randomPlaneSet(w, h, rng);
    p.f = randomFloatPlane(w, h, rng, -300.0f, 300.0f);
    p.fd = randomFloatPlane(w, h, rng, -1.0f, 1.0f);
    p.bump = randomFloatPlane(7, 5, rng, -1.0f, 1.0f);
    return p;
}

// The random parameters of one call, drawn once and given to both sides.
struct Params {
    float k[9];
    float div;
    int32_t bias;
    std::vector<float> weights;
    int32_t c;
    int32_t i1, i2, i3, i4;
    float f1, f2, f3, f4;
    uint8_t table[256];
    uint8_t mode;
};

Params randomParams(int32_t w, int32_t h, uint8_t mode, std::mt19937& rng) {
    std::uniform_int_distribution<int> small(-4, 4);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Params q{};
    for (float& k : q.k)
        k = static_cast<float>(small(rng));
    const float divisors[] = {1.0f, 2.0f, 3.0f, 9.0f, 16.0f, 0.0f, -4.0f, 0.5f};
    q.div = divisors[rng() % 8];
    q.bias = small(rng) * 20;
    q.c = static_cast<int32_t>(rng() % static_cast<uint32_t>(std::max(1, std::min(w, h))));
    q.weights.resize(static_cast<size_t>(q.c) + 1);
    for (float& v : q.weights)
        v = 0.05f + unit(rng);
    q.i1 = static_cast<int32_t>(rng() % 300) - 20;
    q.i2 = static_cast<int32_t>(rng() % 300) - 20;
    q.i3 = static_cast<int32_t>(rng() % 300) - 20;
    q.i4 = static_cast<int32_t>(rng() % 9);
    q.f1 = unit(rng);
    q.f2 = unit(rng);
    q.f3 = unit(rng);
    q.f4 = unit(rng);
    for (uint8_t& t : q.table)
        t = static_cast<uint8_t>(rng());
    q.mode = mode;
    return q;
}

// One entry point, called the same way on the library and on the reference.
struct Case {
    std::string name;
    std::function<void(Planes&, const Params&, int32_t, int32_t)> library, reference;
};

// Api::f is the library's or the reference's entry point f.
struct Library {
    static constexpr auto ConvolveAlpha = &fl::ConvolveAlpha;
    static constexpr auto Convolve8 = &fl::Convolve8;
    static constexpr auto ConvolveF = &fl::ConvolveF;
    static constexpr auto SobelF = &fl::SobelF;
    static constexpr auto xFastGaussPass1 = &fl::xFastGaussPass1;
    static constexpr auto xFastGaussPass2 = &fl::xFastGaussPass2;
    static constexpr auto FastTint = &fl::FastTint;
    static constexpr auto FastThreshold = &fl::FastThreshold;
    static constexpr auto FastPosterize = &fl::FastPosterize;
    static constexpr auto FastHSVandRGB = &fl::FastHSVandRGB;
    static constexpr auto FastChannelAdd = &fl::FastChannelAdd;
    static constexpr auto FastChannelMultiply = &fl::FastChannelMultiply;
    static constexpr auto SetValue = &fl::SetValue;
    static constexpr auto ApplyValueNoise = &fl::ApplyValueNoise;
    static constexpr auto ApplyColorNoise = &fl::ApplyColorNoise;
    static constexpr auto FastJitter = &fl::FastJitter;
    static constexpr auto ApplyPaperTexture = &fl::ApplyPaperTexture;
    static constexpr auto FastZoom = &fl::FastZoom;
    static constexpr auto FastMotionBlur = &fl::FastMotionBlur;
    static constexpr auto GoodTransform_32 = &fl::GoodTransform_32;
    static constexpr auto AAcpen = &fl::AAcpen;
    static constexpr auto FastMedian = &fl::FastMedian;
};

struct Reference {
    static constexpr auto ConvolveAlpha = &ref::ConvolveAlpha;
    static constexpr auto Convolve8 = &ref::Convolve8;
    static constexpr auto ConvolveF = &ref::ConvolveF;
    static constexpr auto SobelF = &ref::SobelF;
    static constexpr auto xFastGaussPass1 = &ref::xFastGaussPass1;
    static constexpr auto xFastGaussPass2 = &ref::xFastGaussPass2;
    static constexpr auto FastTint = &ref::FastTint;
    static constexpr auto FastThreshold = &ref::FastThreshold;
    static constexpr auto FastPosterize = &ref::FastPosterize;
    static constexpr auto FastHSVandRGB = &ref::FastHSVandRGB;
    static constexpr auto FastChannelAdd = &ref::FastChannelAdd;
    static constexpr auto FastChannelMultiply = &ref::FastChannelMultiply;
    static constexpr auto SetValue = &ref::SetValue;
    static constexpr auto ApplyValueNoise = &ref::ApplyValueNoise;
    static constexpr auto ApplyColorNoise = &ref::ApplyColorNoise;
    static constexpr auto FastJitter = &ref::FastJitter;
    static constexpr auto ApplyPaperTexture = &ref::ApplyPaperTexture;
    static constexpr auto FastZoom = &ref::FastZoom;
    static constexpr auto FastMotionBlur = &ref::FastMotionBlur;
    static constexpr auto GoodTransform_32 = &ref::GoodTransform_32;
    static constexpr auto AAcpen = &ref::AAcpen;
    static constexpr auto FastMedian = &ref::FastMedian;
};

template <typename Call>
Case makeCase(std::string name, Call call) {
    return {
        std::move(name),
        [call](Planes& p, const Params& q, int32_t w, int32_t h) { call(Library{}, p, q, w, h); },
        [call](Planes& p, const Params& q, int32_t w, int32_t h) {
            call(Reference{}, p, q, w, h);
        }};
}

std::vector<Case> allCases() {
    using P = Planes;
    using Q = Params;
    std::vector<Case> cases;
    cases.push_back(makeCase("ConvolveAlpha", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
        decltype(api)::ConvolveAlpha(
            p.d.r.data(), p.d.g.data(), p.d.b.data(), p.s.r.data(), p.s.g.data(), p.s.b.data(),
            p.s.a.data(), q.mode, static_cast<int16_t>(w), static_cast<int16_t>(h), q.k[0], q.k[1],
            q.k[2], q.k[3], q.k[4], q.k[5], q.k[6], q.k[7], q.k[8], q.div, q.bias);
    }));
    cases.push_back(makeCase("Convolve8", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
        decltype(api)::Convolve8(p.d.a.data(), p.s.a.data(), static_cast<int16_t>(w),
                                 static_cast<int16_t>(h), q.k[0], q.k[1], q.k[2], q.k[3], q.k[4],
                                 q.k[5], q.k[6], q.k[7], q.k[8], q.div, q.bias);
    }));
    cases.push_back(makeCase("ConvolveF", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
        decltype(api)::ConvolveF(p.f.data(), p.fd.data(), w, h, q.k[0], q.k[1], q.k[2], q.k[3],
                                 q.k[4], q.k[5], q.k[6], q.k[7], q.k[8], q.div, q.bias);
    }));
    cases.push_back(makeCase("SobelF", [](auto api, P& p, const Q&, int32_t w, int32_t h) {
        decltype(api)::SobelF(p.f.data(), p.fd.data(), w, h);
    }));
    cases.push_back(
        makeCase("xFastGaussPass1", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
            decltype(api)::xFastGaussPass1(p.d.r.data(), p.d.g.data(), p.d.b.data(), p.s.r.data(),
                                           p.s.g.data(), p.s.b.data(), w, h, q.weights.data(), q.c);
        }));
    cases.push_back(
        makeCase("xFastGaussPass2", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
            decltype(api)::xFastGaussPass2(p.d.r.data(), p.d.g.data(), p.d.b.data(), p.s.r.data(),
                                           p.s.g.data(), p.s.b.data(), w, h, q.weights.data(), q.c);
        }));
    cases.push_back(makeCase("FastTint", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
        decltype(api)::FastTint(p.s.r.data(), p.s.g.data(), p.s.b.data(), p.d.r.data(),
                                p.d.g.data(), p.d.b.data(), q.i1, q.i2, q.i3, w, h);
    }));
    cases.push_back(makeCase("FastThreshold", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
        decltype(api)::FastThreshold(p.s.r.data(), p.s.g.data(), p.s.b.data(), p.d.r.data(),
                                     p.d.g.data(), p.d.b.data(), w, h, q.i1, q.i4 % 2);
    }));
    cases.push_back(makeCase("FastPosterize", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
        decltype(api)::FastPosterize(p.d.r.data(), p.d.g.data(), p.d.b.data(), w, h, p.s.r.data(),
                                     p.s.g.data(), p.s.b.data(), q.i1);
    }));
    cases.push_back(makeCase("FastHSVandRGB", [](auto api, P& p, const Q& q, int32_t, int32_t) {
        decltype(api)::FastHSVandRGB((q.f1 - 0.5f) * 720.0f, 2.0f * q.f2, 2.0f * q.f3, 0.5f + q.f4,
                                     1.0f, 1.5f - q.f4, p.d.r.data(), p.d.g.data(), p.d.b.data(),
                                     static_cast<int32_t>(p.d.r.size()) - 1);
    }));
    cases.push_back(
        makeCase("FastChannelAdd", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
            decltype(api)::FastChannelAdd(p.d.g.data(), w, h, q.i1 - 140);
        }));
    cases.push_back(
        makeCase("FastChannelMultiply", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
            decltype(api)::FastChannelMultiply(p.d.b.data(), w, h, 2.0f * q.f1);
        }));
    cases.push_back(makeCase("SetValue", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
        decltype(api)::SetValue(p.d.r.data(), p.d.g.data(), p.d.b.data(), q.table,
                                static_cast<int16_t>(w), static_cast<int16_t>(h));
    }));
    cases.push_back(
        makeCase("ApplyValueNoise", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
            fl::seedNoise(static_cast<uint32_t>(q.i1));
            decltype(api)::ApplyValueNoise(p.d.r.data(), p.d.g.data(), p.d.b.data(), p.d.a.data(),
                                           q.mode, w, h, q.i2);
        }));
    cases.push_back(
        makeCase("ApplyColorNoise", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
            fl::seedNoise(static_cast<uint32_t>(q.i1));
            decltype(api)::ApplyColorNoise(p.d.r.data(), p.d.g.data(), p.d.b.data(), p.d.a.data(),
                                           q.mode, w, h, q.i2);
        }));
    cases.push_back(makeCase("FastJitter", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
        fl::seedNoise(static_cast<uint32_t>(q.i1));
        decltype(api)::FastJitter(p.d.r.data(), p.d.g.data(), p.d.b.data(), p.s.a.data(), w, h,
                                  p.s.r.data(), p.s.g.data(), p.s.b.data(), q.i4, q.mode);
    }));
    cases.push_back(
        makeCase("ApplyPaperTexture", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
            decltype(api)::ApplyPaperTexture(p.d.r.data(), p.d.g.data(), p.d.b.data(), p.d.a.data(),
                                             p.bump.data(), q.mode, w, h, 7, 5, q.i1);
        }));
    cases.push_back(makeCase("FastZoom", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
        decltype(api)::FastZoom(p.s.r.data(), p.s.g.data(), p.s.b.data(), p.s.a.data(),
                                p.d.r.data(), p.d.g.data(), p.d.b.data(), q.mode, w - 1, h - 1,
                                q.i1 % (w + 3) - 1, q.i2 % (h + 3) - 1, q.i4, q.f1 - 0.25f);
    }));
    cases.push_back(
        makeCase("FastMotionBlur", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
            decltype(api)::FastMotionBlur(p.s.r.data(), p.s.g.data(), p.s.b.data(), p.s.a.data(),
                                          p.d.r.data(), p.d.g.data(), p.d.b.data(), q.mode, w, h,
                                          q.i4 - 4, 0, q.i1 % 15 - 7, q.i2 % 15 - 7, q.i3 % 3);
        }));
    cases.push_back(
        makeCase("GoodTransform_32", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
            decltype(api)::GoodTransform_32(p.s.r.data(), p.s.g.data(), p.s.b.data(), p.s.a.data(),
                                            p.d.r.data(), p.d.g.data(), p.d.b.data(), p.d.a.data(),
                                            w, h, w, h, (q.f1 - 0.5f) * w, (q.f2 - 0.5f) * h,
                                            20.0f + 300.0f * q.f3, 360.0f * q.f4, q.i4 % 2);
        }));
    cases.push_back(makeCase("AAcpen", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
        decltype(api)::AAcpen(p.d.g.data(), (w + 10) * q.f1 - 5.0f, (h + 10) * q.f2 - 5.0f,
                              8.0f * q.f3, 255.0f * q.f4, q.f1, w + 1, h + 1);
    }));
    cases.push_back(makeCase("FastMedian", [](auto api, P& p, const Q& q, int32_t w, int32_t h) {
        decltype(api)::FastMedian(p.s.r.data(), p.s.g.data(), p.s.b.data(), p.d.r.data(),
                                  p.d.g.data(), p.d.b.data(), p.s.a.data(), q.mode, w, h);
    }));
    return cases;
}

struct Size {
    int32_t w, h;
};

// Every size up to 3 x 3, some odd ones, and the widest picture a 16-bit size
// allows and a very tall one.
std::vector<Size> testSizes() {
    std::vector<Size> sizes;
    for (int32_t w = 0; w <= 3; ++w)
        for (int32_t h = 0; h <= 3; ++h)
            sizes.push_back({w, h});
    for (Size s :
         {Size{17, 9}, Size{64, 33}, Size{5, 70}, Size{130, 4}, Size{32767, 2}, Size{2, 30000}})
        sizes.push_back(s);
    return sizes;
}

void expectSame(const Planes& a, const Planes& b, const std::string& what) {
    EXPECT_TRUE(a.s == b.s) << what << ": sources changed differently";
    EXPECT_TRUE(a.d == b.d) << what << ": destinations differ";
    EXPECT_TRUE(a.f == b.f && a.fd == b.fd) << what << ": float planes differ";
}

TEST(FilterLibrary, EveryEntryPointMatchesThePlainLoopsAtEverySize) {
    std::mt19937 rng(20240611);
    fl::setThreadCount(3);
    for (const Case& c : allCases()) {
        for (Size size : testSizes()) {
            for (uint8_t mode : {255, 254, 128, 0}) {
                const Planes start = randomPlanes(size.w, size.h, rng);
                const Params q = randomParams(size.w, size.h, mode, rng);
                Planes lib = start, plain = start;
                c.library(lib, q, size.w, size.h);
                c.reference(plain, q, size.w, size.h);
                expectSame(lib, plain,
                           c.name + " " + std::to_string(size.w) + "x" + std::to_string(size.h) +
                               " mode " + std::to_string(mode));
            }
        }
    }
    fl::setThreadCount(0);
}

// What the library writes does not depend on how many threads share the rows:
// each thread count against one thread, at sizes where the rows split into
// bands of one row (heights below the thread count on the widest rows a 16-bit
// size allows), into bands that start at odd rows, and not at all (1 x 1). The
// frame-sized case, too large to run everything on, runs the convolution and
// the median, which split it into the most bands, with the effects' mode byte.
TEST(FilterLibrary, ResultsDoNotDependOnTheThreadCount) {
    struct ThreadCase {
        Size size;
        bool everything;  // every entry point, and a mode byte that masks
    };
    const ThreadCase cases[] = {{{1, 1}, true},     {{32767, 3}, true}, {{32767, 7}, true},
                                {{523, 301}, true}, {{2, 30000}, true}, {{3839, 2161}, false}};
    const std::vector<Case> entryPoints = allCases();
    std::mt19937 rng(7);
    for (const ThreadCase& t : cases) {
        const auto [w, h] = t.size;
        const Planes start = randomPlanes(w, h, rng);
        for (const Case& c : entryPoints) {
            if (!t.everything && c.name != "ConvolveAlpha" && c.name != "FastMedian") continue;
            for (uint8_t mode : {255, 128}) {
                if (!t.everything && mode != 255) continue;
                const Params q = randomParams(w, h, mode, rng);
                Planes one = start;
                fl::setThreadCount(1);
                c.library(one, q, w, h);
                for (int threads : {2, 3, 8}) {
                    Planes many = start;
                    fl::setThreadCount(threads);
                    c.library(many, q, w, h);
                    expectSame(one, many,
                               c.name + " " + std::to_string(w) + "x" + std::to_string(h) +
                                   " mode " + std::to_string(mode) + " on " +
                                   std::to_string(threads) + " threads");
                }
            }
        }
    }
    fl::setThreadCount(0);
}

// The spare column and row belong to no picture: only the two entry points
// whose sizes cover the whole plane (AAcpen and FastHSVandRGB) may write them.
TEST(FilterLibrary, TheSpareColumnAndRowAreLeftAlone) {
    std::mt19937 rng(99);
    const int32_t w = 23, h = 11;
    for (const Case& c : allCases()) {
        if (c.name == "AAcpen" || c.name == "FastHSVandRGB") continue;
        const Planes start = randomPlanes(w, h, rng);
        Params q = randomParams(w, h, 255, rng);
        Planes p = start;
        c.library(p, q, w, h);
        for (int k = 0; k < 4; ++k) {
            for (int32_t y = 0; y <= h; ++y)
                EXPECT_EQ(p.d.channel(k)(w, y), start.d.channel(k)(w, y)) << c.name;
            for (int32_t x = 0; x <= w; ++x)
                EXPECT_EQ(p.d.channel(k)(x, h), start.d.channel(k)(x, h)) << c.name;
        }
        for (int32_t y = 0; y <= h; ++y)
            EXPECT_EQ(p.fd(w, y), start.fd(w, y)) << c.name;
    }
}

// Discs large enough to have a run of whole pixels in most rows, with the
// centre on, between and beside whole and half pixels, some clipped by the
// plane's edges, at several strengths, each painted twice in a row: every pixel
// as the plain loop paints it.
TEST(FilterLibrary, LargeDiscsMatchThePlainLoop) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int32_t pw = 97, ph = 71;
    const float offsets[] = {0.0f, 0.5f, 0.25f, 0.4999999f, 0.5000001f};
    for (int i = 0; i < 400; ++i) {
        const float x = std::floor(-20.0f + 137.0f * unit(rng)) + offsets[i % 5];
        const float y = std::floor(-20.0f + 111.0f * unit(rng)) + offsets[(i / 5) % 5];
        const float radius =
            i % 7 == 0 ? std::floor(1.0f + 60.0f * unit(rng)) + 0.5f : 0.5f + 60.0f * unit(rng);
        const float value = 255.0f * unit(rng);
        const float opacity = i % 3 == 0 ? 1.0f : unit(rng);
        // The same disc into a second plane, as the effects paint R, G and B,
        // with another value and opacity.
        for (float scale : {1.0f, 0.5f}) {
            Plane lib = randomPlane(pw - 1, ph - 1, rng);
            Plane plain = lib;
            fl::AAcpen(lib.data(), x, y, radius, value * scale, opacity * scale, pw, ph);
            ref::AAcpen(plain.data(), x, y, radius, value * scale, opacity * scale, pw, ph);
            ASSERT_TRUE(lib == plain) << x << " " << y << " " << radius << " " << opacity;
        }
    }
}

// Discs of every size at value and opacity pairs whose blends of a whole pixel
// lie on a straight line in its byte (the effect's 255 at 0.2, full, above full
// and faint strengths) and pairs whose halves round to even, which do not (0.5
// and 0.25 of whole values, 3 at 0.75): every pixel as the plain loop paints
// it. Each disc is painted twice in a row, the second time from the kept shape.
TEST(FilterLibrary, DiscsMatchThePlainLoopAtEveryBlend) {
    struct Blend {
        float value, opacity;
    };
    const Blend blends[] = {{255.0f, 0.2f},   {255.0f, 1.0f},  {0.0f, 1.5f},
                            {200.0f, 0.001f}, {17.3f, 0.77f},  {0.0f, 0.5f},
                            {255.0f, 0.5f},   {100.0f, 0.25f}, {3.0f, 0.75f}};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int32_t pw = 61, ph = 47;
    for (const Blend& b : blends) {
        Plane lib = randomPlane(pw - 1, ph - 1, rng);
        Plane plain = lib;
        for (int i = 0; i < 40; ++i) {
            const float radius = 0.01f * std::pow(6000.0f, unit(rng));  // 0.01 to 60
            const float x = -radius + (pw + 2.0f * radius) * unit(rng);
            const float y = -radius + (ph + 2.0f * radius) * unit(rng);
            for (int twice = 0; twice < 2; ++twice) {
                fl::AAcpen(lib.data(), x, y, radius, b.value, b.opacity, pw, ph);
                ref::AAcpen(plain.data(), x, y, radius, b.value, b.opacity, pw, ph);
            }
            ASSERT_TRUE(lib == plain)
                << b.value << " at " << b.opacity << ": " << x << " " << y << " " << radius;
        }
    }
}

// Discs whose chords of whole pixels run from none to a few more than two of
// the 32-byte blocks the pen lays its blend in (and across the 8 and 16 bytes
// where shorter runs change their blocks), at every quarter pixel of the
// centre, on planes one pixel wide to a little wider than the discs: every
// pixel as the plain loop paints it, at the effects' blend (which lies on a
// line) and at one that does not.
TEST(FilterLibrary, DiscsOfEveryChordAroundTheBlockLengthMatchThePlainLoop) {
    std::mt19937 rng(16);
    for (const float opacity : {0.2f, 0.5f})
        for (int32_t pw : {1, 15, 17, 33, 41, 65, 73})
            for (float radius = 0.5f; radius <= 35.0f; radius += 0.75f)
                for (float offset : {0.0f, 0.25f, 0.5f, 0.75f}) {
                    const float x = pw / 2.0f + offset, y = 20.0f + offset;
                    Plane lib = randomPlane(pw - 1, 40, rng);
                    Plane plain = lib;
                    fl::AAcpen(lib.data(), x, y, radius, 255.0f, opacity, pw, 41);
                    ref::AAcpen(plain.data(), x, y, radius, 255.0f, opacity, pw, 41);
                    ASSERT_TRUE(lib == plain) << pw << " " << radius << " " << offset;
                }
}

// Discs so far off (centres and radii about 1.25 * 2^53) that the offsets of
// neighbouring pixels from the centre round, and the pixels work out the edge
// they share differently; the disc's edge passes through the plane or just
// beyond it. Every pixel as the plain loop paints it, and some painted.
TEST(FilterLibrary, FarOffDiscsMatchThePlainLoop) {
    std::mt19937 rng(53);
    const int32_t pw = 41, ph = 23;
    const float big = 1.25f * 9007199254740992.0f;
    for (float radius : {big, std::nextafter(big, 1e38f)}) {
        for (float side : {1.0f, -1.0f}) {
            for (bool acrossX : {true, false}) {
                const float x = acrossX ? side * big : 20.3f;
                const float y = acrossX ? 10.6f : side * big;
                const Plane start = randomPlane(pw - 1, ph - 1, rng);
                Plane lib = start, plain = start;
                fl::AAcpen(lib.data(), x, y, radius, 200.0f, 0.6f, pw, ph);
                ref::AAcpen(plain.data(), x, y, radius, 200.0f, 0.6f, pw, ph);
                EXPECT_TRUE(lib == plain) << x << " " << y << " " << radius;
                if (side > 0) {
                    EXPECT_FALSE(lib == start) << x << " " << y << " " << radius;
                }
            }
        }
    }
}

// So many steps on so wide a picture that each row works out each step's
// columns instead of sharing tables made once: the same bytes either way.
TEST(FilterLibrary, ZoomBlursWithManyStepsMatchThePlainLoop) {
    std::mt19937 rng(31);
    const int32_t w = 2100, h = 3, steps = 600;
    const PlaneSet s = randomPlaneSet(w, h, rng);
    PlaneSet lib = randomPlaneSet(w, h, rng);
    PlaneSet plain = lib;
    fl::FastZoom(s.r.data(), s.g.data(), s.b.data(), s.a.data(), lib.r.data(), lib.g.data(),
                 lib.b.data(), 200, w - 1, h - 1, 700, 1, steps, 0.6f);
    ref::FastZoom(s.r.data(), s.g.data(), s.b.data(), s.a.data(), plain.r.data(), plain.g.data(),
                  plain.b.data(), 200, w - 1, h - 1, 700, 1, steps, 0.6f);
    EXPECT_TRUE(lib == plain);
}

// A source too large to pack is read from its planes directly; that way gives
// the same bytes as well.
TEST(FilterLibrary, TransformsReadingThePlanesDirectlyMatchThePlainLoops) {
    std::mt19937 rng(5);
    const int32_t sw = 41, sh = 30, dw = 37, dh = 26;
    const PlaneSet s = randomPlaneSet(sw, sh, rng);
    const uint8_t* const source[4] = {s.r.data(), s.g.data(), s.b.data(), s.a.data()};
    for (bool extend : {false, true}) {
        for (float scale : {15.0f, 80.0f, 250.0f}) {
            PlaneSet lib = randomPlaneSet(dw, dh, rng);
            PlaneSet plain = lib;
            uint8_t* const target[4] = {lib.r.data(), lib.g.data(), lib.b.data(), lib.a.data()};
            detail::transformPlanes(source, target, sw, sh, dw, dh, 3.5f, -2.0f, scale, 33.0f,
                                    extend, false);
            ref::GoodTransform_32(s.r.data(), s.g.data(), s.b.data(), s.a.data(), plain.r.data(),
                                  plain.g.data(), plain.b.data(), plain.a.data(), sw, sh, dw, dh,
                                  3.5f, -2.0f, scale, 33.0f, extend ? 1 : 0);
            EXPECT_TRUE(lib == plain) << "scale " << scale << " extend " << extend;
        }
    }
}

}  // namespace
}  // namespace wex::filterlib::test
