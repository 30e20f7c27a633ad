/*
 * Checks GIMP brush encoding and decoding. The tests cover round trips, the exact version 2 byte
 * layout, grey and RGBA files of both versions read with a paint colour, the reason given for each
 * malformed file, limits passed by the caller, and whether PIL reads what encodeGbr writes when
 * Python and PIL are present.
 */
#include "formats/gimp_brush.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "format_fixtures.h"

namespace wex::formats::testing {
namespace {

// Shared by the round-trip and PIL tests; the non-ASCII names check that multi-byte UTF-8 names
// survive as bytes.
struct RoundTripCase {
    int32_t width, height;
    const char* name;
};

TEST(GimpBrush, RoundTripKeepsPixelsNameAndSpacing) {
    const RoundTripCase cases[] = {
        {1, 1, "dot"},
        {7, 3, "Pinsel äöü"},
        {5, 9, "筆 — brush"},
        {512, 512, "Große Bürste"},
    };
    // The seed goes up by one per case, so each case gets a different picture.
    uint32_t seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaneSet pixels = patternPlanes(c.width, c.height, seed++);
        const GimpBrush back = decodeGbr(encodeGbr(pixels, c.name, 37));
        EXPECT_EQ(back.name, c.name);
        EXPECT_EQ(back.spacing, 37u);
        // encodeGbr writes four bytes per pixel, so its output always reads back as RGBA, not
        // grey.
        EXPECT_FALSE(back.grey);
        EXPECT_TRUE(back.pixels == pixels);
    }
}

TEST(GimpBrush, WritesVersionTwoFieldByField) {
    PlaneSet p(2, 1);
    const uint8_t rgba[2][4] = {{1, 2, 3, 4}, {250, 251, 252, 0}};
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 4; ++c)
            p.channel(c)(x, 0) = rgba[x][c];
    // Words are header size, version 2, width 2, height 1, depth 4, then the magic and a spacing
    // of 25, which encodeGbr uses when no spacing is passed. The name, its NUL and the pixels
    // follow, interleaved as R, G, B, A per pixel.
    const Bytes expected = ByteBuilder()
                               .word(31)  // 28 + "ab" + NUL
                               .word(2)
                               .word(2)
                               .word(1)
                               .word(4)
                               .text("GIMP")
                               .word(25)
                               .text("ab")
                               .bytes({0, 1, 2, 3, 4, 250, 251, 252, 0})
                               .done();
    EXPECT_EQ(encodeGbr(p, "ab"), expected);
    // A NUL would end the name early for every reader: the name stops there.
    EXPECT_EQ(encodeGbr(p, std::string_view("ab\0cd", 5)), expected);
}

// Grey brushes are paint of the given colour whose alpha is the grey value.
TEST(GimpBrush, ReadsGreyAndRgbaOfBothVersions) {
    struct Case {
        const char* what;
        Bytes file;
        bool grey;
        uint32_t spacing;
        uint8_t expected[3][4];  // the 3 x 1 pixels as R, G, B, A
    };
    // gbrBytes writes spacing 10 for version 2; version 1 has no spacing field, so kDefaultSpacing
    // is expected there.
    const Case cases[] = {
        {"version 1 grey",
         gbrBytes(1, 3, 1, 1, "old", {0, 128, 255}),
         true,
         kDefaultSpacing,
         {{0x11, 0x22, 0x33, 0}, {0x11, 0x22, 0x33, 128}, {0x11, 0x22, 0x33, 255}}},
        {"version 2 grey",
         gbrBytes(2, 3, 1, 1, "new", {7, 8, 9}),
         true,
         10,
         {{0x11, 0x22, 0x33, 7}, {0x11, 0x22, 0x33, 8}, {0x11, 0x22, 0x33, 9}}},
        {"version 1 RGBA",
         gbrBytes(1, 3, 1, 4, "old", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         false,
         kDefaultSpacing,
         {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}},
        {"version 2 RGBA",
         gbrBytes(2, 3, 1, 4, "new", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         false,
         10,
         {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The colour 0x00332211 comes out as R 0x11, G 0x22, B 0x33 in the table, so red is its
        // low byte; grey files take these as paint and the grey byte as alpha.
        const GimpBrush b = decodeGbr(c.file, {}, 0x00332211);
        EXPECT_EQ(b.grey, c.grey);
        EXPECT_EQ(b.spacing, c.spacing);
        ASSERT_EQ(b.pixels.r.xBound(), 3);
        ASSERT_EQ(b.pixels.r.yBound(), 1);
        for (int x = 0; x < 3; ++x)
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(b.pixels.channel(ch)(x, 0), c.expected[x][ch]) << x << "," << ch;
        // Point (3, 1) lies in the spare column and row just past the 3 x 1 bounds.
        for (int ch = 0; ch < 4; ++ch)  // the spare column and row stay 0
            EXPECT_EQ(b.pixels.channel(ch)(3, 1), 0);
    }
}

TEST(GimpBrush, RefusesBadFilesWithAReason) {
    // A 2 x 2 grey version 2 file: 30 header bytes (28 + "b" + NUL) and 4 pixel bytes, 34 in all.
    const Bytes good = gbrBytes(2, 2, 2, 1, "b", {1, 2, 3, 4});
    Bytes wrongMagic = good;
    // Byte 20 follows the five header words and is the first byte of "GIMP".
    wrongMagic[20] = 'X';
    Bytes headerPastEnd = good;
    // Byte 3 is the low byte of the header size word; 200 is beyond the 34-byte file.
    headerPastEnd[3] = 200;
    Bytes headerTooSmall = good;
    // 24 is below the 28 bytes a version 2 header needs.
    headerTooSmall[3] = 24;
    const Bytes truncated(good.begin(), good.end() - 1);
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "cut short"},
        {"header cut", Bytes(good.begin(), good.begin() + 12), "cut short"},
        {"version 2 header cut", Bytes(good.begin(), good.begin() + 24), "at least 28"},
        {"header size beyond the file", headerPastEnd, "runs past the end"},
        {"header size below the fixed header", headerTooSmall, "smaller than the header"},
        {"wrong magic", wrongMagic, "magic"},
        {"unknown version", gbrBytes(3, 2, 2, 1, "b", {1, 2, 3, 4}), "version 3"},
        {"zero width", gbrBytes(2, 0, 2, 1, "b", {}), "side of 0"},
        {"zero height", gbrBytes(1, 2, 0, 1, "b", {}), "side of 0"},
        {"huge side", gbrBytes(2, 70000, 1, 1, "b", {1}), "at most 16384"},
        {"largest sides, pixels missing", gbrBytes(2, 16384, 16384, 4, "b", {1, 2}), "cut short"},
        {"sizes overflowing 32 bits", gbrBytes(2, 0xFFFFFFFF, 0xFFFFFFFF, 4, "b", {}),
         "at most 16384"},
        {"three bytes per pixel", gbrBytes(2, 2, 2, 3, "b", Bytes(12, 0)), "3 bytes per pixel"},
        {"pixels one byte short", truncated, "need 4 bytes, 3 are left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(failureOf([&] { decodeGbr(c.file); }), ::testing::HasSubstr(c.reason));
    }
}

TEST(GimpBrush, LimitsComeFromTheCaller) {
    const Bytes file = gbrBytes(2, 9, 2, 1, "b", Bytes(18, 7));
    // A width of 9 passes a side limit of 9 and fails at 8, so the limit itself is allowed.
    EXPECT_NO_THROW(decodeGbr(file, {9, 1 << 20}));
    EXPECT_THROW(decodeGbr(file, {8, 1 << 20}), FormatError);
}

// What another program reads from our file: PIL's reader of GIMP brushes, run
// by the system's Python, writes the pixels it decoded and the name and spacing.
TEST(GimpBrush, PilReadsWhatWeWrite) {
    // Skipped rather than failed where PIL cannot be imported.
    if (std::system("/usr/bin/python3 -c 'import PIL.GbrImagePlugin' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-pil is not installed (scripts/bootstrap installs it)";
    const TempDir dir;
    const RoundTripCase cases[] = {{1, 1, "dot"}, {7, 3, "Pinsel äöü"}, {512, 512, "big"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaneSet pixels = patternPlanes(c.width, c.height, 99);
        writeAll(dir / "brush.gbr", encodeGbr(pixels, c.name, 40));
        // The name is printed as hex so that spaces and non-ASCII characters stay one token for
        // sscanf below.
        const std::string script =
            "import sys\n"
            "from PIL import Image\n"
            "im = Image.open(sys.argv[1])\n"
            "assert im.format == 'GBR' and im.mode == 'RGBA', (im.format, im.mode)\n"
            "open(sys.argv[2], 'wb').write(im.tobytes())\n"
            "print(im.size[0], im.size[1], im.info['spacing'], im.info['comment'].hex())\n";
        writeAll(dir / "read.py", Bytes(script.begin(), script.end()));
        const std::string command = "/usr/bin/python3 '" + (dir / "read.py").string() + "' '" +
                                    (dir / "brush.gbr").string() + "' '" +
                                    (dir / "pil.raw").string() + "'";
        // pclose runs on every exit, including an early return from a failed ASSERT.
        const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        ASSERT_TRUE(pipe);
        char line[4096] = {};
        ASSERT_TRUE(fgets(line, sizeof line, pipe.get())) << "PIL did not read the file";
        int w = 0, h = 0;
        unsigned spacing = 0;
        char nameHex[4096] = {};
        // The width 4095 leaves room for the NUL in the 4096-byte buffer.
        ASSERT_EQ(std::sscanf(line, "%d %d %u %4095s", &w, &h, &spacing, nameHex), 4) << line;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(spacing, 40u);
        std::string name;
        // Each pair of hex digits turns back into one byte of the name.
        for (size_t i = 0; i + 1 < std::strlen(nameHex); i += 2)
            name += static_cast<char>(std::stoi(std::string(nameHex + i, 2), nullptr, 16));
        EXPECT_EQ(name, c.name);
        const Bytes raw = readAll(dir / "pil.raw");
        // PIL's RGBA tobytes gives 4 bytes per pixel, rows top to bottom.
        ASSERT_EQ(raw.size(), size_t(w) * size_t(h) * 4);
        size_t mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    mismatches += raw[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(ch)] !=
                                  pixels.channel(ch)(x, y);
        EXPECT_EQ(mismatches, 0u);
    }
}

}  // namespace
}  // namespace wex::formats::testing
