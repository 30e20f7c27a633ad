#include "formats/animated_webp.h"

#include <gtest/gtest.h>

#include "format_fixtures.h"

namespace wex::formats::testing {
namespace {

// The frames as they show over time, one per `delayMs`: the encoder keeps a
// frame that repeats the one before it as a longer showing of that one.
FrameStackSet framesOverTime(const WebpAnimation& anim, int32_t delayMs) {
    std::vector<int32_t> shown;
    for (size_t f = 0; f < anim.delaysMs.size(); ++f) {
        EXPECT_EQ(anim.delaysMs[f] % delayMs, 0) << "frame " << f;
        shown.insert(shown.end(), size_t(anim.delaysMs[f] / delayMs), static_cast<int32_t>(f));
    }
    if (shown.empty()) return {};
    FrameStackSet out(anim.frames.r.xBound(), anim.frames.r.yBound(),
                      static_cast<int32_t>(shown.size()) - 1);
    for (int c = 0; c < 4; ++c)
        for (size_t f = 0; f < shown.size(); ++f)
            std::copy_n(anim.frames.channel(c).frame(shown[f]), out.r.frameSize(),
                        out.channel(c).frame(static_cast<int32_t>(f)));
    return out;
}

// libwebp's own demuxer decodes the file again: the same frames, the RGB
// under transparent pixels included, every frame the given time, looping.
TEST(AnimatedWebp, DecodesAgainIntoTheSameFrames) {
    struct Case {
        int32_t width, height, frames, delayMs;
    };
    const Case cases[] = {{1, 1, 2, 80}, {7, 3, 4, 80}, {64, 48, 6, 40}, {256, 256, 3, 1000}};
    uint32_t seed = 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        FrameStackSet frames = patternFrames(c.width, c.height, c.frames, seed++);
        // Fully transparent pixels with colour, and a frame that repeats the
        // one before it, which the encoder likes to shorten.
        frames.a(0, 0, 0) = 0;
        if (c.frames > 2)
            for (int ch = 0; ch < 4; ++ch)
                std::copy_n(frames.channel(ch).frame(1), frames.r.frameSize(),
                            frames.channel(ch).frame(2));
        const WebpAnimation back = decodeAnimatedWebp(encodeAnimatedWebp(frames, c.delayMs));
        EXPECT_TRUE(framesOverTime(back, c.delayMs) == frames);
        EXPECT_EQ(back.loopCount, 0u);
    }
}

// The encoder writes a brush of one frame as a still picture, which every
// viewer shows.
TEST(AnimatedWebp, OneFrameIsAStillPicture) {
    FrameStackSet frame = patternFrames(5, 4, 1, 8);
    frame.a(1, 1, 0) = 0;
    const WebpAnimation back = decodeAnimatedWebp(encodeAnimatedWebp(frame, 80));
    EXPECT_TRUE(back.frames == frame);
    EXPECT_EQ(back.delaysMs, std::vector<int32_t>{0});
}

TEST(AnimatedWebp, RefusesWhatItCannotWriteOrRead) {
    EXPECT_THROW(encodeAnimatedWebp(FrameStackSet(), 80), FormatError);
    EXPECT_THROW(encodeAnimatedWebp(FrameStackSet(16384, 1, 0), 80), FormatError);
    EXPECT_THROW(encodeAnimatedWebp(FrameStackSet(2, 2, 0), 0), FormatError);
    const Bytes file = encodeAnimatedWebp(patternFrames(20, 10, 2, 3), 80);
    EXPECT_THROW(decodeAnimatedWebp(Bytes(file.begin(), file.begin() + 30)), FormatError);
    EXPECT_THROW(decodeAnimatedWebp(Bytes{'R', 'I', 'F', 'F'}), FormatError);
    EXPECT_THROW(decodeAnimatedWebp(file, {19, 1 << 20}), FormatError);
    EXPECT_NO_THROW(decodeAnimatedWebp(file, {20, 21 * 11 * 2}));
    EXPECT_THROW(decodeAnimatedWebp(file, {20, 21 * 11 * 2 - 1}), FormatError);
}

}  // namespace
}  // namespace wex::formats::testing
