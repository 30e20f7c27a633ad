/*
 * Checks DrawThumb, which paints a preview of a brush's working planes blended over a checkerboard
 * of two grey tones. The check compares it with plainThumb, a painter that follows the same loops,
 * using random brushes over a range of brush and preview sizes. Separate tests probe the
 * checkerboard tones of a clear brush, trace the blending arithmetic with worked numbers, and
 * confirm that mismatched planes and empty previews are refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>

#include "apps/Featherly_pb/draw_thumb.h"

namespace wex {
namespace {

using transparency::BrushStore;

BrushStore randomBrush(int32_t W, int32_t H, uint32_t seed) {
    // Seeded per case, so a failing case gives the same brush every run.
    std::mt19937 random(seed);
    BrushStore brush;
    brush.W = W;
    brush.H = H;
    brush.working = PlaneSet(W, H);
    // All four channels get random bytes, each taken from the low 8 bits of a generator output.
    for (int c = 0; c < 4; ++c)
        for (uint8_t& v :
             std::span(brush.working.channel(c).data(), brush.working.channel(c).size()))
            v = static_cast<uint8_t>(random());
    // The backup starts equal to the working planes.
    brush.backup = brush.working;
    return brush;
}

// The preview painter as it reads, loop for loop: rows and columns up to and
// including ph and pw, pixels that fall outside the preview dropped.
QImage plainThumb(const BrushStore& brush, int pw, int ph) {
    QImage preview(pw, ph, QImage::Format_RGB32);
    preview.fill(Qt::black);
    // The loops run one past the last row and column; those extra pixels are worked out and then
    // dropped by the bounds check at the end.
    for (int i = 0; i <= ph; ++i)
        for (int j = 0; j <= pw; ++j) {
            // The step is divided in double, narrowed to float, then widened again for the
            // multiply. For example, with W 64 and pw 153 the step is about 0.418, and column 152
            // samples x = floor(63.58) = 63.
            const float stepX = static_cast<float>(static_cast<double>(brush.W) / pw);
            const float stepY = static_cast<float>(static_cast<double>(brush.H) / ph);
            const auto sx = static_cast<int32_t>(std::floor(double{stepX} * j));
            const auto sy = static_cast<int32_t>(std::floor(double{stepY} * i));
            const int a = brush.working.a(sx, sy);
            // Tiles are 16 pixels wide. A pixel gets tone 128 when its row tile and column tile
            // have the same parity, and 190 otherwise; at (x 16, y 0) the tiles are 1 and 0, so
            // the tone is 190.
            const bool bothEven = (i / 16) % 2 == 0 && (j / 16) % 2 == 0;
            const bool bothOdd = (i / 16) % 2 == 1 && (j / 16) % 2 == 1;
            const int k = bothEven || bothOdd ? 128 : 190;
            // Integer blend of the tone and the colour by alpha, truncated by the division by 255.
            const int r = (k * (255 - a) + brush.working.r(sx, sy) * a) / 255;
            const int g = (k * (255 - a) + brush.working.g(sx, sy) * a) / 255;
            const int b = (k * (255 - a) + brush.working.b(sx, sy) * a) / 255;
            if (j < pw && i < ph) preview.setPixel(j, i, qRgb(r, g, b));
        }
    return preview;
}

struct SizeCase {
    int32_t W, H;
    int pw, ph;
};

class DrawThumbSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DrawThumbSizes, MatchesThePlainPainter) {
    const SizeCase s = GetParam();
    // The seed comes from the brush size, so each size case draws a different brush.
    const BrushStore brush = randomBrush(s.W, s.H, static_cast<uint32_t>(s.W * 7919 + s.H));
    EXPECT_EQ(DrawThumb(brush, s.pw, s.ph), plainThumb(brush, s.pw, s.ph));
}

INSTANTIATE_TEST_SUITE_P(Brushes, DrawThumbSizes,
                         ::testing::Values(SizeCase{1, 1, 153, 117},  // one pixel fills the preview
                                           SizeCase{153, 117, 153, 117},  // pixel for pixel
                                           SizeCase{64, 64, 153, 117},  // the demo brush, enlarged
                                           SizeCase{1000, 700, 153, 117},  // sampled down
                                           SizeCase{459, 351, 153,
                                                    117},  // exactly three brush pixels a step
                                           SizeCase{3, 500, 153, 117},  // thin and tall
                                           SizeCase{700, 2, 153, 117},  // wide and flat
                                           SizeCase{17, 9, 5, 3}));     // a tiny preview

TEST(DrawThumb, ClearBrushShowsTheCheckerboard) {
    BrushStore brush = randomBrush(40, 30, 1);
    // With alpha at zero only the checkerboard tones remain.
    brush.working.a.fill(0);
    const QImage thumb = DrawThumb(brush, 153, 117);
    struct Probe {
        int x, y, tone;
    };
    // At (152,116) the tiles are 9 and 7, both odd, so 128; at (152,100) they are 9 and 6, so 190;
    // at (47,20) they are 1 and 2, so 190.
    for (const Probe p :
         {Probe{0, 0, 128}, Probe{15, 15, 128}, Probe{16, 0, 190}, Probe{0, 16, 190},
          Probe{16, 16, 128}, Probe{47, 20, 190}, Probe{152, 116, 128}, Probe{152, 100, 190}})
        EXPECT_EQ(thumb.pixel(p.x, p.y), qRgb(p.tone, p.tone, p.tone)) << p.x << ", " << p.y;
}

TEST(DrawThumb, BlendsTheColourOverTheTone) {
    BrushStore brush = randomBrush(1, 1, 2);
    const auto paint = [&](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (int32_t y = 0; y <= 1; ++y)
            for (int32_t x = 0; x <= 1; ++x) {
                brush.working.r(x, y) = r;
                brush.working.g(x, y) = g;
                brush.working.b(x, y) = b;
                brush.working.a(x, y) = a;
            }
        return DrawThumb(brush, 153, 117);
    };
    // Opaque: the colour alone, on either tone.
    const QImage opaque = paint(10, 20, 30, 255);
    EXPECT_EQ(opaque.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(opaque.pixel(16, 0), qRgb(10, 20, 30));
    // a = 51 over 128: (128 × 204 + C × 51) \ 255, truncated.
    const QImage faint = paint(255, 0, 100, 51);
    // Worked out: red (128×204 + 255×51)/255 = 39117/255 → 153, green 26112/255 → 102, blue (26112
    // + 5100)/255 = 31212/255 → 122.
    EXPECT_EQ(faint.pixel(0, 0), qRgb(153, 102, 122));
    // ... and over 190: (190 × 204 + C × 51) \ 255.
    EXPECT_EQ(faint.pixel(16, 0), qRgb(203, 152, 172));
}

TEST(DrawThumb, RefusesPlanesOfAnotherSizeAndAnEmptyPreview) {
    BrushStore brush = randomBrush(8, 6, 3);
    // A preview of zero width or negative height is refused.
    EXPECT_THROW(DrawThumb(brush, 0, 117), std::invalid_argument);
    EXPECT_THROW(DrawThumb(brush, 153, -1), std::invalid_argument);
    brush.W = 9;
    // A W that no longer matches the planes' size is refused.
    EXPECT_THROW(DrawThumb(brush, 153, 117), std::invalid_argument);
    brush.W = 8;
    brush.working.b = Plane(8, 5);
    // A single plane of another size is refused too, even when W and H match the others.
    EXPECT_THROW(DrawThumb(brush, 153, 117), std::invalid_argument);
}

}  // namespace
}  // namespace wex
