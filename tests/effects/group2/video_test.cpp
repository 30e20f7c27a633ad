/*
 * Checks the video effects against plain-loop restatements and hand-worked frames: the colour-bar
 * slate, the repeating row offsets of video lines, and the two field blends built on
 * ConvolveAlpha. Expected planes start as a copy of the source, so pixels an effect does not write
 * must keep their source values.
 */
#include "effects/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "filterlib/filterlib.h"
#include "fixtures.h"

namespace wex {
namespace {

using test::flatPlanes;
using test::planesEqual;
using test::randomPlanes;
using test::TestFrame;

// --- The arithmetic as written, plain loops -------------------------------------

void slateAsWritten(PlaneSet& D, int32_t W, int32_t H) {
    const uint8_t palette[9][3] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192},
                                   {0, 192, 0},     {192, 0, 192}, {192, 0, 0},
                                   {0, 0, 192},     {0, 0, 0},     {0, 0, 0}};
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            // floor(8x/W) splits the width into eight bars. At x = W, the spare column, it reaches
            // 8, which the ninth, black, palette entry serves. For W = 37, x = 36 gives
            // floor(288/37) = 7.
            const int32_t bar = int32_t(std::floor(float(x * 8) / float(W)));
            for (int c = 0; c < 3; ++c)
                D.channel(c)(x, y) = palette[bar][c];
        }
}

void videoLinesAsWritten(PlaneSet& D, int32_t W, int32_t H) {
    int32_t phase = 0, offset = 0;
    // phase runs 0 to 4 and wraps, a five-row cycle; phase 4 sets no offset, so it repeats phase
    // 3's -12. The offsets down the rows are 12, 4, -16, -12, -12, clamped into 0..255.
    for (int32_t y = 0; y <= H - 1; ++y) {
        if (phase == 0) offset = 12;
        if (phase == 1) offset = 4;
        if (phase == 2) offset = -16;
        if (phase == 3) offset = -12;
        for (int32_t x = 0; x <= W - 1; ++x)
            for (int c = 0; c < 3; ++c)
                D.channel(c)(x, y) = uint8_t(std::clamp(D.channel(c)(x, y) + offset, 0, 255));
        phase = phase + 1;
        if (phase > 4) phase = 0;
    }
}

// --- Slate ------------------------------------------------------------------------

TEST(Slate, AsWritten) {
    for (auto [W, H] : {std::pair{37, 23}, {8, 3}, {1, 1}, {200, 2}}) {
        TestFrame t(randomPlanes(W, H, 70));
        EffectFrame f = t.frame();
        slate(f);
        PlaneSet want = t.S;
        slateAsWritten(want, W, H);
        EXPECT_TRUE(planesEqual(t.D, want)) << W;
    }
}

TEST(Slate, EightPixelsWideTakeOneBarEachAndTheSpareColumnIsBlack) {
    TestFrame t(randomPlanes(8, 2, 71));
    EffectFrame f = t.frame();
    slate(f);
    for (int32_t x = 0; x <= 8; ++x) {
        // With W = 8 each x up to 8 lands on bar x, the spare column included, so the ninth
        // palette entry is checked too.
        EXPECT_EQ(t.D.r(x, 1), SlatePalette[x].r) << x;
        EXPECT_EQ(t.D.g(x, 1), SlatePalette[x].g) << x;
        EXPECT_EQ(t.D.b(x, 1), SlatePalette[x].b) << x;
    }
    EXPECT_EQ(t.D.r(8, 0) + t.D.g(8, 0) + t.D.b(8, 0), 0);
}

// --- Video lines ----------------------------------------------------------------------

TEST(VideoLines, AsWritten) {
    TestFrame t(randomPlanes(37, 23, 72));
    EffectFrame f = t.frame();
    videoLines(f);
    PlaneSet want = t.S;
    videoLinesAsWritten(want, 37, 23);
    EXPECT_TRUE(planesEqual(t.D, want));
}

TEST(VideoLines, OnBlackAndOnWhite) {
    struct Case {
        uint8_t flat;
        uint8_t rows[5];
    };
    // On black only the positive offsets show: 12, 4, then 0. On white only the negative ones do:
    // 255 - 16 = 239 and 255 - 12 = 243.
    for (const Case& c : {Case{0, {12, 4, 0, 0, 0}}, Case{255, {255, 255, 239, 243, 243}}}) {
        TestFrame t(flatPlanes(6, 12, c.flat, c.flat, c.flat, 255));
        EffectFrame f = t.frame();
        videoLines(f);
        for (int32_t y = 0; y < 12; ++y)
            for (int ch = 0; ch < 3; ++ch) {
                // y % 5 follows the five-row cycle; row 11, for example, is phase 1.
                EXPECT_EQ(t.D.channel(ch)(0, y), c.rows[y % 5]) << y;
                EXPECT_EQ(t.D.channel(ch)(5, y), c.rows[y % 5]) << y;
                EXPECT_EQ(t.D.channel(ch)(6, y), c.flat) << y;  // the spare column stays
            }
    }
}

// --- Deinterlace and Reduce flicker -----------------------------------------------------

TEST(FieldBlends, UseTheirKernels) {
    struct Case {
        void (*effect)(EffectFrame&);
        float self, div;
    };
    for (const Case& c : {Case{deinterlace, 1, 2}, Case{reduceFlicker, 2, 3}}) {
        TestFrame t(randomPlanes(37, 23, 73));
        EffectFrame f = t.frame();
        c.effect(f);
        PlaneSet want = t.S;
        // The expected blend puts weight 1 on k[1] and c.self on the pixel itself, divides by
        // c.div and adds no bias.
        filterlib::ConvolveAlpha(want.r.data(), want.g.data(), want.b.data(), t.S.r.data(),
                                 t.S.g.data(), t.S.b.data(), t.S.a.data(), 255, 37, 23, 0, 1, 0, 0,
                                 c.self, 0, 0, 0, 0, c.div, 0);
        EXPECT_TRUE(planesEqual(t.D, want)) << c.div;
    }
}

TEST(FieldBlends, AlternatingRows) {
    PlaneSet stripes = flatPlanes(10, 8, 0, 0, 0, 255);
    for (int c = 0; c < 3; ++c)
        for (int32_t y = 1; y <= 8; y += 2)
            for (int32_t x = 0; x <= 10; ++x)
                stripes.channel(c)(x, y) = 255;
    TestFrame half(stripes);
    EffectFrame fh = half.frame();
    deinterlace(fh);
    TestFrame third(stripes);
    EffectFrame ft = third.frame();
    reduceFlicker(ft);
    for (int32_t y = 1; y < 8; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            const uint8_t d = half.D.g(x, y);
            EXPECT_TRUE(d == 127 || d == 128) << x << " " << y;
            // Odd rows are white beside black rows, so deinterlace gives 255/2 = 127.5, accepted
            // either way, and reduce flicker 2*255/3 = 170. Even rows get 255/3 = 85 from the
            // white neighbouring row.
            EXPECT_EQ(third.D.g(x, y), y % 2 ? 170 : 85) << x << " " << y;
        }
}

}  // namespace
}  // namespace wex
