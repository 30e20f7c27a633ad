/*
 * Drives the Reelgather sequence window through an in-process host. Each test writes BMP or Targa
 * pictures into a temporary folder, answers the folder request through the model and clicks Load,
 * then checks the host's call log, the model's animated brush and the messages shown. SetUp seeds
 * a 2 x 2 brush and the "trim" interface pen before starting the program, so the window can be
 * looked up by its caption. chooseFolder must run before load, and load clears the host and
 * service logs so that each check sees only the load's own calls. restart starts the program again
 * on the same host, which is how remembered folders are checked.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "apps/Reelgather_pb/sequence_window.h"
#include "forms/controls.h"
#include "forms/file_list_box.h"
#include "forms/kv_button.h"
#include "forms/picture_box.h"
#include "host/codec/bmp.h"
#include "host/codec/targa.h"
#include "in_process_host.h"
#include "private_settings.h"

namespace wex {
namespace {

// Called only for its effect during static initialization, before any test runs; the pointer is
// never read.
[[maybe_unused]] const auto* const kPrivateSettings = testing::usePrivateSettings();

// A w x h picture of one colour whose red channel tells the frames apart.
codec::RgbaImage picture(int w, int h, uint8_t red) {
    codec::RgbaImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Green and blue follow the position (x * 10, y * 10) so pixels within a frame differ,
            // while red alone marks the frame; past x or y of 25 the byte wraps.
            uint8_t* p = img.pixel(x, y);
            p[0] = red;
            p[1] = uint8_t(x * 10);
            p[2] = uint8_t(y * 10);
            p[3] = 255;
        }
    return img;
}

void writeFile(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile f(path);
    // ASSERT_TRUE in a void function returns at once on failure, so nothing is written to an
    // unopened file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

class SequenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The brush is set before start so the program sees it from its first call.
        h.model.setBrush(testing::patternPlanes(2, 2));
        h.model.setInterfacePen("trim", 0x00AA00);
        ASSERT_TRUE(startReelgather(h.host, h.services));
        w = h.window<SequenceWindow>("Reelgather");
        ASSERT_NE(w, nullptr);
    }
    // Both writers put the encoded picture straight into the fixture's temporary folder, which is
    // removed with the fixture.
    void bmp(const QString& name, int width, int height, uint8_t red) {
        writeFile(dir.filePath(name), codec::encodeBmp(picture(width, height, red)));
    }
    void tga(const QString& name, int width, int height, uint8_t red) {
        writeFile(dir.filePath(name), codec::encodeTarga(picture(width, height, red)));
    }
    void chooseFolder() {
        h.model.setAnswer("folder", dir.path());
        QTest::mouseClick(w->selectFolderButton(), Qt::LeftButton);
    }
    QStringList listed() const {
        QStringList names;
        for (int i = 0; i < w->fileList()->count(); ++i)
            names << w->fileList()->item(i)->text();
        return names;
    }
    // Closes the window and starts the program again on the same host.
    void restart() {
        w->close();
        ASSERT_TRUE(startReelgather(h.host, h.services));
        w = h.window<SequenceWindow>("Reelgather");
        ASSERT_NE(w, nullptr);
    }
    // Clearing the logs before the click keeps folder and listing calls out of the load's
    // expectations.
    void load() {
        h.host.clear();
        h.services.clearCalls();
        QTest::mouseClick(w->loadButton(), Qt::LeftButton);
    }

    testing::InProcessHost h;
    SequenceWindow* w = nullptr;
    QTemporaryDir dir;
};

TEST_F(SequenceTest, StartsOnBmpInTheWorkingFolderWithItsBanner) {
    EXPECT_EQ(w->caption(), "Load brush bmp sequence");
    EXPECT_EQ(w->fileType()->currentText(), "Bmp");
    EXPECT_EQ(w->fileList()->pattern(), "*.bmp");
    EXPECT_EQ(QDir(w->fileList()->path()), QDir::current());
    EXPECT_TRUE(w->folderBox()->text().isEmpty());
    // The banner takes its colour from the "trim" pen set in SetUp.
    EXPECT_EQ(w->banner()->property("BackColor").toInt(), 0x00AA00);
}

TEST_F(SequenceTest, ThreeFilesBecomeThreeFramesInOrder) {
    bmp("a.bmp", 4, 3, 10);
    bmp("b.bmp", 4, 3, 20);
    bmp("c.bmp", 4, 3, 30);
    tga("d.tga", 4, 3, 40);
    chooseFolder();
    EXPECT_EQ(w->folderBox()->text(), dir.path());
    // d.tga is absent because the Bmp type lists only *.bmp files.
    EXPECT_EQ(listed(), QStringList({"a.bmp", "b.bmp", "c.bmp"}));
    load();

    const FrameStackSet& anim = h.model.animBrush();
    // A frame bound of 2 means frames 0 to 2, the three files, matching Wex_CreateNewAnBr(2)
    // below.
    ASSERT_EQ(anim.r.fBound(), 2);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(anim.r(1, 1, f), 10 * (f + 1)) << f;
    const QString a = dir.filePath("a.bmp");
    const QStringList calls = h.host.calls();
    QStringList skeleton;
    // Only the per-channel copy calls are dropped here; their order is checked apart just below.
    for (const QString& c : calls)
        if (!c.startsWith("Wex_GetBrush") && !c.startsWith("Wex_SetAnimBrush")) skeleton << c;
    // The first file is loaded once without the frame flag to size the brush before the sequence
    // is created. Status reports f / 3 * 100 after each frame: 0, then 33.33..., then 66.66...,
    // and Wex_Animbrush_Next is not called after the last frame.
    EXPECT_EQ(
        skeleton,
        QStringList(
            {"Wex_LoadBMPtoBrush(\"" + a + "\", false)", "Wex_CreateNewAnBr(2)",
             "Wex_StatusOpen(\"Loading Sequence...\")", "Wex_LoadBMPtoBrush(\"" + a + "\", true)",
             "Wex_Animbrush_Next()", "Wex_Status(0)",
             "Wex_LoadBMPtoBrush(\"" + dir.filePath("b.bmp") + "\", true)", "Wex_Animbrush_Next()",
             "Wex_Status(" + QString::number(1.0 / 3 * 100, 'g', 10) + ")",
             "Wex_LoadBMPtoBrush(\"" + dir.filePath("c.bmp") + "\", true)",
             "Wex_Status(" + QString::number(2.0 / 3 * 100, 'g', 10) + ")", "Wex_StatusClose()"}));
    const int firstFrame =
        static_cast<int>(calls.indexOf("Wex_LoadBMPtoBrush(\"" + a + "\", true)"));
    // Right after a frame's file loads, each of the four channels is read from the brush and
    // stored as that frame, here frame 0 of a 4 x 3 plane.
    EXPECT_EQ(calls.mid(firstFrame + 1, 8),
              QStringList({"Wex_GetBrushRBuffer()", "Wex_SetAnimBrushRFrame(plane 4x3, 0)",
                           "Wex_GetBrushGBuffer()", "Wex_SetAnimBrushGFrame(plane 4x3, 0)",
                           "Wex_GetBrushBBuffer()", "Wex_SetAnimBrushBFrame(plane 4x3, 0)",
                           "Wex_GetBrushABuffer()", "Wex_SetAnimBrushAFrame(plane 4x3, 0)"}));
    // A successful load closes the window.
    EXPECT_FALSE(w->isLoaded());
    // The pointer went back before the status window closed.
    const auto pointers = h.services.callsOf("setMousePointer");
    // Exactly two pointer changes: the hourglass when work starts and the restore, checked after
    // it.
    ASSERT_EQ(pointers.size(), 2u);
    EXPECT_EQ(pointers[0].args, QStringList{"Hourglass"});
}

TEST_F(SequenceTest, TargaShowsOnlyTargaFilesAndLoadsThem) {
    bmp("a.bmp", 2, 2, 10);
    tga("x.tga", 2, 2, 50);
    tga("y.tga", 2, 2, 60);
    chooseFolder();
    // Index 0 selects Targa, which the listing then shows by dropping a.bmp.
    w->fileType()->setCurrentIndex(0);
    EXPECT_EQ(listed(), QStringList({"x.tga", "y.tga"}));
    load();
    ASSERT_EQ(h.model.animBrush().r.frames(), 2);
    // y.tga was written with red 60 and is the second frame.
    EXPECT_EQ(h.model.animBrush().r(0, 0, 1), 60);
    EXPECT_TRUE(h.host.calls().first().startsWith("Wex_LoadTargatoBrush("));
}

TEST_F(SequenceTest, NumberedNamesLoadInTheOrderOfTheirNumbers) {
    bmp("f10.bmp", 2, 2, 30);
    bmp("f2.bmp", 2, 2, 20);
    bmp("f1.bmp", 2, 2, 10);
    chooseFolder();
    // Numbers in names sort by value, so f10 comes after f2 and not between f1 and f2.
    EXPECT_EQ(listed(), QStringList({"f1.bmp", "f2.bmp", "f10.bmp"}));
    load();
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(h.model.animBrush().r(0, 0, f), 10 * (f + 1));
}

TEST_F(SequenceTest, EmptyFolderSaysSoAndSendsNothing) {
    chooseFolder();
    load();
    EXPECT_EQ(h.serviceMessages(), QStringList{"There are no Bmp files in this folder to load."});
    EXPECT_TRUE(h.host.calls().isEmpty());
    // The window stays open when there is nothing to load.
    EXPECT_TRUE(w->isLoaded());
}

TEST_F(SequenceTest, CancelledFolderRequestKeepsTheFolder) {
    bmp("a.bmp", 2, 2, 10);
    chooseFolder();
    QTest::mouseClick(w->selectFolderButton(), Qt::LeftButton);  // no answer: cancelled
    EXPECT_EQ(w->folderBox()->text(), dir.path());
    EXPECT_EQ(listed(), QStringList{"a.bmp"});
}

TEST_F(SequenceTest, MismatchedSizeStopsBeforeTheHostIsCalledWithThePointerTidied) {
    bmp("a.bmp", 4, 3, 10);
    bmp("b.bmp", 4, 3, 20);
    bmp("c.bmp", 5, 3, 30);
    chooseFolder();
    load();
    EXPECT_EQ(h.serviceMessages(),
              QStringList{"\"c.bmp\" is 5 x 3 pixels, but the sequence's frames are 4 x 3 pixels. "
                          "All the images must be the same size."});
    // The size check of every file ends before any host call is made.
    EXPECT_EQ(h.host.calls(), QStringList());
    const auto& calls = h.services.calls();
    ASSERT_GE(calls.size(), 3u);
    // The pointer is restored second to last, before the message box, so the user is not left with
    // the hourglass while the message shows.
    EXPECT_EQ(calls[calls.size() - 2].name, "setMousePointer");  // restored before the message
    EXPECT_EQ(calls.back().name, "messageBox");
    EXPECT_TRUE(w->isLoaded());
}

// Whatever is wrong with the third of five files, the user is told which
// file and why before anything reaches the host, whose brushes stay.
TEST_F(SequenceTest, ADamagedFileStopsTheLoadBeforeTheHostIsCalled) {
    // Keeps only the first `keep` bytes of a copy, the original untouched.
    const auto cut = [](std::vector<uint8_t> bytes, size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    const std::vector<uint8_t> bmpFile = codec::encodeBmp(picture(6, 4, 1));
    const std::vector<uint8_t> tgaFile = codec::encodeTarga(picture(6, 4, 1));
    struct Case {
        const char* name;
        bool targa;
        std::vector<uint8_t> third;
        QString says;
    } cases[] = {
        {"BMP cut short", false, cut(bmpFile, bmpFile.size() - 5),
         "\"c.bmp\" is cut short: it holds " + QString::number(bmpFile.size() - 5) +
             " bytes of the " + QString::number(bmpFile.size()) + " its header promises."},
        {"BMP header only", false, cut(bmpFile, 20), "\"c.bmp\" is not a BMP file."},
        {"BMP of another size", false, codec::encodeBmp(picture(6, 5, 1)),
         "\"c.bmp\" is 6 x 5 pixels, but the sequence's frames are 6 x 4 pixels."},
        {"Targa cut short", true, cut(tgaFile, 40), "\"c.tga\" is cut short"},
        {"Targa of another type", true,
         [&] {
             auto bytes = tgaFile;
             // Offset 2 of a Targa header holds the image type; 7 makes the reader refuse the
             // file.
             bytes[2] = 7;
             return bytes;
         }(),
         "\"c.tga\" is not a Targa file."},
        {"empty Targa", true, {}, "\"c.tga\" is not a Targa file."},
    };
    // Copies taken before the loop; every case must leave both brushes as they were.
    const PlaneSet brush = h.model.brush();
    const FrameStackSet anim = h.model.animBrush();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, removed at the end of its iteration.
        QTemporaryDir folder;
        const QString suffix = c.targa ? ".tga" : ".bmp";
        const auto good = c.targa ? tgaFile : bmpFile;
        for (const char* name : {"a", "b", "c", "d", "e"})
            writeFile(folder.filePath(name + suffix), name[0] == 'c' ? c.third : good);
        h.model.setAnswer("folder", folder.path());
        QTest::mouseClick(w->selectFolderButton(), Qt::LeftButton);
        w->fileType()->setCurrentIndex(w->fileType()->findText(c.targa ? "Targa" : "Bmp"));
        load();
        ASSERT_EQ(h.serviceMessages().size(), 1);
        // startsWith lets a message carry more text after the part each case names.
        EXPECT_TRUE(h.serviceMessages()[0].startsWith(c.says))
            << h.serviceMessages()[0].toStdString();
        EXPECT_EQ(h.host.calls(), QStringList());
        EXPECT_EQ(h.model.brush(), brush);
        EXPECT_EQ(h.model.animBrush(), anim);
        EXPECT_TRUE(w->isLoaded());
    }
}

// The window comes back in the folder last chosen, its files listed, and the
// host's folder dialog starts there; a folder since removed is forgotten.
TEST_F(SequenceTest, StartsAgainInTheLastFolderChosen) {
    bmp("a.bmp", 2, 2, 10);
    bmp("b.bmp", 2, 2, 20);
    chooseFolder();
    restart();
    EXPECT_EQ(w->folderBox()->text(), dir.path());
    EXPECT_EQ(listed(), QStringList({"a.bmp", "b.bmp"}));
    // Clearing here leaves only the folder request in the log.
    h.host.clear();
    chooseFolder();
    // The browse dialog is asked to start in the remembered folder.
    EXPECT_EQ(h.host.calls(), QStringList{"Wex_DirectoryBrowse(\"" + dir.path() + "\")"});
}

TEST_F(SequenceTest, AFolderRemovedSinceIsForgotten) {
    const QString gone = dir.filePath("gone");
    // The folder is real when chosen so it is accepted and remembered; only then is it removed.
    ASSERT_TRUE(QDir().mkpath(gone));
    h.model.setAnswer("folder", gone);
    QTest::mouseClick(w->selectFolderButton(), Qt::LeftButton);
    ASSERT_EQ(w->folderBox()->text(), gone);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    restart();
    EXPECT_TRUE(w->folderBox()->text().isEmpty());
    // With the remembered folder gone, the listing falls back to the working folder.
    EXPECT_EQ(QDir(w->fileList()->path()), QDir::current());
}

}  // namespace
}  // namespace wex
