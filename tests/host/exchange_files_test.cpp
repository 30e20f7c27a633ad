/*
 * Exercises the host model's file exchange directly on the model from the HostModelTest fixture,
 * with no bus in between. Brushes go out and back through GBR and PNG, animated brushes through
 * image pipes, animated WebP and numbered pictures, and the files are decoded again to compare
 * with what the model held. Bad input files must be refused with the file's name and a reason,
 * leaving both brushes as they were and emitting no changed signal. Failed exports must leave any
 * earlier file untouched and nothing beside it. Force fields leave as a text vector field whose
 * header carries the size and bounds, or as a flow-map picture of the raw field bytes.
 */
#include "host/model/exchange_files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include "format_fixtures.h"
#include "formats/animated_webp.h"
#include "formats/file_bytes.h"
#include "model_fixture.h"

namespace wex::host::testing {
namespace {

using formats::testing::Bytes;
using formats::testing::gbrBytes;
using formats::testing::patternFrames;
using formats::testing::patternPlanes;

// QFile::encodeName turns the name into the local 8-bit file-system encoding, so names with
// umlauts reach the disk as the platform spells them.
std::filesystem::path fsPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void writeFile(const QString& path, const Bytes& bytes) {
    formats::testing::writeAll(fsPath(path), bytes);
}

Bytes readFile(const QString& path) {
    return formats::testing::readAll(fsPath(path));
}

// An imported animated brush also becomes the still brush, and this builds that expected still
// brush from frame 0 of each of the four channels.
PlaneSet firstFrame(const FrameStackSet& frames) {
    PlaneSet p;
    for (int c = 0; c < 4; ++c)
        p.channel(c) = frames.channel(c).framePlane(0);
    return p;
}

struct Size {
    int32_t width, height;
};
// A single pixel, an odd size of 7 x 3, and a large square.
const Size kSizes[] = {{1, 1}, {7, 3}, {512, 512}};

TEST_F(HostModelTest, BrushRoundTripsThroughItsFiles) {
    HostModel& m = *model_;
    uint32_t seed = 3;
    // Each pass gets its own seed, so a picture left from an earlier pass with the same file name
    // cannot match by chance.
    for (const Size s : kSizes)
        for (const char* name : {"Pinsel äöü.gbr", "brush.PNG"}) {
            SCOPED_TRACE(::testing::Message() << name << " " << s.width << " x " << s.height);
            const PlaneSet brush = patternPlanes(s.width, s.height, seed++);
            m.setBrush(brush);
            exportBrush(m, file(name));
            m.clearBrush();
            importBrush(m, file(name));
            EXPECT_TRUE(m.brush() == brush);
            EXPECT_TRUE(m.customBrushActive());
        }
}

TEST_F(HostModelTest, AGreyBrushImportsAsBlackPaint) {
    HostModel& m = *model_;
    // A two-pixel brush with one grey byte per pixel; the greys must come back as alpha, with the
    // colour channels black.
    writeFile(file("grey.gbr"), gbrBytes(1, 2, 1, 1, "grey", {40, 255}));
    importBrush(m, file("grey.gbr"));
    EXPECT_EQ(m.brush().a(0, 0), 40);
    EXPECT_EQ(m.brush().a(1, 0), 255);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(m.brush().channel(c)(1, 0), 0);
}

TEST_F(HostModelTest, AnimBrushRoundTripsThroughAnImagePipe) {
    HostModel& m = *model_;
    uint32_t seed = 30;
    for (const Size s : kSizes) {
        SCOPED_TRACE(::testing::Message() << s.width << " x " << s.height);
        const FrameStackSet frames = patternFrames(s.width, s.height, 3, seed++);
        m.setAnimBrush(frames);
        EXPECT_EQ(exportAnimBrush(m, file("Funken ü.gih")), 1);
        m.clearAnimBrush();
        m.clearBrush();
        EXPECT_EQ(importAnimBrush(m, file("Funken ü.gih")), QString());
        EXPECT_TRUE(m.animBrush() == frames);
        EXPECT_TRUE(m.brush() == firstFrame(frames));
    }
}

TEST_F(HostModelTest, AnImagePipeOfMixedCellsSaysSo) {
    HostModel& m = *model_;
    // Pipe text of a name line and a cell count of 2, followed by a 3 x 3 cell and a 1 x 1 cell.
    Bytes pipe = {'m', '\n', '2', '\n'};
    for (const Bytes& cell :
         {gbrBytes(2, 3, 3, 1, "a", Bytes(9, 1)), gbrBytes(2, 1, 1, 1, "b", {9})})
        pipe.insert(pipe.end(), cell.begin(), cell.end());
    writeFile(file("mixed.gih"), pipe);
    const QString note = importAnimBrush(m, file("mixed.gih"));
    // The note names the file and the frame size that the differing cells were fitted into.
    EXPECT_TRUE(note.contains("mixed.gih") && note.contains("3 x 3")) << note.toStdString();
    // In the second frame the 1 x 1 cell sits at the middle of the 3 x 3 frame, and the rest of
    // that frame stays 0.
    EXPECT_EQ(m.animBrush().a(1, 1, 1), 9);
    EXPECT_EQ(m.animBrush().a(0, 0, 1), 0);
}

// The animated WebP, decoded again with libwebp's demuxer: the frames in
// order, each shown for the host's playback time.
TEST_F(HostModelTest, AnimatedWebpShowsTheFramesAtThePlaybackRate) {
    HostModel& m = *model_;
    const FrameStackSet frames = patternFrames(9, 5, 4, 77);
    m.setAnimBrush(frames);
    EXPECT_EQ(exportAnimBrush(m, file("sparks.webp")), 1);
    const formats::WebpAnimation back = formats::decodeAnimatedWebp(readFile(file("sparks.webp")));
    EXPECT_TRUE(back.frames == frames);
    // Every frame carries the same delay, and a loop count of 0 means the animation repeats
    // without end.
    EXPECT_EQ(back.delaysMs, std::vector<int32_t>(4, kAnimPlaybackMs));
    EXPECT_EQ(back.loopCount, 0u);
}

TEST_F(HostModelTest, AnimBrushExportsAsNumberedPictures) {
    HostModel& m = *model_;
    const FrameStackSet frames = patternFrames(4, 3, 3, 5);
    m.setAnimBrush(frames);
    // The %02d in the name is replaced by the frame number from 00, and the return value counts
    // the files written, 3 here.
    EXPECT_EQ(exportAnimBrush(m, file("f_%02d.png")), 3);
    m.clearAnimBrush();
    m.loadAnimBrush({file("f_00.png"), file("f_01.png"), file("f_02.png")});
    EXPECT_TRUE(m.animBrush() == frames);
}

// Bad files are refused naming the file and the reason; the host keeps its
// brushes and announces no change.
TEST_F(HostModelTest, BadFilesLeaveTheHostAsItWas) {
    HostModel& m = *model_;
    const PlaneSet brush = patternPlanes(3, 2, 1);
    const FrameStackSet anim = patternFrames(2, 2, 2, 2);
    m.setBrush(brush);
    m.setAnimBrush(anim);
    // A valid 2 x 2 cell used both as a brush file to cut short and as the cell repeated by the
    // pipe lambda.
    const Bytes cell = gbrBytes(2, 2, 2, 4, "c", Bytes(16, 1));
    Bytes wrongMagic = gbrBytes(2, 1, 1, 1, "b", {1});
    // Changing one byte of the brush's magic must be refused as a wrong magic.
    wrongMagic[20] = 'g';
    const auto pipe = [&](const char* head, int cells) {
        Bytes b(head, head + std::strlen(head));
        for (int i = 0; i < cells; ++i)
            b.insert(b.end(), cell.begin(), cell.end());
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;  // empty: no file at all
        bool anim;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.gbr", {}, false, "No such file"},
        {"truncated.gbr", Bytes(cell.begin(), cell.end() - 3), false, "cut short"},
        {"magic.gbr", wrongMagic, false, "magic"},
        {"zero.gbr", gbrBytes(2, 0, 5, 1, "z", {}), false, "side of 0"},
        {"huge.gbr", gbrBytes(2, 16385, 1, 1, "h", Bytes(16385, 0)), false, "at most 16384"},
        {"header.gbr", Bytes{0, 0, 1, 0, 0, 0,   0,   2,   0,   0, 0, 1, 0, 0, 0,
                             1, 0, 0, 0, 1, 'G', 'I', 'M', 'P', 0, 0, 0, 0, 0},
         false, "runs past the end"},
        {"missing.gih", {}, true, "No such file"},
        {"short.gih", pipe("s\n3 ncells:3\n", 2), true, "names 3 cells, the file holds 2"},
        {"count.gih", pipe("s\n900000000\n", 1), true, "too short"},
        {"text.gih", pipe("s\nnone\n", 1), true, "number of cells"},
        {"pictures.png", {1, 2, 3}, true, "cannot tell the format"},
    };
    // Counts changed signals across every case; none may be emitted for a refused file.
    QSignalSpy changes(&m, &HostModel::changed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases with no bytes write no file, so the import meets a missing path.
        if (!c.bytes.empty()) writeFile(file(c.name), c.bytes);
        const char* method = c.anim ? "ImportAnimBrush" : "ImportBrush";
        const auto import = [&] {
            if (c.anim)
                importAnimBrush(m, file(c.name));
            else
                importBrush(m, file(c.name));
        };
        // Each case is checked twice, once for the reason and once for the file name in the
        // message.
        expectHostError(import, method, c.reason);
        expectHostError(import, method, c.name);
    }
    EXPECT_TRUE(m.brush() == brush);
    EXPECT_TRUE(m.animBrush() == anim);
    EXPECT_EQ(changes.count(), 0);
}

// A write that fails leaves the file that was there, and nothing beside it.
TEST_F(HostModelTest, FailedExportsLeaveNoHalfWrittenFile) {
    HostModel& m = *model_;
    // A frame 16384 pixels wide, one more than WebP allows, so the WebP export must fail after the
    // old file is already in place.
    m.setAnimBrush(FrameStackSet(16384, 1, 1));  // too wide for WebP
    const Bytes old = {'o', 'l', 'd'};
    writeFile(file("anim.webp"), old);
    expectHostError([&] { exportAnimBrush(m, file("anim.webp")); }, "ExportAnimBrush",
                    "anim.webp\": WebP pictures have sides of at most 16383");
    expectHostError([&] { exportBrush(m, file("none.gbr")); }, "ExportBrush", "no custom brush");
    expectHostError([&] { exportForceField(m, file("none.fga")); }, "ExportForceField",
                    "no force field");
    expectHostError([&] { exportAnimBrush(m, file("no/folder/a.gih")); }, "ExportAnimBrush",
                    "no/folder/a.gih");
    expectHostError([&] { exportAnimBrush(m, file("a.gif")); }, "ExportAnimBrush",
                    "cannot tell the format");
    // A name pattern with two number fields is refused, because exactly one is allowed.
    expectHostError([&] { exportAnimBrush(m, file("f_%d_%d.png")); }, "ExportAnimBrush",
                    "exactly one frame number");
    expectHostError([&] { exportBrush(m, file("none.png")); }, "ExportBrush", "no custom brush");
    expectHostError([&] { importBrush(m, file("none.png")); }, "ImportBrush", "none.png");
    // The failed WebP write kept the old three bytes, and the directory lists no file other than
    // anim.webp.
    EXPECT_EQ(readFile(file("anim.webp")), old);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"anim.webp"});
}

// Puts a 4 x 3 field on a 4 x 3 picture, with each y byte equal to 255 minus the x byte at the
// same pixel, so the two components of every vector differ.
struct FieldHost {
    explicit FieldHost(HostModel& m) {
        m.setPicture(PlaneSet(4, 3));
        Plane x(4, 3), y(4, 3);
        const uint8_t xs[] = {0, 64, 128, 192, 255, 129, 127, 1, 128, 128, 32, 224};
        for (int i = 0; i < 12; ++i) {
            x(i % 4, i / 4) = xs[i];
            y(i % 4, i / 4) = uint8_t(255 - xs[i]);
        }
        m.Wex_SetFF(x, y);
        m.Wex_SetFFSettings(0.5f, 0.05f, 0, 0, 0);
    }
};

TEST_F(HostModelTest, ForceFieldExportsAsVectorFieldWithPowerAndBounds) {
    HostModel& m = *model_;
    const FieldHost field(m);
    exportForceField(m, file("field.fga"));
    exportForceField(m, file("box.FGA"), readFieldBounds("-1, -2, -3, 1 2 3"));
    const auto lines = [&](const char* name) {
        const Bytes b = readFile(file(name));
        return QString::fromLatin1(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()))
            .split('\n');
    };
    const QStringList picture = lines("field.fga"), box = lines("box.FGA");
    // Three header lines, twelve vectors, and an empty last piece after the final newline.
    ASSERT_EQ(picture.size(), 3 + 12 + 1);  // ends with a newline
    // The default bounds are half the picture size each way, -2 to 2 and -1.5 to 1.5, and -0.5 to
    // 0.5 in depth; x byte 0 gives -0.5 and y byte 255 gives 0.49609375, i.e. (b - 128) / 256.
    EXPECT_EQ(picture.mid(0, 4),
              (QStringList{"4, 3, 1,", "-2, -1.5, -0.5,", "2, 1.5, 0.5,", "-0.5, 0.49609375, 0,"}));
    EXPECT_EQ(picture[6], "0.25, -0.25390625, 0,");
    EXPECT_EQ(box.mid(0, 3), (QStringList{"4, 3, 1,", "-1, -2, -3,", "1, 2, 3,"}));
    // Explicit bounds change only the header; the vectors are written alike.
    EXPECT_EQ(box.mid(3), picture.mid(3));
}

TEST_F(HostModelTest, FieldBoundsAreSixNumbersEachMaximumAboveItsMinimum) {
    const struct {
        const char* text;
        bool good;
    } cases[] = {{"-1 -2 -3 1 2 3", true}, {" -1,-2,-3, 1,2,3 ", true}, {"0 0 0 1e3 1 0.5", true},
                 {"-1 -2 -3 1 2", false},  {"-1 -2 -3 1 2 3 4", false}, {"1 0 0 1 1 1", false},
                 {"0 0 0 1 1 nan", false}, {"0 0 0 1 1 inf", false},    {"a b c d e f", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.good)
            EXPECT_EQ(readFieldBounds(fieldBoundsText(readFieldBounds(c.text))).max,
                      readFieldBounds(c.text).max);
        else
            expectHostError([&] { readFieldBounds(c.text); }, "ExportForceField", "six numbers");
    }
}

// Each flow-map pixel holds the field's x byte in red and its y byte in green, with blue 0 and
// full alpha.
TEST_F(HostModelTest, FlowMapPixelsAreTheFieldBytes) {
    HostModel& m = *model_;
    const FieldHost field(m);
    exportForceField(m, file("flow.png"));
    const QImage map(file("flow.png"));
    ASSERT_EQ(map.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const QColor c = map.pixelColor(x, y);
            EXPECT_EQ(c.red(), m.forceFieldX()(x, y));
            EXPECT_EQ(c.green(), m.forceFieldY()(x, y));
            EXPECT_EQ(c.blue(), 0);
            EXPECT_EQ(c.alpha(), 255);
        }
}

}  // namespace
}  // namespace wex::host::testing
