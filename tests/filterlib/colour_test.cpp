// Colour entry points: hand-computed tables and the properties their callers
// rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "filterlib/filterlib.h"
#include "fixtures.h"

namespace wex::filterlib::test {
namespace {

// A colour read back from a one-pixel picture. The defaulted equality lets EXPECT_EQ compare whole
// results.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// gtest prints failing values through this operator. int{} promotes each byte so it prints as a
// number and not as a character.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}

// A one-pixel picture of the colour c.
PlaneSet pixel(Rgb c) {
    // Alpha is set fully opaque; the tint, threshold and posterize calls below do not take the
    // alpha plane.
    PlaneSet s(1, 1);
    s.r(0, 0) = c.r;
    s.g(0, 0) = c.g;
    s.b(0, 0) = c.b;
    s.a(0, 0) = 255;
    return s;
}

// Reads the one pixel of a 1 x 1 result.
Rgb at(const PlaneSet& p) {
    return {p.r(0, 0), p.g(0, 0), p.b(0, 0)};
}

// Each channel comes out as the source's luminance times the tint channel over 255. For grey 100
// with a tint of 128 that is 100 * 128 / 255 = 50.2, which gives 50.
TEST(Tint, MakesAMonochromePictureInTheTintColour) {
    struct Case {
        Rgb source;
        int32_t r, g, b;
        Rgb expected;
    };
    // In the limited case, 300 acts as 255 and -5 as 0, so the grey 200 gives 200, 0 and 200.
    const Case cases[] = {
        {{100, 100, 100}, 255, 255, 255, {100, 100, 100}},  // white keeps greys
        {{255, 255, 255}, 255, 0, 0, {255, 0, 0}},
        {{100, 100, 100}, 255, 128, 0, {100, 50, 0}},  // 100 * 128 / 255 = 50.2
        // lum of pure red is 76.245: times 255 / 255, 100 / 255 and 0.
        {{255, 0, 0}, 255, 100, 0, {76, 30, 0}},
        {{0, 0, 0}, 255, 255, 255, {0, 0, 0}},
        // Tint values beyond 0..255 are limited.
        {{200, 200, 200}, 300, -5, 255, {200, 0, 200}},
    };
    for (const Case& c : cases) {
        const PlaneSet s = pixel(c.source);
        PlaneSet d(1, 1);
        // The trailing 1, 1 are the width and height.
        FastTint(s.r.data(), s.g.data(), s.b.data(), d.r.data(), d.g.data(), d.b.data(), c.r, c.g,
                 c.b, 1, 1);
        EXPECT_EQ(at(d), c.expected) << c.source;
    }
}

// With perChannel 0, a pixel becomes white when its luminance is at least the level and black
// otherwise. With perChannel 1, each channel is cut against the level on its own: 100, 200, 50 at
// level 100 gives 255, 255, 0. Level 0 makes even black white, and level 256 makes even white
// black.
TEST(Threshold, CutsOnLuminanceOrPerChannel) {
    struct Case {
        Rgb source;
        int32_t level, perChannel;
        Rgb expected;
    };
    const Case cases[] = {
        // Pure red has a luminance of exactly 76.245.
        {{255, 0, 0}, 76, 0, {255, 255, 255}},      {{255, 0, 0}, 77, 0, {0, 0, 0}},
        {{128, 128, 128}, 128, 0, {255, 255, 255}}, {{127, 127, 127}, 128, 0, {0, 0, 0}},
        {{0, 0, 0}, 0, 0, {255, 255, 255}},         {{255, 255, 255}, 256, 0, {0, 0, 0}},
        {{100, 200, 50}, 100, 1, {255, 255, 0}},    {{99, 100, 101}, 100, 1, {0, 255, 255}},
    };
    for (const Case& c : cases) {
        const PlaneSet s = pixel(c.source);
        PlaneSet d(1, 1);
        FastThreshold(s.r.data(), s.g.data(), s.b.data(), d.r.data(), d.g.data(), d.b.data(), 1, 1,
                      c.level, c.perChannel);
        EXPECT_EQ(at(d), c.expected) << c.source << " level " << c.level;
    }
}

// Levels are spaced 255 / (levels - 1) apart, and each value goes to the nearest one. With 6
// levels the step is 51 and the midpoint is 25.5, so 25 gives 0 and 26 gives 51. With 256 or more
// levels every byte maps to itself.
TEST(Posterize, MapsEachValueToTheNearestOfEvenlySpacedLevels) {
    struct Case {
        int32_t levels;
        uint8_t in, out;
    };
    const Case cases[] = {
        {2, 0, 0},      {2, 127, 0},   {2, 128, 255}, {2, 255, 255},
        {3, 63, 0},     {3, 64, 128},  {3, 191, 128}, {3, 192, 255},  // levels 0, 127.5 -> 128, 255
        {6, 25, 0},     {6, 26, 51},   {6, 250, 255}, {256, 77, 77},
        {1, 100, 0},    {1, 200, 255},  // fewer than 2 levels count as 2
        {1000, 13, 13},
    };
    for (const Case& c : cases) {
        const PlaneSet s = pixel({c.in, c.in, c.in});
        PlaneSet d(1, 1);
        // Unlike the tint and threshold calls, this one takes the destination planes first, then
        // the size, then the source. The input is grey, so only green is checked.
        FastPosterize(d.r.data(), d.g.data(), d.b.data(), 1, 1, s.r.data(), s.g.data(), s.b.data(),
                      c.levels);
        EXPECT_EQ(d.g(0, 0), c.out) << c.levels << " levels, " << int{c.in};
    }
}

// Every one of the 2^24 colours comes back from HSV unchanged.
TEST(HsvAdjust, TheUnchangedSettingsLeaveEveryColourAsItIs) {
    // Index i packs red in its low byte, green in the next and blue in the third, so each of the
    // 2^24 colours appears exactly once.
    const size_t n = size_t{1} << 24;
    std::vector<uint8_t> r(n), g(n), b(n);
    for (size_t i = 0; i < n; ++i) {
        r[i] = static_cast<uint8_t>(i);
        g[i] = static_cast<uint8_t>(i >> 8);
        b[i] = static_cast<uint8_t>(i >> 16);
    }
    // A hue turn of 0 and factors of 1 for saturation, value and each channel gain. The last
    // argument is the last index, not a count; the WorksOnBytesZeroToNOnly test shows that range
    // is inclusive.
    FastHSVandRGB(0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, r.data(), g.data(), b.data(),
                  static_cast<int32_t>(n - 1));
    size_t changed = 0;
    // Changed pixels are counted rather than asserted one by one, so a fault yields one failure
    // instead of millions.
    for (size_t i = 0; i < n; ++i)
        changed += r[i] != static_cast<uint8_t>(i) || g[i] != static_cast<uint8_t>(i >> 8) ||
                   b[i] != static_cast<uint8_t>(i >> 16);
    EXPECT_EQ(changed, 0u);
}

// The hue turn is in degrees and wraps: -120 acts as 240 and 360 as 0. In the sat = 5 case, the
// saturation of 200, 100, 50 is (200 - 50) / 200 = 0.75; times 5 it is limited to 1, so the
// smallest channel falls to 0. With value 2 the colour becomes 400, 200, 100 before the channels
// are limited to 255.
TEST(HsvAdjust, TurnsHueAndScalesSaturationValueAndChannels) {
    struct Case {
        Rgb in;
        float hue, sat, val, gr, gg, gb;
        Rgb out;
    };
    const Case cases[] = {
        {{255, 0, 0}, 120, 1, 1, 1, 1, 1, {0, 255, 0}},
        {{255, 0, 0}, 240, 1, 1, 1, 1, 1, {0, 0, 255}},
        {{255, 0, 0}, -120, 1, 1, 1, 1, 1, {0, 0, 255}},
        {{255, 0, 0}, 360, 1, 1, 1, 1, 1, {255, 0, 0}},
        {{255, 0, 0}, 60, 1, 1, 1, 1, 1, {255, 255, 0}},
        {{200, 100, 50}, 0, 0, 1, 1, 1, 1, {200, 200, 200}},  // no saturation: grey of v
        {{200, 100, 50}, 0, 1, 0.5f, 1, 1, 1, {100, 50, 25}},
        {{200, 100, 50}, 0, 1, 2, 1, 1, 1, {255, 200, 100}},  // value not limited, channels are
        {{200, 100, 50}, 0, 5, 1, 1, 1, 1, {200, 67, 0}},     // saturation limited to 1
        {{100, 100, 100}, 45, 1, 1, 0.5f, 1, 2, {50, 100, 200}},
        {{90, 90, 90}, 77, 3, 1, 1, 1, 1, {90, 90, 90}},  // greys have no hue to turn
    };
    for (const Case& c : cases) {
        PlaneSet p = pixel(c.in);
        // A last index of 0 converts exactly the single pixel.
        FastHSVandRGB(c.hue, c.sat, c.val, c.gr, c.gg, c.gb, p.r.data(), p.g.data(), p.b.data(), 0);
        EXPECT_EQ(at(p), c.out) << c.in << " hue " << c.hue;
    }
}

// A last index of 5 converts bytes 0 to 5 from red to green and leaves bytes 6 to 9 red.
TEST(HsvAdjust, WorksOnBytesZeroToNOnly) {
    std::vector<uint8_t> r(10, 255), g(10, 0), b(10, 0);
    FastHSVandRGB(120.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, r.data(), g.data(), b.data(), 5);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(r[i], i <= 5 ? 0 : 255) << i;
        EXPECT_EQ(g[i], i <= 5 ? 255 : 0) << i;
    }
    // With -1, byte 0 must still hold the 0 the first call wrote.
    FastHSVandRGB(120.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, r.data(), g.data(), b.data(), -1);
    EXPECT_EQ(r[0], 0);
}

// Sums are limited to 0..255, and products round halves to even: 5 * 0.5 = 2.5 gives 2, and 7 *
// 0.5 = 3.5 gives 4. Adding 2147483647 to 7 must give 255 rather than wrapping around in 32 bits.
TEST(ChannelArithmetic, AddsAndMultipliesInPlaceWithinAByte) {
    struct Case {
        uint8_t in;
        int32_t add;
        float factor;
        uint8_t added, multiplied;
    };
    const Case cases[] = {
        {100, 0, 1.0f, 100, 100},      {100, 200, 2.0f, 255, 200}, {100, -150, 0.0f, 0, 0},
        {255, 1, 2.0f, 255, 255},      {5, -5, 0.5f, 0, 2},  // 2.5 rounds to 2
        {7, 2147483647, 0.5f, 255, 4},                       // 3.5 rounds to 4; no overflow
        {7, -2147483647, -1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        // Two planes, so the add and the multiply each start from c.in.
        Plane p(1, 1), q(1, 1);
        p(0, 0) = q(0, 0) = c.in;
        FastChannelAdd(p.data(), 1, 1, c.add);
        FastChannelMultiply(q.data(), 1, 1, c.factor);
        EXPECT_EQ(p(0, 0), c.added) << int{c.in} << " + " << c.add;
        EXPECT_EQ(q(0, 0), c.multiplied) << int{c.in} << " * " << c.factor;
    }
}

// i * 7 + 3 mod 256 is a permutation, since 7 is odd, so any byte looked up in the wrong place
// changes. Alpha must pass through untouched.
TEST(SetValue, ReplacesEveryColourByteByItsTableEntry) {
    std::mt19937 rng(2);
    PlaneSet p = randomPlaneSet(9, 4, rng);
    const PlaneSet before = p;
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>((i * 7 + 3) % 256);
    SetValue(p.r.data(), p.g.data(), p.b.data(), table, 9, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            EXPECT_EQ(p.r(x, y), table[before.r(x, y)]);
            EXPECT_EQ(p.b(x, y), table[before.b(x, y)]);
            EXPECT_EQ(p.a(x, y), before.a(x, y));
        }
}

// Inputs are 0..1. The hue comes out in degrees 0..360, and saturation and value in 0..1. Greys
// and black get hue 0 and saturation 0. For 0.4, 0.2, 0.2 the saturation is (0.4 - 0.2) / 0.4 =
// 0.5.
TEST(RgbToHsv, PrimariesGreysBlackAndWhite) {
    struct Case {
        float r, g, b, h, s, v;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},
        {0, 1, 0, 120, 1, 1},
        {0, 0, 1, 240, 1, 1},
        {1, 1, 0, 60, 1, 1},
        {0, 1, 1, 180, 1, 1},
        {1, 0, 1, 300, 1, 1},
        {1, 0, 0.5f, 330, 1, 1},
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
        {0, 0, 0, 0, 0, 0},
        {1, 1, 1, 0, 0, 1},
        {0.4f, 0.2f, 0.2f, 0, 0.5f, 0.4f},
    };
    for (const Case& c : cases) {
        // Starting at -1 makes any output the function leaves unwritten show.
        float h = -1, s = -1, v = -1;
        RGB_To_HSV(c.r, c.g, c.b, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-4) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(s, c.s, 1e-6) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(v, c.v, 1e-6) << c.r << " " << c.g << " " << c.b;
    }
}

// The exact hue here is 360 minus about 6e-8, which as a float rounds to 360. The result must
// still land in [0, 360).
TEST(RgbToHsv, HueStaysBelow360) {
    float h, s, v;
    RGB_To_HSV(1.0f, 0.0f, 1e-9f, h, s, v);
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 360.0f);
}

// Every byte colour, one row per red and green with blue running along it.
TEST(RgbToHsvRow, GivesThePerPixelHueAndValueOfEveryByteColour) {
    // Blue runs from 0 to 255 along the row, while red and green are refilled for each row.
    std::vector<uint8_t> r(256), g(256), b(256);
    std::vector<float> h(256), v(256);
    for (int i = 0; i < 256; ++i)
        b[i] = static_cast<uint8_t>(i);
    int mismatches = 0;
    for (int red = 0; red < 256; ++red)
        for (int green = 0; green < 256; ++green) {
            std::fill(r.begin(), r.end(), static_cast<uint8_t>(red));
            std::fill(g.begin(), g.end(), static_cast<uint8_t>(green));
            // The row function returns hue and value only, with no saturation.
            RGB_To_HSV_Row(r.data(), g.data(), b.data(), 256, h.data(), v.data());
            for (int i = 0; i < 256; ++i) {
                float eh, es, ev;
                // The per-pixel call gets each byte divided by 255 in double and then narrowed to
                // float. The row function must match that bit for bit.
                RGB_To_HSV(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                           static_cast<float>(i / 255.0), eh, es, ev);
                // The bit patterns are compared rather than the floats, so even a last-bit or
                // signed-zero difference counts.
                const bool same = std::bit_cast<uint32_t>(h[i]) == std::bit_cast<uint32_t>(eh) &&
                                  std::bit_cast<uint32_t>(v[i]) == std::bit_cast<uint32_t>(ev);
                // Every mismatch is counted, but only the first five are reported.
                if (!same && ++mismatches <= 5)
                    ADD_FAILURE() << "colour (" << red << ", " << green << ", " << i << "): row "
                                  << h[i] << " " << v[i] << ", per pixel " << eh << " " << ev;
            }
        }
    EXPECT_EQ(mismatches, 0);
}

// Rows of any length, around the widths of the vector loop.
TEST(RgbToHsvRow, RowsOfAnyLengthMatchThePerPixelConversion) {
    std::mt19937 random(9);
    // Lengths just around 8, 16 and 32, plus one long row.
    for (int32_t n : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 600}) {
        std::vector<uint8_t> r(n), g(n), b(n);
        for (int32_t i = 0; i < n; ++i) {
            r[i] = static_cast<uint8_t>(random());
            g[i] = static_cast<uint8_t>(random());
            b[i] = static_cast<uint8_t>(random());
        }
        std::vector<float> h(n), v(n);
        RGB_To_HSV_Row(r.data(), g.data(), b.data(), n, h.data(), v.data());
        int mismatches = 0;
        for (int32_t i = 0; i < n; ++i) {
            float eh, es, ev;
            RGB_To_HSV(static_cast<float>(r[i] / 255.0), static_cast<float>(g[i] / 255.0),
                       static_cast<float>(b[i] / 255.0), eh, es, ev);
            mismatches += std::bit_cast<uint32_t>(h[i]) != std::bit_cast<uint32_t>(eh) ||
                          std::bit_cast<uint32_t>(v[i]) != std::bit_cast<uint32_t>(ev);
        }
        EXPECT_EQ(mismatches, 0) << n << " colours";
    }
}

// Exactly n outputs are written: with n = 2, index 2 keeps its -1, and n = 0 writes nothing.
TEST(RgbToHsvRow, WritesOnlyTheCountGiven) {
    const uint8_t r[3] = {255, 0, 0}, g[3] = {0, 255, 0}, b[3] = {0, 0, 255};
    float h[3] = {-1, -1, -1}, v[3] = {-1, -1, -1};
    RGB_To_HSV_Row(r, g, b, 2, h, v);
    EXPECT_FLOAT_EQ(h[0], 0.0f);
    EXPECT_FLOAT_EQ(h[1], 120.0f);
    EXPECT_EQ(h[2], -1.0f);
    EXPECT_EQ(v[2], -1.0f);
    RGB_To_HSV_Row(r, g, b, 0, h + 2, v + 2);
    EXPECT_EQ(h[2], -1.0f);
}

// 1331 colours on a grid of 0.1; the round trip must come back within 1e-5.
TEST(Yuv, ThePairIsAnExactInverseOnAGridOfColours) {
    for (int r = 0; r <= 10; ++r)
        for (int g = 0; g <= 10; ++g)
            for (int b = 0; b <= 10; ++b) {
                float y, u, v, r2, g2, b2;
                f_rgb2yuv(r / 10.0f, g / 10.0f, b / 10.0f, y, u, v);
                f_yuv2rgb(y, u, v, r2, g2, b2);
                ASSERT_NEAR(r2, r / 10.0f, 1e-5);
                ASSERT_NEAR(g2, g / 10.0f, 1e-5);
                ASSERT_NEAR(b2, b / 10.0f, 1e-5);
            }
}

// A grey's luma equals its level, and its u and v are 0.
TEST(Yuv, WhiteHasALumaOfOneAndGreysNoColour) {
    float y, u, v;
    f_rgb2yuv(1, 1, 1, y, u, v);
    EXPECT_NEAR(y, 1.0f, 1e-6);
    EXPECT_NEAR(u, 0.0f, 1e-6);
    EXPECT_NEAR(v, 0.0f, 1e-6);
    f_rgb2yuv(0.3f, 0.3f, 0.3f, y, u, v);
    EXPECT_NEAR(y, 0.3f, 1e-6);
}

// Callers also feed bytes (0..255): the pair is linear, so it scales.
TEST(Yuv, ThePairIsLinearSoItWorksOnByteValues) {
    // Converting bytes must equal 255 times converting the same colour scaled to 0..1. The
    // round-trip tolerance is scaled by 255 to match.
    for (const auto& [r, g, b] : {std::tuple{255.0f, 0.0f, 0.0f}, std::tuple{12.0f, 200.0f, 77.0f},
                                  std::tuple{255.0f, 255.0f, 255.0f}}) {
        float y, u, v, ys, us, vs, r2, g2, b2;
        f_rgb2yuv(r, g, b, y, u, v);
        f_rgb2yuv(r / 255.0f, g / 255.0f, b / 255.0f, ys, us, vs);
        EXPECT_NEAR(y, 255.0f * ys, 1e-3);
        EXPECT_NEAR(u, 255.0f * us, 1e-3);
        EXPECT_NEAR(v, 255.0f * vs, 1e-3);
        f_yuv2rgb(y, u, v, r2, g2, b2);
        EXPECT_NEAR(r2, r, 255e-5);
        EXPECT_NEAR(g2, g, 255e-5);
        EXPECT_NEAR(b2, b, 255e-5);
    }
}

}  // namespace
}  // namespace wex::filterlib::test
