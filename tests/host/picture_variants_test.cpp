// BMP, Targa and PNG files as ImageMagick and PIL write them, in every variant
// the host reads, loaded as the host loads a file and compared pixel by pixel
// with what a usual reader reads (picture_variants.py writes both and says
// which reader is the reference for which variant). PNG files must also read
// exactly as Qt's reader reads them, which the host used before.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "host/model/image_files.h"

namespace wex::host {
namespace {

struct Reference {
    int32_t width = 0;
    int32_t height = 0;
    QByteArray rgba;
};

Reference readReference(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    Reference r;
    std::memcpy(&r.width, bytes.constData(), 4);
    std::memcpy(&r.height, bytes.constData() + 4, 4);
    r.rgba = bytes.mid(8);
    return r;
}

Reference qtReading(const QString& path) {
    const QImage image = QImage(path).convertToFormat(QImage::Format_RGBA8888);
    Reference r{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
        r.rgba.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    return r;
}

// The first pixel where the planes and the reference differ, or an empty text.
std::string firstDifference(const PlaneSet& planes, const Reference& ref) {
    if (planes.r.xBound() != ref.width || planes.r.yBound() != ref.height)
        return "size " + std::to_string(planes.r.xBound()) + " x " +
               std::to_string(planes.r.yBound()) + ", expected " + std::to_string(ref.width) +
               " x " + std::to_string(ref.height);
    for (int32_t y = 0; y < ref.height; ++y)
        for (int32_t x = 0; x < ref.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const auto want = uint8_t(ref.rgba[4 * (y * ref.width + x) + c]);
                const uint8_t got = planes.channel(c)(x, y);
                if (got != want)
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                           std::to_string(c) + ": " + std::to_string(got) + ", expected " +
                           std::to_string(want);
            }
    return {};
}

TEST(PictureVariants, EveryVariantReadsAsTheUsualReadersReadIt) {
    QTemporaryDir dir;
    const QString script =
        qEnvironmentVariable("WEX_SOURCE_DIR") + "/tests/host/picture_variants.py";
    QProcess writer;
    writer.start("/usr/bin/python3", {script, dir.path()});
    ASSERT_TRUE(writer.waitForFinished(120000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString()
                                    << "(scripts/bootstrap installs ImageMagick and python3-pil)";
    QFile list(dir.filePath("variants.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = list.readAll().trimmed().split('\n');
    ASSERT_FALSE(lines.value(0).isEmpty()) << "no variants written";
    for (const QByteArray& line : lines) {
        const QString name = QString::fromLatin1(line.split(' ').value(0));
        const bool byQt = line.split(' ').value(1) == "Qt";
        const std::string what = line.toStdString();
        const QString path = dir.filePath(name);
        const Reference ref = byQt ? qtReading(path) : readReference(path + ".rgba");
        ASSERT_GT(ref.width, 0) << what;
        try {
            const PlaneSet planes = readPictureFile(path, imageKindOf(path), int64_t{1} << 20);
            EXPECT_EQ(firstDifference(planes, ref), "") << what;
            if (imageKindOf(path) == ImageKind::Png && !byQt)
                EXPECT_EQ(firstDifference(planes, qtReading(path)), "") << what << " (Qt)";
        } catch (const ImageFileError& e) {
            ADD_FAILURE() << what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace wex::host
