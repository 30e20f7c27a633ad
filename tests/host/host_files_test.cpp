/*
 * Checks how the host model reads and writes picture files. Generated BMP and Targa files must
 * load as the same pixels Qt gives for a PNG twin. Bad files must be refused with a HostError that
 * names the method, the path and a reason, must leave the brush as it was, and must not leave a
 * descriptor open. The remaining tests cover the sequence loader's call order, picture and brush
 * round trips, animated brushes saved by a numbered pattern, sprite sheets cut row by row, and
 * force fields saved as grey pictures. Every file goes through the fixture's `file()` paths, and
 * every call goes to the fixture's `model_`.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "codec_fixtures.h"
#include "host/codec/bmp.h"
#include "host/codec/targa.h"
#include "model_fixture.h"

namespace wex::host::testing {
namespace {

using namespace codec::fixtures;

// Counts the entries of /proc/self/fd as the number of open descriptors. It is only compared with
// an earlier count, so any descriptor the listing itself holds cancels out.
int openDescriptors() {
    return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

// An ASSERT failing here returns only from this helper, not from the calling test; the result of
// `write` is not checked.
void writeFile(const QString& path, const Bytes& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// The picture saved as PNG and read back, all through Qt: the reference each
// loaded file is compared with.
PlaneSet throughPng(const codec::RgbaImage& image, const QString& path) {
    // The QImage wraps the picture's bytes without copying them. Each row is `width * 4` bytes of
    // RGBA.
    const QImage view(image.pixels.data(), image.width, image.height, image.width * 4,
                      QImage::Format_RGBA8888);
    EXPECT_TRUE(view.save(path));
    // The PNG is read back from disk and converted to RGBA8888, so `pixelColor` yields the 8-bit
    // channel values that Qt's own decoding produced.
    const QImage back = QImage(path).convertToFormat(QImage::Format_RGBA8888);
    PlaneSet planes(back.width(), back.height());
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const QColor c = back.pixelColor(x, y);
            planes.r(x, y) = uint8_t(c.red());
            planes.g(x, y) = uint8_t(c.green());
            planes.b(x, y) = uint8_t(c.blue());
            planes.a(x, y) = uint8_t(c.alpha());
        }
    return planes;
}

// One generated file: `name` is both the file name and the label on a failed expectation, and
// `picture` is the image it must load as.
struct BrushFile {
    const char* name;
    Bytes bytes;
    codec::RgbaImage picture;
};

// A 24-bit BMP has no alpha, so the expected picture is the opaque form of `p`. The 32-bit
// variants keep alpha, with one stored top-down. The paletted files and the RLE8 file are checked
// against what their indexed source expands to.
std::vector<BrushFile> bmpFiles() {
    const codec::RgbaImage p = testPicture(9, 6);
    const Indexed indexed = indexedPicture(11, 5, 16);
    const Indexed rle = indexedPicture(15, 6, 120);
    return {
        {"bmp24.bmp", codec::encodeBmp(p, {24}), opaque(p)},
        {"bmp32.bmp", codec::encodeBmp(p, {32}), p},
        {"bmp32-top-down.bmp", codec::encodeBmp(p, {32, true}), p},
        {"bmp8.bmp", palettedBmp(indexed, 8), indexed.expected()},
        {"bmp4.bmp", palettedBmp(indexed, 4), indexed.expected()},
        {"rle8.bmp", rle8Bmp(rle.width, rle.height, rle.palette, rle8Codes(rle)), rle.expected()}};
}

std::vector<BrushFile> targaFiles() {
    const codec::RgbaImage p = testPicture(9, 6, true, 5);
    const Indexed indexed = indexedPicture(10, 4, 40);
    // A grey Targa needs one byte per pixel, so `grey` and the expected RGBA picture are built
    // side by side from the same values.
    Bytes grey;
    codec::RgbaImage greyPicture(6, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            // The first four columns are 200 and the rest are `30 * x + y`; for example x = 5, y =
            // 2 gives 152.
            grey.push_back(uint8_t(x < 4 ? 200 : 30 * x + y));
            uint8_t* px = greyPicture.pixel(x, y);
            // A grey pixel is expected as equal R, G and B with full alpha.
            px[0] = px[1] = px[2] = grey.back();
            px[3] = 255;
        }
    return {{"t24.tga", codec::encodeTarga(p, {24}), opaque(p)},
            {"t32.tga", codec::encodeTarga(p, {32}), p},
            {"t24-rle.tga", codec::encodeTarga(p, {24, true}), opaque(p)},
            {"t32-rle-top.tga", codec::encodeTarga(p, {32, true, true}), p},
            {"mapped.tga", mappedTarga(indexed, false, 5), indexed.expected()},
            {"mapped-rle.tga", mappedTarga(indexed, true, 0), indexed.expected()},
            {"grey.tga", greyTarga(6, 3, grey, false), greyPicture},
            {"grey-rle.tga", greyTarga(6, 3, grey, true), greyPicture}};
}

TEST_F(HostModelTest, BrushFilesOfEveryKindLoadAsTheirPngTwins) {
    HostModel& m = *model_;
    // Pairs each list of files with a pointer to the loader method, so both formats run through
    // the same checks.
    struct Loader {
        std::vector<BrushFile> files;
        void (HostModel::*load)(const QString&, bool);
    } loaders[] = {{bmpFiles(), &HostModel::Wex_LoadBMPtoBrush},
                   {targaFiles(), &HostModel::Wex_LoadTargatoBrush}};
    for (const Loader& loader : loaders)
        for (const BrushFile& f : loader.files) {
            // Passing true loads the brush without activating the custom brush (see the next
            // test).
            writeFile(file(f.name), f.bytes);
            (m.*loader.load)(file(f.name), true);
            // The PNG twin is saved beside the loaded file, with ".png" appended to its name.
            EXPECT_EQ(m.brush(), throughPng(f.picture, file(f.name) + QStringLiteral(".png")))
                << f.name;
            EXPECT_EQ(m.Wex_GetBrushWidth(), f.picture.width) << f.name;
            EXPECT_EQ(m.Wex_GetBrushHeight(), f.picture.height) << f.name;
        }
}

// The second argument decides activation: true loads the brush only, and false, the user's load,
// also activates it.
TEST_F(HostModelTest, OnlyAUserLoadActivatesTheBrush) {
    HostModel& m = *model_;
    writeFile(file("a.tga"), codec::encodeTarga(testPicture(4, 4)));
    m.Wex_LoadTargatoBrush(file("a.tga"), true);
    EXPECT_FALSE(m.customBrushActive());
    m.Wex_LoadTargatoBrush(file("a.tga"), false);
    EXPECT_TRUE(m.customBrushActive());
}

TEST_F(HostModelTest, BadBrushFilesAreRefusedNamingTheFileAndLeaveTheBrush) {
    HostModel& m = *model_;
    m.Wex_CreateEmptyBrush(3, 2);
    // Gives the brush known, non-empty content, so an unchanged brush can be told apart from a
    // cleared one.
    m.Wex_SetBrushRBuffer(patterned(3, 2, 1));
    const PlaneSet before = m.brush();
    const Bytes bmp = codec::encodeBmp(testPicture(6, 4), {24});
    const Bytes tga = codec::encodeTarga(testPicture(6, 4), {32, true});
    // One pixel wider than the host's largest allowed side.
    const Bytes huge = codec::encodeTarga(codec::RgbaImage(HostModel::kMaxSide + 1, 1));
    const QString fifo = file("pipe.bmp");
    // A FIFO and, below, /dev/zero exist as paths but are not regular files.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(dir_.path()).mkdir("folder.tga");
    // Counted after the FIFO and folder are made, so only descriptors opened by the loads can
    // change the count.
    const int descriptors = openDescriptors();
    struct Case {
        QString path;
        Bytes bytes;  // written to path first unless empty
        bool bmp;
        const char* reason;
    } cases[] = {
        {file("missing.bmp"), {}, true, "cannot read"},
        {file("cut.bmp"), Bytes(bmp.begin(), bmp.end() - 20), true, "truncated"},
        {file("cut.tga"), Bytes(tga.begin(), tga.begin() + 30), false, "truncated"},
        {file("header.bmp"), Bytes(bmp.begin(), bmp.begin() + 10), true, "truncated"},
        {file("png-as.bmp"), Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}, true, "not a valid BMP"},
        {file("bmp-as.tga"), bmp, false, "not a valid Targa"},
        {file("wide.tga"), huge, false, "each side may be 1 to 16384"},
        {fifo, {}, true, "not a regular file"},
        {"/dev/zero", {}, false, "not a regular file"},
        {file("folder.tga"), {}, false, "folder"},
    };
    for (const Case& c : cases) {
        // An empty byte list means the path is used as it already is: missing, a FIFO, a device or
        // a folder.
        if (!c.bytes.empty()) writeFile(c.path, c.bytes);
        const std::string name = c.path.toStdString();
        try {
            // Every case loads with false, the user's load, so the check after the catch also
            // proves a refusal never activates the brush.
            if (c.bmp)
                m.Wex_LoadBMPtoBrush(c.path, false);
            else
                m.Wex_LoadTargatoBrush(c.path, false);
            // Reaching this line means the loader returned without throwing.
            ADD_FAILURE() << name << " loaded";
        } catch (const HostError& e) {
            // The error must carry the loader's name, plus a reason that contains both the path
            // and the expected phrase.
            EXPECT_EQ(e.method(), c.bmp ? "Wex_LoadBMPtoBrush" : "Wex_LoadTargatoBrush");
            EXPECT_TRUE(e.reason().contains(c.path)) << e.reason().toStdString();
            EXPECT_TRUE(e.reason().contains(c.reason)) << e.reason().toStdString();
        }
        // Checked whether or not the load threw, so a failure never alters the brush.
        EXPECT_EQ(m.brush(), before) << name;
        EXPECT_FALSE(m.customBrushActive()) << name;
    }
    // A refused file whose descriptor is never closed raises the count above the one taken before
    // the loop.
    EXPECT_EQ(openDescriptors(), descriptors) << "a refused file stayed open";
}

// The sequence loader's calls: the first file as the brush, an animated brush
// of that size, then each file through the brush into its frame.
TEST_F(HostModelTest, SequenceOfFilesBecomesTheFramesOfAnAnimatedBrush) {
    HostModel& m = *model_;
    QStringList paths;
    std::vector<codec::RgbaImage> pictures;
    for (int i = 0; i < 3; ++i) {
        // Three 7 x 5 pictures that differ by their last argument, saved as a.bmp, b.bmp and
        // c.bmp.
        pictures.push_back(testPicture(7, 5, true, i * 2));
        paths << file(QStringLiteral("%1.bmp").arg(QChar('a' + i)));
        writeFile(paths.last(), codec::encodeBmp(pictures.back(), {32}));
    }
    const int32_t count = static_cast<int32_t>(paths.size());
    // The first file loads as the user's load so the brush has its size before the animated brush
    // is created.
    m.Wex_LoadBMPtoBrush(paths[0], false);
    // Passes `count - 1`, which is 2; `Wex_GetAnimbrush_Totalframes` later reports that same
    // number, not 3.
    m.Wex_CreateNewAnBr(count - 1);
    m.Wex_StatusOpen("Loading Sequence...");
    QList<double> percents;
    for (int32_t i = 0; i < count; ++i) {
        m.Wex_LoadBMPtoBrush(paths[i], true);
        // Each frame is filled by copying the brush's four channel buffers into frame i.
        m.Wex_SetAnimBrushRFrame(m.Wex_GetBrushRBuffer(), i);
        m.Wex_SetAnimBrushGFrame(m.Wex_GetBrushGBuffer(), i);
        m.Wex_SetAnimBrushBFrame(m.Wex_GetBrushBBuffer(), i);
        m.Wex_SetAnimBrushAFrame(m.Wex_GetBrushABuffer(), i);
        // The cursor moves on after every frame but the last, so it ends at 2.
        if (i < count - 1) m.Wex_Animbrush_Next();
        // The percent is `i / count * 100`: 0, 33.3 and 66.7 for three files; 100 is never sent.
        m.Wex_Status(double(i) / count * 100);
        percents << m.status().percent;
    }
    m.Wex_StatusClose();
    EXPECT_EQ(m.Wex_GetAnimbrush_Totalframes(), 2);
    EXPECT_EQ(m.animCursor(), 2);
    EXPECT_EQ(percents, QList<double>({0.0, 1.0 / 3 * 100, 2.0 / 3 * 100}));
    for (int32_t i = 0; i < count; ++i) {
        const PlaneSet expected = toPlanes(pictures[size_t(i)]);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.animBrush().channel(c).framePlane(i), expected.channel(c)) << i;
    }
    // A file of another size does not fit a frame.
    writeFile(file("d.bmp"), codec::encodeBmp(testPicture(8, 5), {32}));
    // An 8 x 5 brush does not match the 7 x 5 frames, so copying it into a frame throws.
    m.Wex_LoadBMPtoBrush(file("d.bmp"), true);
    EXPECT_THROW(m.Wex_SetAnimBrushRFrame(m.Wex_GetBrushRBuffer(), 0), HostError);
}

TEST_F(HostModelTest, PicturesRoundTripThroughEveryFileKind) {
    HostModel& m = *model_;
    const PlaneSet picture = toPlanes(testPicture(21, 13));
    m.setPicture(picture);
    // A force field is set so the check after the loop can show that loading a picture drops it.
    m.Wex_SetFF(Plane(21, 13), Plane(21, 13));
    // "p.PNG" checks that an upper-case extension selects the same format.
    for (const char* name : {"p.png", "p.bmp", "p.tga", "p.PNG"}) {
        m.savePicture(file(name));
        // Replacing the picture with 2 x 2 before each load means a load that did nothing would
        // fail the comparison.
        m.setPicture(PlaneSet(2, 2));
        m.loadPicture(file(name));
        EXPECT_EQ(m.picture(), picture) << name;
    }
    EXPECT_FALSE(m.forceFieldCreated());  // a loaded picture is a new buffer
    expectHostError([&] { m.savePicture(file("p.unknown")); }, "SavePicture",
                    "unknown picture format");
    // The missing folder makes the save fail, and the reason must quote the full path.
    expectHostError([&] { m.savePicture(file("no/such/folder/p.png")); }, "SavePicture",
                    file("no/such/folder/p.png"));
    expectHostError([&] { m.loadPicture(file("absent.png")); }, "LoadPicture", "absent.png");
    // A failed load keeps the picture that was there.
    EXPECT_EQ(m.picture(), picture);
}

TEST_F(HostModelTest, BrushesLoadSaveAndClear) {
    HostModel& m = *model_;
    // Saving with no custom brush is refused.
    expectHostError([&] { m.saveBrush(file("b.png")); }, "SaveBrush", "no custom brush");
    const PlaneSet brush = toPlanes(testPicture(6, 9));
    // 24 bytes per row is 6 pixels times 4 bytes; the temporary image lives until `save` returns.
    QImage(reinterpret_cast<const uchar*>(toImage(brush).pixels.data()), 6, 9, 24,
           QImage::Format_RGBA8888)
        .save(file("b.png"));
    m.loadBrush(file("b.png"));
    EXPECT_EQ(m.brush(), brush);
    EXPECT_TRUE(m.customBrushActive());
    // Saved as Targa and read back below after the brush is cleared, which checks both writing and
    // reading that format.
    m.saveBrush(file("b2.tga"));
    m.clearBrush();
    // Clearing the brush leaves its width 0 and deactivates it.
    EXPECT_EQ(m.Wex_GetBrushWidth(), 0);
    EXPECT_FALSE(m.customBrushActive());
    m.loadBrush(file("b2.tga"));
    EXPECT_EQ(m.brush(), brush);
}

TEST_F(HostModelTest, AnimatedBrushesLoadFromFramesAndSaveByPattern) {
    HostModel& m = *model_;
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << file(QStringLiteral("in%1.png").arg(i));
        m.setPicture(toPlanes(testPicture(5, 3, true, i)));
        m.savePicture(paths.last());
    }
    // Four frame files give a frame count of 3, again the index of the last frame.
    m.loadAnimBrush(paths);
    EXPECT_EQ(m.Wex_GetAnimbrush_Totalframes(), 3);
    EXPECT_EQ(m.brush(), toPlanes(testPicture(5, 3, true, 0)));  // the brush is frame 0
    // Returns the number of files written, one per frame; `%03d` gives out_000 to out_003.
    EXPECT_EQ(m.saveAnimBrush(file("out_%03d.bmp")), 4);
    for (int i = 0; i < 4; ++i) {
        m.loadBrush(file(QStringLiteral("out_%1.bmp").arg(i, 3, 10, QChar('0'))));
        EXPECT_EQ(m.brush(), toPlanes(testPicture(5, 3, true, i))) << i;
    }
    // `%%` is written as a literal percent sign.
    m.saveAnimBrush(file("pct%%_%d.png"));
    EXPECT_TRUE(QFile::exists(file("pct%_3.png")));
    // `%4i` pads the frame number to four places, so frame 2 becomes "   2".
    m.saveAnimBrush(file("sp%4i.png"));
    EXPECT_TRUE(QFile::exists(file("sp   2.png")));
    // The patterns cover no conversion, two conversions, a non-number conversion, an unfinished
    // one, a lone percent sign, a flag, an overflowing width and a width of 33; each is refused
    // with the same message.
    for (const char* bad : {"f.png", "f_%d_%d.png", "f_%s.png", "f_%.png", "%", "f_%-3d.png",
                            "f_%99999999999d.png", "f_%33d.png"})
        expectHostError([&] { m.saveAnimBrush(file(bad)); }, "SaveAnimBrush", "exactly one frame");

    m.clearAnimBrush();
    EXPECT_EQ(m.Wex_GetAnimbrush_Totalframes(), 0);
    // Once the animated brush is cleared, saving it is refused.
    expectHostError([&] { m.saveAnimBrush(file("x%d.png")); }, "SaveAnimBrush", "no animated");
}

TEST_F(HostModelTest, SpriteSheetBecomesTheAnimatedBrushRowByRow) {
    HostModel& m = *model_;
    const QString sheet = file("sheet.png");
    const PlaneSet picture = toPlanes(testPicture(10, 6, true, 2));
    m.setPicture(picture);
    m.savePicture(sheet);
    // A 10 x 6 sheet in 3 columns and 2 rows gives cells of 10/3 by 6/2, that is 3 x 3, and only 5
    // cells are taken.
    m.loadSpriteSheet(sheet, 3, 2, 5);  // cells of 3 x 3; the sixth cell is left out
    // Five frames, so the last frame index is 4.
    ASSERT_EQ(m.Wex_GetAnimbrush_Totalframes(), 4);
    EXPECT_EQ(m.animBrush().r.xBound(), 3);
    // Cells are numbered along rows, so frame 4 is row 1, column 1, at offset (3, 3). Its pixel
    // (1, 2) is therefore sheet pixel (4, 5).
    EXPECT_EQ(m.animBrush().g(1, 2, 4), picture.g(3 + 1, 3 + 2));  // frame 4: row 1, column 1
    // 2 x 2 is four cells, fewer than 5 images; the refusal leaves the earlier animated brush in
    // place.
    expectHostError([&] { m.loadSpriteSheet(sheet, 2, 2, 5); }, "LoadSpriteSheet",
                    "Invalid # of images");
    EXPECT_EQ(m.Wex_GetAnimbrush_Totalframes(), 4);
}

TEST_F(HostModelTest, AnimatedBrushFramesMustShareOneSize) {
    HostModel& m = *model_;
    m.setPicture(toPlanes(testPicture(5, 3)));
    m.savePicture(file("a.png"));
    m.setPicture(toPlanes(testPicture(5, 4)));
    m.savePicture(file("b.png"));
    expectHostError(
        [&] {
            m.loadAnimBrush({file("a.png"), file("b.png")});
        },
        "LoadAnimBrush", file("b.png") + "\" is 5 x 4 pixels, the first frame 5 x 3");
    expectHostError([&] { m.loadAnimBrush({}); }, "LoadAnimBrush", "no frame files");
    // Neither failed load leaves an animated brush or a brush behind.
    EXPECT_FALSE(m.hasAnimBrush());
    EXPECT_FALSE(m.hasBrush());
}

TEST_F(HostModelTest, ForceFieldSavesAsGreyPictures) {
    HostModel& m = *model_;
    // Saving is refused before any force field exists.
    expectHostError([&] { m.saveForceField(file("x.png"), file("y.png")); }, "SaveForceField",
                    "no force field");
    m.setPicture(PlaneSet(3, 2));
    Plane x(3, 2), y(3, 2);
    x(2, 1) = 200;
    y(0, 0) = 17;
    // Planes have a spare column and row beyond the picture; a value there must not reach the
    // saved file.
    x(3, 2) = 99;  // spare: not part of the picture
    m.Wex_SetFF(x, y);
    m.saveForceField(file("x.png"), file("y.png"));
    const QImage gx(file("x.png")), gy(file("y.png"));
    // The saved grey picture has the picture's size, without the spare column and row.
    EXPECT_EQ(gx.size(), QSize(3, 2));
    EXPECT_TRUE(gx.isGrayscale());
    EXPECT_EQ(qGray(gx.pixel(2, 1)), 200);
    EXPECT_EQ(qGray(gy.pixel(0, 0)), 17);
    // A field value never set is saved as 0.
    EXPECT_EQ(qGray(gy.pixel(1, 0)), 0);
}

}  // namespace
}  // namespace wex::host::testing
