/*
 * Tests the helpers around the host model: makePrivateFolder and defaultTempFolder for the temp
 * folder, and the demo data that fills a new host. Folder tests run inside their own QTemporaryDir
 * and read permissions with lstat, so links are seen as links. The demo tests check sizes, and
 * check that images vary where movement or smooth ramps are expected, instead of pinning pixel
 * values.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "host/model/demo_data.h"
#include "host/model/host_model.h"
#include "host/model/temp_folder.h"

namespace wex::host {
namespace {

// lstat reports a link itself rather than its target, which the link test relies on. A failed call
// is reported, and the zeroed mode is returned.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode;
}

// Each test gets a fresh temporary directory, and at() names paths inside it.
class PrivateFolder : public ::testing::Test {
  protected:
    QString at(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(PrivateFolder, IsMadeOrNarrowedToTheOwnerAlone) {
    // The trailing separator is dropped from the returned path.
    EXPECT_EQ(makePrivateFolder(at("new/")), at("new"));
    EXPECT_EQ(modeOf(at("new")) & 0777, 0700u);
    // A folder created open to others beforehand is narrowed to 0700 rather than refused.
    ASSERT_EQ(::mkdir(QFile::encodeName(at("open")).constData(), 0755), 0);
    EXPECT_EQ(makePrivateFolder(at("open")), at("open"));
    EXPECT_EQ(modeOf(at("open")) & 0777, 0700u);
}

TEST_F(PrivateFolder, RefusesLinksFilesAndOtherUsersFolders) {
    QDir().mkdir(at("target"));
    ASSERT_TRUE(QFile::link(at("target"), at("link")));
    // The link is refused and left in place, not replaced by a folder.
    EXPECT_THROW(makePrivateFolder(at("link")), FolderError);
    EXPECT_TRUE(S_ISLNK(modeOf(at("link"))));
    QFile file(at("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_THROW(makePrivateFolder(at("file")), FolderError);
    // Missing parents are not created.
    EXPECT_THROW(makePrivateFolder(at("missing/parent/x")), FolderError);
    if (::geteuid() == 0) {  // only root can plant a folder owned by someone else
        QDir().mkdir(at("foreign"));
        ASSERT_EQ(::chown(QFile::encodeName(at("foreign")).constData(), 65534, 65534), 0);
        EXPECT_THROW(makePrivateFolder(at("foreign")), FolderError);
    }
}

// Each place taken by a planted link moves the folder on to the next.
TEST_F(PrivateFolder, DefaultSkipsPlantedLinks) {
    // Both variables are pointed into the test directory and set back to the saved values at the
    // end.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTmp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(at("run")));
    qputenv("TMPDIR", QFile::encodeName(at("tmp")));
    QDir().mkpath(at("run"));
    QDir().mkpath(at("tmp"));
    QDir().mkpath(at("target"));
    const QString perUser = at(QStringLiteral("tmp/wexfield-%1").arg(::geteuid()));

    // The first choice is wexfield under the runtime directory.
    EXPECT_EQ(defaultTempFolder(), at("run/wexfield"));
    QDir(at("run/wexfield")).removeRecursively();
    ASSERT_TRUE(QFile::link(at("target"), at("run/wexfield")));
    // With that place taken by a link, the per-user wexfield-<euid> folder under TMPDIR is used.
    EXPECT_EQ(defaultTempFolder(), perUser);
    QDir(perUser).removeRecursively();
    ASSERT_TRUE(QFile::link(at("target"), perUser));
    // With both places taken, a new name with the same prefix is made, and it is a real 0700
    // directory.
    const QString fresh = defaultTempFolder();
    EXPECT_TRUE(fresh.startsWith(at("tmp/wexfield-"))) << fresh.toStdString();
    EXPECT_NE(fresh, perUser);
    EXPECT_TRUE(S_ISDIR(modeOf(fresh)));
    EXPECT_EQ(modeOf(fresh) & 0777, 0700u);

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTmp);
}

TEST(DemoData, PictureBrushAndAnimatedBrushHaveTheirSizes) {
    const PlaneSet picture = demo::picture();
    EXPECT_EQ(picture.r.xBound(), 640);
    EXPECT_EQ(picture.r.yBound(), 480);
    std::set<uint8_t> reds(picture.r.data(), picture.r.data() + picture.r.size());
    EXPECT_GT(reds.size(), 150u);  // gradients, not flat fills
    EXPECT_EQ(picture.a(320, 240), 255);

    // The picture is a sprite sheet: every cell moves on from the one before.
    auto cell = [&](int i) {
        // Cell i sits at column i mod kSheetAcross and row i div kSheetAcross of the grid, counted
        // in cells.
        const int left = i % demo::kSheetAcross * demo::kSheetCellWidth;
        const int top = i / demo::kSheetAcross * demo::kSheetCellHeight;
        std::vector<uint8_t> bytes;
        for (int y = top; y < top + demo::kSheetCellHeight; ++y)
            for (int x = left; x < left + demo::kSheetCellWidth; ++x)
                bytes.push_back(picture.g(x, y));
        return bytes;
    };
    // The cells cover the 640 x 480 picture exactly.
    EXPECT_EQ(demo::kSheetAcross * demo::kSheetCellWidth, 640);
    EXPECT_EQ(demo::kSheetDown * demo::kSheetCellHeight, 480);
    // Each cell's green channel differs from that of the cell before it.
    for (int i = 1; i < demo::kSheetAcross * demo::kSheetDown; ++i)
        EXPECT_NE(cell(i), cell(i - 1)) << i;

    const PlaneSet brush = demo::brush();
    EXPECT_EQ(brush.a.xBound(), 64);
    EXPECT_EQ(brush.a(32, 32), 255);  // opaque middle
    EXPECT_EQ(brush.a(0, 0), 0);      // clear corners
    // A hard edge: between clear and opaque only the pixels the edge crosses.
    int opaque = 0, between = 0;
    // Over the 64 x 64 brush there must be more than 1000 fully opaque pixels and fewer than 250
    // partial ones.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            opaque += brush.a(x, y) == 255;
            between += brush.a(x, y) != 0 && brush.a(x, y) != 255;
        }
    EXPECT_GT(opaque, 1000);
    EXPECT_LT(between, 250);

    const FrameStackSet anim = demo::animBrush();
    EXPECT_EQ(anim.r.xBound(), 64);
    // fBound 29 means frames 0 to 29, thirty in all, which the loop below walks.
    EXPECT_EQ(anim.r.fBound(), 29);
    for (int32_t f = 1; f < 30; ++f) {  // every frame moves on from the one before
        EXPECT_NE(anim.a.framePlane(f), anim.a.framePlane(f - 1)) << f;
        // Besides alpha, at least one of red, green and blue must change from frame to frame.
        const bool recoloured = anim.r.framePlane(f) != anim.r.framePlane(f - 1) ||
                                anim.g.framePlane(f) != anim.g.framePlane(f - 1) ||
                                anim.b.framePlane(f) != anim.b.framePlane(f - 1);
        EXPECT_TRUE(recoloured) << f;
    }
}

TEST(DemoData, LoadsIntoTheHost) {
    QTemporaryDir dir;
    HostModel model(HostModel::Options{dir.filePath("t")});
    // demo::load sets the demo picture, brush and animated brush, and activates the custom brush.
    demo::load(model);
    EXPECT_EQ(model.picture(), demo::picture());
    EXPECT_EQ(model.Wex_GetBrushWidth(), 64);
    EXPECT_TRUE(model.customBrushActive());
    EXPECT_EQ(model.Wex_GetAnimbrush_Totalframes(), 29);
    EXPECT_EQ(model.Wex_GetAnimbrush_A(), demo::animBrush().a);
}

TEST(DemoData, GradientsRunFromEntryZeroTo255) {
    for (const Plane& g : demo::gradients()) {
        int changes = 0;
        // Counts the steps from x 1 to 255 where any of rows 0 to 2 changes; more than 100 rules
        // out a few flat bands.
        for (int32_t x = 1; x <= 255; ++x)
            changes += g(x, 0) != g(x - 1, 0) || g(x, 1) != g(x - 1, 1) || g(x, 2) != g(x - 1, 2);
        EXPECT_GT(changes, 100);  // a smooth ramp, not a few bands
    }
}

TEST(DemoData, PaperTilesAroundTheFlatLevel) {
    const Plane bump = demo::paperBump();
    int64_t sum = 0, seamStep = 0, innerStep = 0;
    for (int32_t y = 0; y < 128; ++y) {
        for (int32_t x = 0; x < 128; ++x)
            sum += bump(x, y);
        // seamStep adds the jump between the first and last column of each row, and innerStep the
        // jump between two middle columns.
        seamStep += std::abs(bump(0, y) - bump(127, y));
        innerStep += std::abs(bump(64, y) - bump(63, y));
    }
    // The mean height must be within 12 of 128.
    EXPECT_NEAR(double(sum) / (128 * 128), 128, 12);
    // The +128 slack lets a nearly flat paper pass even when innerStep is close to 0.
    EXPECT_LT(seamStep, 2 * innerStep + 128);  // no edge where the tiles meet
}

}  // namespace
}  // namespace wex::host
