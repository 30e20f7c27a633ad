#include "utilities/frame_pattern.h"

#include <gtest/gtest.h>

namespace wex {
namespace {

TEST(FramePattern, NamesFramesAsPrintfWould) {
    const struct {
        const char* pattern;
        int frame;
        const char* name;
    } cases[] = {
        {"out_%03d.png", 7, "out_007.png"},
        {"out_%d.png", 12, "out_12.png"},
        {"sp%4i.png", 2, "sp   2.png"},
        {"pct%%_%u.tga", 3, "pct%_3.tga"},
        {"%032d", 1, "00000000000000000000000000000001"},
        {"a%db", 0, "a0b"},
    };
    for (const auto& c : cases) {
        const auto p = FramePattern::parse(QString::fromLatin1(c.pattern));
        ASSERT_TRUE(p) << c.pattern;
        EXPECT_EQ(p->name(c.frame), QString::fromLatin1(c.name)) << c.pattern;
    }
}

TEST(FramePattern, RefusesWhatIsNotOneIntegerConversion) {
    // A width too large for any name, however many digits it has, is
    // refused rather than wrapped round to a small one.
    for (const char* bad : {"f.png", "f_%d_%d.png", "f_%s.png", "f_%.png", "%", "f_%-3d.png",
                            "f_%33d.png", "p_%99999999999d.png", "p_%4294967297d.png", "%%"})
        EXPECT_FALSE(FramePattern::parse(QString::fromLatin1(bad))) << bad;
}

}  // namespace
}  // namespace wex
