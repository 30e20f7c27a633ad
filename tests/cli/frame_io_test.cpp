// Where the command line's frames come from and go to: animated brush files
// read as their cells and written cell by cell with the format's own bytes,
// and no output at all from a run that does not finish.
#include "cli/frame_io.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "formats/file_bytes.h"
#include "formats/gimp_pipe.h"

namespace wex::cli {
namespace {

FrameStackSet someFrames(int32_t w, int32_t h, int32_t count) {
    FrameStackSet f(w, h, count - 1);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                f.r(x, y, i) = static_cast<uint8_t>(x * 7 + i);
                f.g(x, y, i) = static_cast<uint8_t>(y * 13 + 2 * i);
                f.b(x, y, i) = static_cast<uint8_t>(x ^ y);
                f.a(x, y, i) = static_cast<uint8_t>(255 - 9 * i);
            }
    return f;
}

class FrameFiles : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir dir;
};

TEST_F(FrameFiles, AnImagePipeWrittenFrameByFrameHasTheFormatsBytes) {
    const FrameStackSet frames = someFrames(7, 5, 4);
    {
        auto sink = openSink(path("walk.gih"), 4, {});
        EXPECT_TRUE(sink->inOrder());
        for (int f = 0; f < 4; ++f)
            sink->write(f, frames.frame(f));
        sink->commit();
    }
    const std::vector<uint8_t> expected = formats::encodeGih(frames, "walk");
    EXPECT_EQ(formats::readFileBytes(path("walk.gih").toStdString(), 1 << 20), expected);

    // Read back as the inputs of a run, between two pictures.
    writePicture(path("a.png"), frames.frame(3));
    const FrameSource source = FrameSource::gather(
        {path("a.png").toStdString(), path("walk.gih").toStdString(), path("a.png").toStdString()});
    ASSERT_EQ(source.count(), 6);
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(source.read(f + 1), frames.frame(f)) << f;
    EXPECT_EQ(source.name(2), path("walk.gih") + " (cell 2)");
}

TEST_F(FrameFiles, ARunThatDoesNotFinishLeavesNothing) {
    const FrameStackSet frames = someFrames(6, 4, 3);
    for (const QString& output :
         {QString("seq_%03d.png"), QString("walk.gih"), QString("w.webp")}) {
        {
            auto sink = openSink(path(output), 3, {});
            sink->write(0, frames.frame(0));
            if (!sink->inOrder()) sink->write(2, frames.frame(2));
        }  // no commit: the run failed at frame 1
        EXPECT_TRUE(files().isEmpty())
            << output.toStdString() << ": " << files().join(' ').toStdString();
    }
}

TEST_F(FrameFiles, ABrokenImagePipeIsAFileErrorNamingIt) {
    QFile broken(path("broken.gih"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("walk\n3 ncells:3\nGIMP");
    broken.close();
    try {
        FrameSource::gather({path("broken.gih").toStdString()});
        ADD_FAILURE() << "a broken pipe was read";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("broken.gih"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace wex::cli
