/*
 * Checks GIMP image pipes (.gih). pipeBytes lays out a hand-built pipe: a name line, a parameter
 * line and cells made by gbrBytes. The tests cover round trips of generated frames, the exact
 * parameter line and cell layout encodeGih writes, decoding of grey, RGBA, mixed-size and
 * two-dimensional pipes, the reason given for each malformed pipe, and the caller's channel limit
 * on the decoded frames.
 */
#include "formats/gimp_pipe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "format_fixtures.h"

namespace wex::formats::testing {
namespace {

// Writes the second line exactly as given, with no check that the count matches the cells.
Bytes pipeBytes(std::string_view name, std::string_view secondLine,
                std::initializer_list<Bytes> cells) {
    ByteBuilder b;
    b.text(name).text("\n").text(secondLine).text("\n");
    for (const Bytes& cell : cells)
        b.append(cell);
    return b.done();
}

// Frame f of the pipe as rows of "RGBA" quadruples, for comparing with a table.
std::vector<std::vector<uint32_t>> frameRows(const FrameStackSet& s, int32_t f) {
    std::vector<std::vector<uint32_t>> rows;
    for (int32_t y = 0; y < s.r.yBound(); ++y) {
        rows.emplace_back();
        for (int32_t x = 0; x < s.r.xBound(); ++x)
            rows.back().push_back(uint32_t{s.r(x, y, f)} << 24 | uint32_t{s.g(x, y, f)} << 16 |
                                  uint32_t{s.b(x, y, f)} << 8 | s.a(x, y, f));
    }
    return rows;
}

TEST(GimpPipe, RoundTripKeepsEveryFrame) {
    struct Case {
        int32_t width, height, frames;
        const char* name;
    };
    const Case cases[] = {
        {1, 1, 1, "dot"},
        {7, 3, 5, "Funken äöü"},
        {512, 512, 3, "火花"},
    };
    uint32_t seed = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameStackSet frames = patternFrames(c.width, c.height, c.frames, seed++);
        const GimpPipe back = decodeGih(encodeGih(frames, c.name));
        EXPECT_EQ(back.name, c.name);
        // No cell needed resizing, since every frame here has the same size.
        EXPECT_FALSE(back.cellsResized);
        EXPECT_TRUE(back.frames == frames);
    }
}

TEST(GimpPipe, WritesTheParametersGimpAndKritaRead) {
    const FrameStackSet frames = patternFrames(3, 2, 4, 1);
    // Only the name's first line is kept; 20 is the step written into the parameter line.
    const Bytes file = encodeGih(frames, "sparks\nsecond line dropped", 20);
    // 140 bytes are enough to hold both text lines.
    const std::string head(file.begin(), file.begin() + 140);
    // Searching from index 7 skips the newline ending "sparks" at index 6 and finds the end of the
    // parameter line.
    EXPECT_EQ(head.substr(0, head.find('\n', 7) + 1),
              "sparks\n4 ncells:4 cellwidth:3 cellheight:2 step:20 dim:1 cols:1 rows:1 "
              "placement:constant rank0:4 sel0:incremental\n");
    // Then the cells, each a version 2 RGBA brush of 3 x 2.
    const size_t cells = head.find('\n', 7) + 1;
    const GimpBrush first = decodeGbr(std::span(file).subspan(cells));
    EXPECT_EQ(first.name, "sparks");
    EXPECT_TRUE(first.pixels.r == frames.r.framePlane(0));
    // Each cell is 28 header bytes, "sparks" and its NUL (7), and 3 * 2 * 4 pixel bytes, so four
    // cells add 4 * 59 = 236 bytes.
    EXPECT_EQ(file.size(), cells + 4 * (28 + 7 + 3 * 2 * 4));
}

TEST(GimpPipe, ReadsHandBuiltPipes) {
    const Bytes grey1 = gbrBytes(2, 2, 1, 1, "g", {10, 20});
    const Bytes grey2 = gbrBytes(1, 2, 1, 1, "g", {30, 40});
    const Bytes rgba1 = gbrBytes(2, 1, 2, 4, "c", {1, 2, 3, 4, 5, 6, 7, 8});
    const Bytes rgba2 = gbrBytes(2, 1, 2, 4, "c", {9, 10, 11, 12, 13, 14, 15, 16});
    const Bytes big = gbrBytes(2, 3, 3, 4, "big", Bytes(36, 0xEE));
    const Bytes small = gbrBytes(2, 1, 1, 4, "small", {1, 2, 3, 4});
    const Bytes wide = gbrBytes(2, 2, 1, 1, "wide", {200, 100});
    const uint32_t ee = 0xEEEEEEEE;
    struct Case {
        const char* what;
        Bytes file;
        bool resized;
        std::vector<std::vector<std::vector<uint32_t>>> frames;  // frame, row, pixel
    };
    // In the mixed case the largest cell, 3 x 3, sets the frame size. The 1 x 1 cell lands at (1,
    // 1), the 2 x 1 cell at row 1 from column 0, and the rest stays 0. The two-dimensional case
    // keeps the cells in file order.
    const Case cases[] = {
        {"grey cells, paint black",
         pipeBytes("grey", "2 ncells:2 dim:1 rank0:2 sel0:incremental", {grey1, grey2}),
         false,
         {{{10, 20}}, {{30, 40}}}},
        {"RGBA cells",
         pipeBytes("rgba", "2 ncells:2 cellwidth:1 cellheight:2 dim:1", {rgba1, rgba2}),
         false,
         {{{0x01020304}, {0x05060708}}, {{0x090A0B0C}, {0x0D0E0F10}}}},
        {"cells of different sizes, centred",
         pipeBytes("mixed", "3 ncells:3 dim:1", {big, small, wide}),
         true,
         {{{ee, ee, ee}, {ee, ee, ee}, {ee, ee, ee}},
          {{0, 0, 0}, {0, 0x01020304, 0}, {0, 0, 0}},
          {{0, 0, 0}, {200, 100, 0}, {0, 0, 0}}}},
        {"two dimensions, frames in file order",
         pipeBytes("2d",
                   "4 ncells:4 cellwidth:1 cellheight:2 dim:2 rank0:2 rank1:2 "
                   "sel0:angular sel1:random",
                   {rgba1, rgba2, rgba2, rgba1}),
         false,
         {{{0x01020304}, {0x05060708}},
          {{0x090A0B0C}, {0x0D0E0F10}},
          {{0x090A0B0C}, {0x0D0E0F10}},
          {{0x01020304}, {0x05060708}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GimpPipe pipe = decodeGih(c.file);
        EXPECT_EQ(pipe.cellsResized, c.resized);
        ASSERT_EQ(pipe.frames.r.frames(), static_cast<int32_t>(c.frames.size()));
        for (int32_t f = 0; f < pipe.frames.r.frames(); ++f)
            EXPECT_EQ(frameRows(pipe.frames, f), c.frames[size_t(f)]) << "frame " << f;
    }
}

TEST(GimpPipe, RefusesBadPipesWithAReason) {
    // A 2 x 2 RGBA cell of 46 bytes (28 + "c" + NUL + 16); cutCell drops its last 5 bytes.
    const Bytes cell = gbrBytes(2, 2, 2, 4, "c", Bytes(16, 1));
    const Bytes cutCell(cell.begin(), cell.end() - 5);
    Bytes wrongMagic = cell;
    wrongMagic[20] = 'X';
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "name line has no end"},
        {"no second line", pipeBytes("x", "", {}), "does not start with a number"},
        {"second line without end", ByteBuilder().text("x\n2 ncells:2").done(), "second line"},
        {"no count", pipeBytes("x", "ncells:1", {cell}), "does not start with a number"},
        {"a count run into a word", pipeBytes("x", "1ncells:1", {cell}), "does not start with"},
        {"zero cells", pipeBytes("x", "0 ncells:0", {cell}), "does not start with a number"},
        {"more cells named than present", pipeBytes("x", "3 ncells:3", {cell, cell}),
         "names 3 cells, the file holds 2"},
        {"a huge count", pipeBytes("x", "2000000000 ncells:2000000000", {cell}),
         "too short to hold them"},
        {"a cell cut short", pipeBytes("x", "2 ncells:2", {cell, cutCell}), "cell 2: the brush"},
        {"a cell with a wrong magic", pipeBytes("x", "2", {cell, wrongMagic}),
         "cell 2: this is not"},
        {"a cell of a huge size", pipeBytes("x", "1", {gbrBytes(2, 1, 99999, 1, "c", {0})}),
         "at most 16384"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(failureOf([&] { decodeGih(c.file); }), ::testing::HasSubstr(c.reason));
    }
}

// Each cell fits the limits, but centring them all on the largest would not.
TEST(GimpPipe, RefusesFramesBeyondTheChannelLimit) {
    // Each cell is 1 x 100 or 100 x 1, well within the side limit, but centring gives two 100 x
    // 100 frames.
    const Bytes tall = gbrBytes(2, 1, 100, 1, "t", Bytes(100, 1));
    const Bytes wide = gbrBytes(2, 100, 1, 1, "w", Bytes(100, 1));
    const Bytes file = pipeBytes("x", "2", {tall, wide});
    // 101 * 101 * 2 fits two 100 x 100 frames, each stored with its spare column and row; one byte
    // less is refused.
    EXPECT_NO_THROW(decodeGih(file, {16384, 101 * 101 * 2}));
    EXPECT_THROW(decodeGih(file, {16384, 101 * 101 * 2 - 1}), FormatError);
}

}  // namespace
}  // namespace wex::formats::testing
