/*
 * Checks the timeline painters ShowThumb, DrawThumbStrip, HighlightBox and paintStrip against the
 * plain versions in plain_painters.h and against pixels worked out by hand. Each painter draws
 * into a Buffer whose view is ringed by a margin of marker words, so marginUntouched catches any
 * write outside the view. Random planes and frames come from seeded generators, so each case
 * repeats exactly; in the random frames every third alpha byte is 0. Further cases give sizes the
 * held planes cannot back, empty brushes and fully transparent frames, where the tests expect
 * nothing drawn.
 */
#include "timeline/painters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "plain_painters.h"

namespace wex {
namespace {

using testing::PlainPicture;

// A picture buffer with a margin on every side, so that a painter writing
// outside its view shows up.
class Buffer {
  public:
    // Marker words on every side of the view; no painter should write this far.
    static constexpr int32_t kMargin = 3;
    // Fill for the whole buffer; a word that still holds it was not written.
    static constexpr uint32_t kUntouched = 0x12345678;

    Buffer(int32_t w, int32_t h)
        : w_(w),
          h_(h),
          stride_(w + 2 * kMargin),
          data_(static_cast<size_t>(stride_) * (h + 2 * kMargin), kUntouched) {}

    // The view starts kMargin rows and columns in and keeps the buffer's wider stride, so a
    // painter that runs past a row's end writes into the right margin, where it is caught.
    PixelView view() { return {data_.data() + kMargin * stride_ + kMargin, w_, h_, stride_}; }
    uint32_t at(int32_t x, int32_t y) const {
        return data_[static_cast<size_t>((y + kMargin) * stride_ + x + kMargin)];
    }
    PlainPicture picture() const {
        PlainPicture p(w_, h_);
        for (int32_t y = 0; y < h_; ++y)
            for (int32_t x = 0; x < w_; ++x)
                p.at(x, y) = at(x, y);
        return p;
    }
    // Every word outside the view still holds its fill.
    bool marginUntouched() const {
        for (int32_t y = -kMargin; y < h_ + kMargin; ++y)
            for (int32_t x = -kMargin; x < w_ + kMargin; ++x)
                if ((x < 0 || y < 0 || x >= w_ || y >= h_) && at(x, y) != kUntouched) return false;
        return true;
    }

  private:
    int32_t w_, h_, stride_;
    std::vector<uint32_t> data_;
};

// Fills every byte each channel holds, through data() and size().
PlaneSet randomPlanes(int32_t W, int32_t H, uint32_t seed) {
    std::mt19937 rng(seed);
    PlaneSet p(W, H);
    for (int c = 0; c < 4; ++c)
        for (size_t i = 0; i < p.channel(c).size(); ++i)
            p.channel(c).data()[i] = static_cast<uint8_t>(rng());
    return p;
}

FrameStackSet randomFrames(int32_t W, int32_t H, int32_t frames, uint32_t seed) {
    std::mt19937 rng(seed);
    FrameStackSet f(W, H, frames - 1);
    for (int c = 0; c < 4; ++c)
        for (size_t i = 0; i < f.channel(c).size(); ++i)
            f.channel(c).data()[i] = static_cast<uint8_t>(rng());
    // Some transparent pixels, which the strip leaves alone.
    for (size_t i = 0; i < f.a.size(); i += 3)
        f.a.data()[i] = 0;
    return f;
}

// An opaque grey of level g in all three colours.
uint32_t grey(int32_t g) {
    return opaqueRgb(g, g, g);
}

// Each case runs the plain version and ShowThumb on the same random result planes and source alpha
// and compares the whole canvas. The cases span enlarging, reducing, mixed scales, 1 x 1 and 0 x 0
// brushes, and a canvas smaller than the brush.
TEST(ShowThumb, MatchesTheAlgorithmAsWrittenPixelForPixel) {
    struct Case {
        int32_t W, H, canvasW, canvasH;
    } cases[] = {
        {37, 23, 151, 111},    // smaller than the canvas: enlarged
        {512, 300, 151, 111},  // larger: reduced
        {151, 111, 151, 111},  // the canvas's own size
        {640, 17, 151, 111},   // enlarged one way, reduced the other
        {1, 1, 151, 111},      // one pixel and its spare column and row
        {0, 0, 20, 10},        // no brush pixels at all: only the spare
        {64, 64, 7, 5},        // a tiny canvas
        {33, 65, 48, 33},      // checker squares across odd sizes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.W << " x " << c.H << " on " << c.canvasW << " x " << c.canvasH);
        const PlaneSet result = randomPlanes(c.W, c.H, 1);
        const PlaneSet source = randomPlanes(c.W, c.H, 2);
        PlainPicture expected(c.canvasW, c.canvasH);
        testing::plainShowThumb(expected, result, source.a, c.W, c.H);
        Buffer got(c.canvasW, c.canvasH);
        ShowThumb(got.view(), result, source.a, c.W, c.H);
        EXPECT_EQ(got.picture().pixels, expected.pixels);
        EXPECT_TRUE(got.marginUntouched());
    }
}

// With alpha 0 everywhere only the checker shows, in squares of 16 pixels. At (17, 3), 17 / 16 + 3
// / 16 = 1 is odd, so that pixel is grey 128.
TEST(ShowThumb, ATransparentFrameShowsOnlyTheCheckerboard) {
    const PlaneSet result = randomPlanes(40, 30, 3);
    Plane alpha(40, 30);  // all 0
    Buffer got(151, 111);
    ShowThumb(got.view(), result, alpha, 40, 30);
    for (int32_t y = 0; y < 111; ++y)
        for (int32_t x = 0; x < 151; ++x) {
            const bool light = (x / 16 + y / 16) % 2 == 0;
            ASSERT_EQ(got.at(x, y), grey(light ? 192 : 128)) << x << ", " << y;
        }
}

// A 10 x 10 brush with alpha 255 covers the 151 x 111 canvas from corner to corner in its one
// colour, with no checker showing at either end.
TEST(ShowThumb, AnOpaqueFlatFrameShowsItsColour) {
    PlaneSet result(10, 10), source(10, 10);
    result.r.fill(200);
    result.g.fill(10);
    result.b.fill(99);
    source.a.fill(255);
    Buffer got(151, 111);
    ShowThumb(got.view(), result, source.a, 10, 10);
    EXPECT_EQ(got.at(0, 0), opaqueRgb(200, 10, 99));
    EXPECT_EQ(got.at(150, 110), opaqueRgb(200, 10, 99));
}

// Each case gives sizes the planes cannot back, and ShowThumb must leave the canvas's first word
// unwritten. A 0 x 0 view must leave every margin word alone, even with a valid brush.
TEST(ShowThumb, PaintsNothingRatherThanReadOutsideItsPlanes) {
    const PlaneSet result = randomPlanes(10, 10, 4);
    struct Case {
        const char* what;
        int32_t W, H;
        Plane alpha;
    } cases[] = {
        {"brush wider than its Planes", 11, 10, Plane(10, 10)},
        {"brush higher than its Planes", 10, 11, Plane(10, 10)},
        {"alpha smaller than the brush", 10, 10, Plane(9, 10)},
        {"no Planes at all", 0, 0, Plane()},
    };
    for (const Case& c : cases) {
        Buffer got(20, 20);
        ShowThumb(got.view(), c.W == 0 ? PlaneSet() : result, c.alpha, c.W, c.H);
        EXPECT_EQ(got.at(0, 0), Buffer::kUntouched) << c.what;
    }
    Buffer none(0, 0);
    ShowThumb(none.view(), result, result.a, 10, 10);
    EXPECT_TRUE(none.marginUntouched());
}

// Both pictures start filled with 0xFF202020, so pixels the strip leaves alone, such as
// transparent ones, compare equal too.
TEST(DrawThumbStrip, MatchesTheAlgorithmAsWrittenPixelForPixel) {
    struct Case {
        int32_t W, H, frames, stripW, stripH;
    } cases[] = {
        {64, 64, 30, 425, 37}, {20, 12, 10, 554, 37}, {100, 7, 3, 425, 37},
        {5, 90, 14, 300, 20},  {1, 1, 4, 200, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.W << " x " << c.H << " x " << c.frames);
        const FrameStackSet frames = randomFrames(c.W, c.H, c.frames, 5);
        PlainPicture expected(c.stripW, c.stripH, 0xFF202020);
        testing::plainDrawThumbStrip(expected, frames, c.W, c.H, c.frames);
        Buffer got(c.stripW, c.stripH);
        for (int32_t y = 0; y < c.stripH; ++y)
            std::fill(got.view().row(y), got.view().row(y) + c.stripW, 0xFF202020);
        DrawThumbStrip(got.view(), frames, c.W, c.H, c.frames);
        EXPECT_EQ(got.picture().pixels, expected.pixels);
        EXPECT_TRUE(got.marginUntouched());
    }
}

TEST(DrawThumbStrip, A425PixelStripShowsFrames0To11WithFrame10CutAt7Columns) {
    // Every frame one opaque colour of its own: (frame, 100, 200).
    FrameStackSet frames(37, 37, 13);
    // The loops run to 37 inclusive, so the spare column and row get the frame's colour as well.
    for (int32_t f = 0; f < 14; ++f)
        for (int32_t y = 0; y <= 37; ++y)
            for (int32_t x = 0; x <= 37; ++x) {
                frames.r(x, y, f) = static_cast<uint8_t>(f);
                frames.g(x, y, f) = 100;
                frames.b(x, y, f) = 200;
                frames.a(x, y, f) = 255;
            }
    Buffer got(425, 37);
    DrawThumbStrip(got.view(), frames, 37, 37, 14);
    for (int32_t x = 0; x < 48; ++x)
        EXPECT_EQ(got.at(x, 0), Buffer::kUntouched) << "label room, x " << x;
    // Thumbnails start at x = 48 and sit 37 apart, so frame f covers x from 48 + 37f to 84 + 37f;
    // frame 10 starts at 418, and only 425 - 418 = 7 columns fit.
    for (int32_t x = 48; x < 425; ++x) {
        const int32_t frame = (x - 48) / 37;
        EXPECT_EQ(got.at(x, 18), opaqueRgb(frame, 100, 200)) << "x " << x;
    }
    EXPECT_EQ(got.at(418, 0), opaqueRgb(10, 100, 200));   // frame 10 starts at 418...
    EXPECT_EQ(got.at(424, 36), opaqueRgb(10, 100, 200));  // ...and shows 7 columns
    EXPECT_TRUE(got.marginUntouched());                   // frame 11 would start at 455
}

TEST(DrawThumbStrip, DrawsNothingWithoutBrushFramesOrAlpha) {
    const FrameStackSet frames = randomFrames(8, 8, 3, 6);
    FrameStackSet transparent(8, 8, 2);
    transparent.r.fill(255);
    struct Case {
        const char* what;
        const FrameStackSet& frames;
        int32_t W, FrameCount;
    } cases[] = {
        {"W = 0", frames, 0, 3},
        {"FrameCount = 0", frames, 8, 0},
        {"alpha 0 everywhere", transparent, 8, 3},
        {"no frames held", FrameStackSet(), 8, 3},
    };
    // Each case lacks something to draw: width, frame count, any opaque alpha, or held frames. The
    // whole 200 x 37 strip must keep its marker.
    for (const Case& c : cases) {
        Buffer got(200, 37);
        DrawThumbStrip(got.view(), c.frames, c.W, 8, c.FrameCount);
        EXPECT_EQ(got.picture().pixels, std::vector<uint32_t>(200 * 37, Buffer::kUntouched))
            << c.what;
    }
}

TEST(DrawThumbStrip, StaysInsideFramesSmallerThanTheBrush) {
    // Stacks that hold the brush's pixels but not its spare column and row,
    // and fewer frames than FrameCount: the painter reads what is there.
    FrameStackSet frames = randomFrames(6, 6, 2, 7);  // x 0..6 for a brush of 7
    frames.a.fill(255);
    Buffer got(425, 37);
    // Brush 7 wide with 5 frames over 6 x 6 x 2 stacks: the first thumbnail's last column, at 48 +
    // 36, is drawn, and the third thumbnail's place at 48 + 74 stays unwritten, since only two
    // frames are held.
    DrawThumbStrip(got.view(), frames, 7, 7, 5);
    EXPECT_NE(got.at(48 + 36, 36), Buffer::kUntouched);
    EXPECT_EQ(got.at(48 + 2 * 37, 0), Buffer::kUntouched);  // no third frame
}

TEST(HighlightBox, ShadesRowsFromHalfToFullColour) {
    Buffer got(6, 5);
    // Sweep 179 over rows 0..2: e = 0, |sin(89.5 x 0.01745)|, |sin(179 x 0.01745)|.
    HighlightBox(got.view(), 1, 0, 3, 2, 200, 255, 10, 179);
    const uint32_t rows[] = {
        opaqueRgb(100, 128, 5),                           // half: 127.5 rounds to even 128
        opaqueRgb(200, 255, 10), opaqueRgb(102, 130, 5),  // e = 0.01804: 101.80, 129.80, 5.09
    };
    // Columns 0 and 4 and row 3 keep the marker, so the box covers x1..x2 and y1..y2 with both
    // ends included.
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(got.at(0, y), Buffer::kUntouched);
        for (int32_t x = 1; x <= 3; ++x)
            EXPECT_EQ(got.at(x, y), rows[y]) << x << ", " << y;
        EXPECT_EQ(got.at(4, y), Buffer::kUntouched);
    }
    EXPECT_EQ(got.at(2, 3), Buffer::kUntouched);
}

// A height of zero or less draws nothing. A box reaching far outside the view on every side is
// clipped to it; row 0 lies only five rows into a box two billion rows tall, so its shade stays
// near half: 64 / 2 = 32.
TEST(HighlightBox, ClipsToItsViewAndSkipsAnEmptyHeight) {
    Buffer got(10, 10);
    HighlightBox(got.view(), 4, 4, 4, 4, 255, 255, 255, 179);  // y1 = y2
    HighlightBox(got.view(), 0, 7, 9, 3, 255, 255, 255, 179);  // y1 > y2
    EXPECT_EQ(got.picture().pixels, std::vector<uint32_t>(100, Buffer::kUntouched));
    HighlightBox(got.view(), 15, -5, -20, 2'000'000'000, 64, 64, 64, 80);
    EXPECT_TRUE(got.marginUntouched());
    EXPECT_EQ(got.at(0, 0), grey(32));  // row -5 is the box's first, row 0 is close to it
    // Every column of a row gets one shade; only the row sets the colour.
    EXPECT_EQ(got.at(9, 9), got.at(0, 9));
}

// The back colour is shaded down the rows the way HighlightBox shades them, and the thumbnails are
// drawn over it. Drawing the plain thumbnails again over the result must change nothing, so the
// painted thumbnails match the plain ones.
TEST(PaintStrip, ShadesTheBackColourThenDrawsTheThumbnails) {
    const FrameStackSet frames = randomFrames(12, 12, 2, 8);
    Buffer got(300, 37);
    paintStrip(got.view(), 0x202020, frames, 12, 12, 2);
    EXPECT_EQ(got.at(0, 0), grey(16));    // half of 0x20 at the top row
    EXPECT_EQ(got.at(10, 36), grey(32));  // e = 0.977 at row 36 of 0..37: 31.64
    EXPECT_TRUE(got.marginUntouched());
    PlainPicture thumbs = got.picture();
    testing::plainDrawThumbStrip(thumbs, frames, 12, 12, 2);
    EXPECT_EQ(got.picture().pixels, thumbs.pixels);
}

}  // namespace
}  // namespace wex
