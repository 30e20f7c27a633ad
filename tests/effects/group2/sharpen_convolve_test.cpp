/*
 * Checks the sharpen, convolution, rank, Sobel and photo-enhance effects against plain-loop
 * restatements of their arithmetic, then checks edge cases by their known results. Each comparison
 * builds a TestFrame from seeded random or hand-made planes and runs the effect into t.D. It then
 * runs the matching AsWritten helper on a copy of the source and demands byte equality through
 * planesEqual. Because the expected planes start as the source, any pixel a helper skips must come
 * out as the source. That covers the border the rank filters leave and the spare column and row
 * beyond W and H.
 */
#include "effects/sharpen_convolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "effects/process_frame.h"
#include "filterlib/filterlib.h"
#include "fixtures.h"
#include "pixels/rounding.h"

namespace wex {
namespace {

using test::flatPlanes;
using test::planesEqual;
using test::randomPlanes;
using test::TestFrame;

// --- The arithmetic as written, plain loops -------------------------------------

void convolveAlphaWith(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, std::array<float, 9> k,
                       float div, int32_t bias) {
    // Passes the nine weights in order, the divisor and the bias to the library's alpha-aware 3x3
    // convolution over the whole frame. Width and height are narrowed to int16_t, so frames must
    // stay within that range.
    filterlib::ConvolveAlpha(D.r.data(), D.g.data(), D.b.data(), S.r.data(), S.g.data(), S.b.data(),
                             S.a.data(), 255, int16_t(W), int16_t(H), k[0], k[1], k[2], k[3], k[4],
                             k[5], k[6], k[7], k[8], div, bias);
}

// Unsharp mask as plain loops: a 3x3 box blur through ConvolveAlpha goes into D. Each channel then
// becomes s*c/(2c-1) - blur*(1-c)/(2c-1), clamped and rounded to nearest. With c = 0.6 the weights
// are 3 and 2, so s = 100 beside a blur of 90 gives 300 - 180 = 120.
void unsharpMaskAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H) {
    convolveAlphaWith(S, D, W, H, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0);
    const float c = 0.6f;
    for (int32_t y = 0; y <= H - 1; ++y)
        for (int32_t x = 0; x <= W - 1; ++x) {
            // Red is worked in double and green and blue in float, so a match also pins down the
            // precision of each channel. 0.6f widened to double is not exactly 0.6, so the weights
            // only come near 3 and 2.
            const double dc = c;
            double red = S.r(x, y) * dc / (2 * dc - 1) - D.r(x, y) * (1 - dc) / (2 * dc - 1);
            // Clamping before the cast keeps results such as 3*255 - 2*0 = 765 from wrapping in
            // uint8_t.
            red = std::clamp(red, 0.0, 255.0);
            D.r(x, y) = uint8_t(std::nearbyint(red));
            float green = S.g(x, y) * c / (2 * c - 1) - D.g(x, y) * (1 - c) / (2 * c - 1);
            green = std::clamp(green, 0.0f, 255.0f);
            D.g(x, y) = uint8_t(std::nearbyint(green));
            float blue = S.b(x, y) * c / (2 * c - 1) - D.b(x, y) * (1 - c) / (2 * c - 1);
            blue = std::clamp(blue, 0.0f, 255.0f);
            D.b(x, y) = uint8_t(std::nearbyint(blue));
        }
}

// Float 3x3 convolution: interior pixels, 1..W-2 by 1..H-2, take the weighted sum of their
// neighbours divided by divisor. k[0] weighs the upper left and k[8] the lower right. The spare
// column W and row H are never written.
void convolve3x3FloatAsWritten(const FloatPlane& src, FloatPlane& dst, int32_t W, int32_t H,
                               const float k[9], float divisor) {
    for (int32_t y = 1; y <= H - 2; ++y)
        for (int32_t x = 1; x <= W - 2; ++x)
            dst(x, y) =
                (k[0] * src(x - 1, y - 1) + k[1] * src(x, y - 1) + k[2] * src(x + 1, y - 1) +
                 k[3] * src(x - 1, y) + k[4] * src(x, y) + k[5] * src(x + 1, y) +
                 k[6] * src(x - 1, y + 1) + k[7] * src(x, y + 1) + k[8] * src(x + 1, y + 1)) /
                divisor;
    // The border copies run after the interior; the interior reads only src, so src and dst must
    // be different planes. With W or H below 3 the interior loop is empty and the whole frame is a
    // plain copy.
    for (int32_t y = 0; y <= H - 1; ++y) {
        dst(0, y) = src(0, y);
        dst(W - 1, y) = src(W - 1, y);
    }
    for (int32_t x = 0; x <= W - 1; ++x) {
        dst(x, 0) = src(x, 0);
        dst(x, H - 1) = src(x, H - 1);
    }
}

// Digital photo enhance: converts each pixel to float Y, U, V and sharpens Y with the 3 and -2
// unsharp weights against its box blur. It box-blurs U and V, then blends with detail = v1/255
// between sharpened and original Y and smooth = v2/255 between blurred and original chroma.
// Finally it converts back, clamps and rounds each channel.
void digitalPhotoEnhanceAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, float v1,
                                  float v2) {
    const float detail = v1 / 255, smooth = v2 / 255;
    FloatPlane Y(W, H), U(W, H), V(W, H), Ycopy(W, H), Ys(W, H), Us(W, H), Vs(W, H);
    for (int32_t y = 0; y <= H - 1; ++y)
        for (int32_t x = 0; x <= W - 1; ++x) {
            filterlib::f_rgb2yuv(float(S.r(x, y)), float(S.g(x, y)), float(S.b(x, y)), Y(x, y),
                                 U(x, y), V(x, y));
            // Ycopy keeps the unsharpened luma, because the sharpening loop below overwrites Y in
            // place.
            Ycopy(x, y) = Y(x, y);
        }
    const float box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    convolve3x3FloatAsWritten(Y, Ys, W, H, box, 9);
    const float c = 0.6f;
    for (int32_t y = 0; y <= H - 1; ++y)
        for (int32_t x = 0; x <= W - 1; ++x) {
            Y(x, y) = Y(x, y) * c / (2 * c - 1) - Ys(x, y) * (1 - c) / (2 * c - 1);
            // Y is clamped in float before the blend; the RGB values are clamped again after
            // conversion.
            if (Y(x, y) < 0) Y(x, y) = 0;
            if (Y(x, y) > 255) Y(x, y) = 255;
        }
    convolve3x3FloatAsWritten(U, Us, W, H, box, 9);
    convolve3x3FloatAsWritten(V, Vs, W, H, box, 9);
    for (int32_t y = 0; y <= H - 1; ++y)
        for (int32_t x = 0; x <= W - 1; ++x) {
            // At detail 0 and smooth 0 these give back the original Y, U and V, so only the
            // colour-space round trip can move a byte.
            const float y2 = Y(x, y) * detail + (1 - detail) * Ycopy(x, y);
            const float u2 = Us(x, y) * smooth + (1 - smooth) * U(x, y);
            const float v2s = Vs(x, y) * smooth + (1 - smooth) * V(x, y);
            float rgb[3];
            filterlib::f_yuv2rgb(y2, u2, v2s, rgb[0], rgb[1], rgb[2]);
            for (int c2 = 0; c2 < 3; ++c2)
                D.channel(c2)(x, y) = uint8_t(std::nearbyint(std::clamp(rgb[c2], 0.0f, 255.0f)));
        }
}

// Sobel per colour channel: copies the channel, spare column and row included, into a float plane
// and runs SobelF on it. The result is written back rounded and capped at 255.
void sobelAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H) {
    for (int c = 0; c < 3; ++c) {
        FloatPlane in(W, H), out(W, H);
        for (int32_t y = 0; y <= H; ++y)
            for (int32_t x = 0; x <= W; ++x)
                in(x, y) = S.channel(c)(x, y);
        filterlib::SobelF(in.data(), out.data(), W, H);
        for (int32_t y = 0; y <= H; ++y)
            for (int32_t x = 0; x <= W; ++x)
                D.channel(c)(x, y) = uint8_t(std::min(std::nearbyint(out(x, y)), 255.0f));
    }
}

// bigger: "Maximize" when true, "Minimize" when false.
void rankAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, bool bigger) {
    // x runs from 1 to W-1 and y from 1 to H-1, so the last column and row take the spare column W
    // and row H as neighbours. Column 0 and row 0 are never written and keep what D held.
    for (int32_t y = 1; y <= H - 1; ++y)
        for (int32_t x = 1; x <= W - 1; ++x)
            for (int c = 0; c < 3; ++c) {
                const Plane& s = S.channel(c);
                // The plus-shaped neighbourhood: the pixel and its four direct neighbours, no
                // diagonals.
                const uint8_t v[5] = {s(x, y), s(x - 1, y), s(x, y - 1), s(x + 1, y), s(x, y + 1)};
                D.channel(c)(x, y) =
                    bigger ? *std::max_element(v, v + 5) : *std::min_element(v, v + 5);
            }
}

void twoRanksAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, bool maxFirst) {
    rankAsWritten(S, D, W, H, maxFirst);
    // The second pass reads a copy of the first pass's result; running it in place on D would let
    // pixels already updated feed their neighbours.
    PlaneSet copies = D;
    rankAsWritten(copies, D, W, H, !maxFirst);
}

// --- Comparisons on a random 37 x 23 frame ----------------------------------

TEST(SharpenConvolve, KernelEffectsUseTheirKernels) {
    // Each named kernel is paired with the nine weights and the bias it must hold; the divisor is
    // 1 in every case.
    struct Case {
        const Kernel3x3& kernel;
        std::array<float, 9> k;
        int32_t bias;
    };
    const Case cases[] = {
        {SharpenKernel, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 0},
        {GreyEmbossKernel, {-1, -1, 0, -1, 0, 1, 0, 1, 1}, 128},
        {ColorEmbossKernel, {-1, -1, 0, -1, 1, 1, 0, 1, 1}, 0},
        {EdgeDetectKernel, {1, 1, 1, 1, -8, 1, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        // A fresh frame from the same seed for each case, so one kernel's output cannot carry into
        // the next.
        TestFrame t(randomPlanes(37, 23, 1));
        EffectFrame f = t.frame();
        convolveEffect(f, c.kernel);
        PlaneSet want = t.S;
        convolveAlphaWith(t.S, want, 37, 23, c.k, 1, c.bias);
        EXPECT_TRUE(planesEqual(t.D, want)) << c.bias << " " << c.k[4];
    }
}

TEST(SharpenConvolve, UnsharpMaskAsWritten) {
    for (uint32_t seed : {2u, 3u, 4u}) {
        TestFrame t(randomPlanes(37, 23, seed));
        EffectFrame f = t.frame();
        unsharpMask(f);
        PlaneSet want = t.S;
        unsharpMaskAsWritten(t.S, want, 37, 23);
        EXPECT_TRUE(planesEqual(t.D, want)) << seed;
    }
}

TEST(SharpenConvolve, UnsharpMaskOnSmoothShadesAsWritten) {
    // Gentle gradients keep 3 s - 2 blur inside 0..255, where the float
    // weights' last bits would show if they mattered.
    PlaneSet p(37, 23);
    // The ramp rises 3 per column, 5 per row and 40 per channel. Near the far corner alpha passes
    // 255 and wraps in the cast: 3*37 + 5*23 + 120 = 346 becomes 90.
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 0; y <= 23; ++y)
            for (int32_t x = 0; x <= 37; ++x)
                p.channel(c)(x, y) = uint8_t(3 * x + 5 * y + 40 * c);
    TestFrame t(p);
    EffectFrame f = t.frame();
    unsharpMask(f);
    PlaneSet want = t.S;
    unsharpMaskAsWritten(t.S, want, 37, 23);
    EXPECT_TRUE(planesEqual(t.D, want));
}

TEST(SharpenConvolve, Convolve3x3FloatAsWritten) {
    std::mt19937 rng(5);
    // Values from -300 to 300 go past the byte range, so the float convolution is checked with no
    // clamping in play.
    std::uniform_real_distribution<float> value(-300.0f, 300.0f);
    FloatPlane src(37, 23), got(37, 23), want(37, 23);
    for (size_t i = 0; i < src.size(); ++i)
        src.data()[i] = value(rng);
    const std::array<float, 9> k{0.5f, -1, 2, 3.25f, -4, 1, 0, 7, -0.125f};
    Convolve3x3Float(src, got, k, 3.5f);
    convolve3x3FloatAsWritten(src, want, 37, 23, k.data(), 3.5f);
    // Exact float equality leaves no room for summing the nine products in another order or for
    // multiplying by a reciprocal instead of dividing.
    EXPECT_TRUE(got == want);
    for (int32_t y = 0; y <= 23; ++y)
        EXPECT_EQ(got(37, y), 0.0f);  // the spare column
    for (int32_t x = 0; x <= 37; ++x)
        EXPECT_EQ(got(x, 23), 0.0f);  // and row stay untouched
}

// One effect state for every case, so each call reuses the working planes of
// the one before, of another size.
TEST(SharpenConvolve, DigitalPhotoEnhanceAsWritten) {
    struct Case {
        int32_t w, h;
        float detail, smooth;
    };
    EffectState state;
    // The 1 x 2 frame has no interior, so every convolution there is a pure border copy; detail 0
    // in the last case keeps the unsharpened luma.
    for (const Case& c : {Case{37, 23, 255, 255}, Case{20, 41, 100, 37}, Case{1, 2, 255, 255},
                          Case{37, 23, 0, 255}}) {
        TestFrame t(randomPlanes(c.w, c.h, 6));
        EffectFrame f = t.frame();
        // The effect is reached through the catalogue by name; the two slots are detail then
        // smooth, the helper's v1 and v2.
        effectTable().at("Digital photo enhance")(f, Slots{c.detail, c.smooth}, state);
        PlaneSet want = t.S;
        digitalPhotoEnhanceAsWritten(t.S, want, c.w, c.h, c.detail, c.smooth);
        EXPECT_TRUE(planesEqual(t.D, want)) << c.w << "x" << c.h << " " << c.detail;
    }
}

// Each call reuses the working planes of the one before, of another size.
TEST(SharpenConvolve, SobelEdgeDetectAsWritten) {
    EffectScratch scratch;
    // {1, 1} gives SobelF a single pixel plus its spare column and row; the last {37, 23} repeats
    // the first size after the scratch has served other shapes.
    for (auto [w, h] : {std::pair{37, 23}, {12, 40}, {1, 1}, {37, 23}}) {
        TestFrame t(randomPlanes(w, h, 7));
        EffectFrame f = t.frame();
        sobelEdgeDetect(f, scratch);
        PlaneSet want = t.S;
        sobelAsWritten(t.S, want, w, h);
        EXPECT_TRUE(planesEqual(t.D, want)) << w << "x" << h;
    }
}

TEST(SharpenConvolve, RankFiltersAsWritten) {
    struct Case {
        // Each rank effect is paired with a captureless lambda around the helper, which converts
        // to the plain function pointer the table holds.
        void (*effect)(EffectFrame&);
        void (*written)(const PlaneSet&, PlaneSet&, int32_t, int32_t);
        const char* name;
    };
    const Case cases[] = {
        {maximize,
         [](const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H) {
             rankAsWritten(S, D, W, H, true);
         },
         "Maximize"},
        {minimize,
         [](const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H) {
             rankAsWritten(S, D, W, H, false);
         },
         "Minimize"},
        {maxMin,
         [](const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H) {
             twoRanksAsWritten(S, D, W, H, true);
         },
         "MaxMin"},
        {minMax,
         [](const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H) {
             twoRanksAsWritten(S, D, W, H, false);
         },
         "MinMax"},
    };
    for (const Case& c : cases) {
        TestFrame t(randomPlanes(37, 23, 8));
        EffectFrame f = t.frame();
        c.effect(f);
        PlaneSet want = t.S;
        c.written(t.S, want, 37, 23);
        EXPECT_TRUE(planesEqual(t.D, want)) << c.name;
    }
}

// --- Edge cases ---------------------------------------------------------------

TEST(SharpenConvolve, FlatFrameStaysFlatOrGoesToTheKernelsBias) {
    // Unchanged marks effects whose output must equal the flat source; any other value is the byte
    // every colour channel must become.
    constexpr int Unchanged = -1;
    struct Case {
        void (*effect)(EffectFrame&);
        int want;
        const char* name;
    };
    // Sharpen's weights sum to 1, so flat stays flat; edge detect's sum to 0, giving 0; grey
    // emboss sums to 0 plus its bias of 128. Rank filters and median over equal values return that
    // value.
    const Case cases[] = {
        {[](EffectFrame& f) { convolveEffect(f, SharpenKernel); }, Unchanged, "Sharpen"},
        {unsharpMask, Unchanged, "Unsharp mask"},
        {maximize, Unchanged, "Maximize"},
        {minimize, Unchanged, "Minimize"},
        {maxMin, Unchanged, "MaxMin"},
        {minMax, Unchanged, "MinMax"},
        {median, Unchanged, "Median"},
        {[](EffectFrame& f) { convolveEffect(f, EdgeDetectKernel); }, 0, "Edge detect"},
        {[](EffectFrame& f) { convolveEffect(f, GreyEmbossKernel); }, 128, "Grey emboss"},
    };
    for (const Case& c : cases) {
        // A different value in each channel catches an effect that mixes channels.
        TestFrame t(flatPlanes(20, 15, 90, 140, 210, 77));
        EffectFrame f = t.frame();
        c.effect(f);
        PlaneSet want = t.S;
        // Only the 20 x 15 pixels are overwritten, so the spare column and row of want keep the
        // source and the effect must leave them alone.
        if (c.want != Unchanged)
            for (int ch = 0; ch < 3; ++ch)
                for (int32_t y = 0; y < 15; ++y)
                    for (int32_t x = 0; x < 20; ++x)
                        want.channel(ch)(x, y) = uint8_t(c.want);
        EXPECT_TRUE(planesEqual(t.D, want)) << c.name;
    }
}

TEST(SharpenConvolve, MixedEffectsAtZeroLeaveTheSource) {
    for (const char* name :
         {"Sharpen", "Unsharp mask", "Grey emboss", "Color emboss", "Edge detect"}) {
        TestFrame t(randomPlanes(37, 23, 9));
        EffectFrame f = t.frame();
        EffectState state;
        // A slot of 0 must give back the source exactly; the same state then serves the
        // full-strength call.
        effectTable().at(name)(f, Slots{0}, state);
        EXPECT_TRUE(planesEqual(t.D, t.S)) << name;
        // At full strength they do change the picture.
        TestFrame full(randomPlanes(37, 23, 9));
        EffectFrame ff = full.frame();
        effectTable().at(name)(ff, Slots{255}, state);
        // Red alone is compared at full strength; a change there is enough to show the effect
        // acts.
        EXPECT_FALSE(planesEqual(full.D.r, full.S.r)) << name;
    }
}

TEST(SharpenConvolve, DigitalPhotoEnhanceAtZeroKeepsTheSourceWithinOne) {
    TestFrame t(randomPlanes(37, 23, 10));
    EffectFrame f = t.frame();
    EffectScratch scratch;
    // Zero detail and zero smooth keep the original Y, U and V, so only the RGB to YUV and back
    // conversion can move a byte. It may move by at most one, and alpha must come through exactly.
    digitalPhotoEnhance(f, 0, 0, scratch);
    for (int c = 0; c < 3; ++c)
        for (int32_t y = 0; y < 23; ++y)
            for (int32_t x = 0; x < 37; ++x)
                ASSERT_LE(std::abs(t.D.channel(c)(x, y) - t.S.channel(c)(x, y)), 1)
                    << c << " " << x << " " << y;
    EXPECT_TRUE(planesEqual(t.D.a, t.S.a));
}

TEST(SharpenConvolve, SingleWhitePixel) {
    // A 7 x 7 opaque black frame with one white pixel at the centre, (3, 3).
    PlaneSet dot = flatPlanes(7, 7, 0, 0, 0, 255);
    for (int c = 0; c < 3; ++c)
        dot.channel(c)(3, 3) = 255;
    // The centre and its four direct neighbours, the reach of one plus-shaped rank pass.
    auto cross = [](int32_t x, int32_t y) {
        return (x == 3 && std::abs(y - 3) <= 1) || (y == 3 && std::abs(x - 3) <= 1);
    };
    struct Case {
        void (*effect)(EffectFrame&);
        bool (*white)(int32_t, int32_t);
        const char* name;
    };
    // Maximize grows the dot into the cross, and MaxMin then shrinks it back, since only the
    // centre has all four neighbours white. MinMax erases the dot before growing, and the median
    // of one white among five is black.
    const Case cases[] = {
        {maximize, +cross, "Maximize"},
        {maxMin, [](int32_t x, int32_t y) { return x == 3 && y == 3; }, "MaxMin"},
        {minMax, [](int32_t, int32_t) { return false; }, "MinMax"},
        {median, [](int32_t, int32_t) { return false; }, "Median"},
    };
    for (const Case& c : cases) {
        TestFrame t(dot);
        EffectFrame f = t.frame();
        c.effect(f);
        // The checks run to 7, so the spare column and row must come out black as well.
        for (int ch = 0; ch < 3; ++ch)
            for (int32_t y = 0; y <= 7; ++y)
                for (int32_t x = 0; x <= 7; ++x)
                    ASSERT_EQ(t.D.channel(ch)(x, y), c.white(x, y) ? 255 : 0)
                        << c.name << " " << x << " " << y;
    }
}

TEST(SharpenConvolve, MinimizeReachesIntoTheSpareColumnAndRow) {
    // The cross of the last column and row takes in the spare column and row,
    // as the frame's bounds give them; the first column and row keep the copy.
    PlaneSet p = flatPlanes(6, 5, 200, 200, 200, 255);
    // Only red of the spare column, x = 6, is darkened to 10.
    for (int32_t y = 0; y <= 5; ++y)
        p.r(6, y) = 10;
    TestFrame t(p);
    EffectFrame f = t.frame();
    minimize(f);
    // Rows 1 to 4 of the last column take the minimum with their spare neighbour, 10.
    for (int32_t y = 1; y <= 4; ++y)
        EXPECT_EQ(t.D.r(5, y), 10) << y;
    // (4, 2) has no spare neighbour and stays 200; row 0 is never processed, so (5, 0) keeps the
    // copied 200.
    EXPECT_EQ(t.D.r(4, 2), 200);
    EXPECT_EQ(t.D.r(5, 0), 200);
}

}  // namespace
}  // namespace wex
