/*
 * Tests the Raw Saver window, which writes the host's picture as raw channel bytes to a file
 * chosen through the host's save request. The fixture redirects XDG_DATA_HOME to a temporary
 * folder, loads a 2 × 1 picture with known bytes and starts the window themed from a background
 * pen. Each test picks the channels and byte order, prepares the save answer, and checks the
 * written bytes, the host call sequence, the reported errors and whether the window closed. One
 * test re-themes the window over several colour schemes to check that the selected option stays
 * visible.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include "apps/Plainout_px/raw_saver_window.h"
#include "forms/controls.h"
#include "forms/kv_button.h"
#include "forms/timer.h"
#include "in_process_host.h"

namespace wex {
namespace {

class RawSaverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The default path offered in the save request is built under this folder, as the expected
        // call in SavesTheChosenLayoutAndCloses shows.
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        PlaneSet picture(2, 1);
        // Pixel 0 is 1, 2, 3, 4 and pixel 1 is 5, 6, 7, 8 across channels 0–3, so every written
        // byte can be traced to its source.
        const uint8_t px[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
                picture.channel(c)(x, 0) = px[x][c];
        h.model.setPicture(picture);
        h.model.setInterfacePen("background", 0x224466);
        ASSERT_TRUE(startPlainout(h.host, h.services));
        w = h.window<RawSaverWindow>("RawSaver");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        // A file that cannot be opened reads as "<missing>", which no expected content equals.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    testing::InProcessHost h;
    RawSaverWindow* w = nullptr;
    QTemporaryDir dir;
    QTemporaryDir dataHome;  // the per-user folders
};

TEST_F(RawSaverTest, StartsOnRgbLittleEndianThemedWithItsExtras) {
    EXPECT_EQ(w->caption(), "Raw Saver");
    EXPECT_EQ(w->channels(), RawChannels::RGB);
    EXPECT_EQ(w->byteOrder(), RawByteOrder::Little);
    for (QObject* o : {static_cast<QObject*>(w->rgb()), static_cast<QObject*>(w->big())})
        EXPECT_EQ(o->property("BackColor").toInt(), 0x224466);
}

TEST_F(RawSaverTest, SavesTheChosenLayoutAndCloses) {
    const QString path = dir.filePath("picture.raw");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The expected result is exactly 8 bytes, so the 1000-byte old file must be truncated, not
    // overwritten in place.
    old.write(QByteArray(1000, 'x'));  // an existing, longer file
    old.close();
    h.model.setAnswer("save", path);
    w->rgba()->click();
    w->big()->click();
    h.host.clear();
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);

    // RGBA big-endian: each pixel's first three bytes are reversed and the fourth stays last, so 1
    // 2 3 4 becomes 3 2 1 4.
    EXPECT_EQ(read(path), QByteArray("\x03\x02\x01\x04\x07\x06\x05\x08", 8));
    // The picture's buffers are read only after the save request returns a path.
    EXPECT_EQ(h.host.calls(),
              QStringList({"Wex_BufferHeight()", "Wex_BufferWidth()",
                           "Wex_RequestFile_save(\"Save a Raw file\", \"" + dataHome.path() +
                               "/wexfield/picture.raw\", "
                               "\"raw(*.raw)|*.raw|All files(*.*)|*.*\")",
                           "Wex_GetRBuffer()", "Wex_GetGBuffer()", "Wex_GetBBuffer()",
                           "Wex_GetABuffer()"}));
    EXPECT_FALSE(w->isLoaded());
}

// After theming, on a dark and on a light interface, the selected option
// button's indicator stands out from the unselected ones, which show the
// window's own colour inside their ring rather than a solid white dot.
TEST_F(RawSaverTest, OptionButtonsShowWhichIsSelectedInEveryScheme) {
    // Pens hold the colour as 0xBBGGRR, so 0x224466 means red 0x66, green 0x44, blue 0x22; the
    // text pen is black when the red byte is above 0x80.
    for (const int32_t background : {0x224466, 0x101010, 0xF0F0F0, 0xC0C0C0}) {
        h.model.setInterfacePen("background", background);
        h.model.setInterfacePen("text", (background & 0xFF) > 0x80 ? 0x000000 : 0xFFFFFF);
        // Calling the preferences callback directly re-themes the window with the pens just set.
        w->PrefsCallback(*w);
        // The indicator's middle: where the selected one has its dot.
        const auto middle = [](OptionButton* option) {
            const QImage image = option->grab().toImage();
            QStyleOptionButton opt;
            opt.initFrom(option);
            const QRect box =
                option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, option);
            return QColor(image.pixel(box.center()));
        };
        const QColor selected = middle(w->rgb()), unselected = middle(w->rgba());
        const QColor back =
            QColor(qRgb(background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF));
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        // The distance is a sum of channel differences: selected and unselected must differ by
        // more than 200, and the unselected centre must stay within 60 of the window colour.
        EXPECT_GT(distance(selected, unselected), 200) << std::hex << background;
        EXPECT_LT(distance(unselected, back), 60) << std::hex << background;
    }
}

TEST_F(RawSaverTest, ShowsThePicturesSize) {
    EXPECT_EQ(w->sizeLabel()->text(), "Picture: 2 x 1 pixels");
    EXPECT_TRUE(w->sizeLabel()->isVisible());
}

// A name without an extension gets ".raw"; one with any extension, or a dot
// only in a folder's name, is taken as it is.
TEST_F(RawSaverTest, ANameWithoutExtensionGetsRaw) {
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"pic", "pic.raw"},
        {"pic.bin", "pic.bin"},
        {"pic.RAW", "pic.RAW"},
        {"v1.2/pic", "v1.2/pic.raw"},
    };
    // The folder whose name contains a dot must exist for that case's file to be written.
    QDir(dir.path()).mkpath("v1.2");
    for (const auto& c : cases) {
        // Each save closes its window; the next case opens another.
        if (!w->isLoaded()) {
            // The closed window's pending deletion is processed before another start.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(startPlainout(h.host, h.services));
            w = h.window<RawSaverWindow>("RawSaver");
        }
        h.model.setAnswer("save", dir.filePath(c.chosen));
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        ASSERT_FALSE(w->isLoaded()) << c.chosen;
        // Six bytes: 2 pixels × 3 bytes in the default RGB layout.
        EXPECT_EQ(read(dir.filePath(c.written)).size(), 6) << c.chosen;
        if (QString(c.chosen) != c.written)
            EXPECT_FALSE(QFile::exists(dir.filePath(c.chosen))) << c.chosen;
    }
}

TEST_F(RawSaverTest, CancelledRequestWritesNothingAndCloses) {
    h.host.clear();
    // With no answer prepared the request comes back cancelled: no buffers are read, nothing is
    // written, and the window still closes.
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);  // no answer prepared: cancelled
    EXPECT_EQ(h.host.names(),
              QStringList({"Wex_BufferHeight", "Wex_BufferWidth", "Wex_RequestFile_save"}));
    EXPECT_FALSE(w->isLoaded());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(RawSaverTest, UnwritablePathIsNamedAndTheWindowStays) {
    const QString path = dir.filePath("no-such-folder/picture.raw");
    h.model.setAnswer("save", path);
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    ASSERT_EQ(h.serviceMessages().size(), 1);
    // The message gives the path and the system's reason, and the window stays open for another
    // try.
    EXPECT_EQ(h.serviceMessages()[0], "Cannot write \"" + path + "\": No such file or directory.");
    EXPECT_TRUE(w->isLoaded());
    // Another try with a good path works.
    h.model.setAnswer("save", dir.filePath("ok.raw"));
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    // RGB little-endian keeps each pixel's first three bytes in order and drops the fourth: 1 2 3
    // 5 6 7.
    EXPECT_EQ(read(dir.filePath("ok.raw")), QByteArray("\x01\x02\x03\x05\x06\x07", 6));
    EXPECT_FALSE(w->isLoaded());
}

TEST_F(RawSaverTest, ReadOnlyFileIsNamedAndKept) {
    const QString path = dir.filePath("locked.raw");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The file is made read-only, so the save must report it and leave "old" as it was.
    ASSERT_TRUE(old.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    h.model.setAnswer("save", path);
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    ASSERT_EQ(h.serviceMessages().size(), 1);
    EXPECT_EQ(h.serviceMessages()[0], "Cannot write \"" + path + "\": the file is read-only.");
    EXPECT_EQ(read(path), QByteArray("old"));
    EXPECT_TRUE(w->isLoaded());
}

TEST_F(RawSaverTest, CancelCloses) {
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(w->isLoaded());
}

TEST_F(RawSaverTest, RefreshTimerFiresOnceAfterLoad) {
    EXPECT_TRUE(w->refreshTimer()->isEnabled());
    EXPECT_EQ(w->refreshTimer()->interval(), 100);
    // The 100 ms timer turns itself off after firing; the extra 250 ms wait checks that it does
    // not fire a second time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->refreshTimer()->isEnabled(); }, 2000));
    QTest::qWait(250);
    EXPECT_EQ(h.services.callsOf("doEvents").size(), 1u);
}

}  // namespace
}  // namespace wex
