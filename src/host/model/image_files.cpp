#include "host/model/image_files.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <cstring>

#include "host/codec/bmp.h"
#include "host/codec/targa.h"

namespace wex::host {
namespace {

// Largest file read whole: the largest picture plus room for headers and maps.
constexpr qint64 kMaxFileBytes = codec::kMaxPixelBytes + (qint64{1} << 20);

QString quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

ImageFileError cannotRead(const QString& path, const QString& why) {
    return ImageFileError(QStringLiteral("cannot read %1: %2").arg(quoted(path), why));
}
ImageFileError cannotWrite(const QString& path, const QString& why) {
    return ImageFileError(QStringLiteral("cannot write %1: %2").arg(quoted(path), why));
}

QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw cannotRead(path, file.errorString());
    if (file.size() > kMaxFileBytes)
        throw cannotRead(path, QStringLiteral("the file is too large"));
    return file.readAll();
}

codec::RgbaImage decodeWithCodec(const QString& path, ImageKind kind, int64_t maxPixels) {
    const QByteArray bytes = readWhole(path);
    try {
        return decodeImageBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                          static_cast<size_t>(bytes.size())),
                                kind, maxPixels);
    } catch (const ImageFileError& e) {
        throw cannotRead(path, e.reason());
    }
}

codec::RgbaImage decodeWithQt(const QString& path, int64_t maxPixels) {
    if (!QFileInfo(path).isFile()) throw cannotRead(path, QStringLiteral("no such file"));
    QImageReader reader(path);
    reader.setAllocationLimit(static_cast<int>(codec::kMaxPixelBytes >> 20));
    auto checkSize = [&](QSize size) {
        if (int64_t{size.width()} * size.height() > maxPixels)
            throw cannotRead(path, QStringLiteral("the picture is too large"));
    };
    checkSize(reader.size());  // before decoding, where the format tells the size up front
    const QImage read = reader.read();
    if (read.isNull()) throw cannotRead(path, reader.errorString());
    checkSize(read.size());
    const QImage rgba = read.convertToFormat(QImage::Format_RGBA8888);
    codec::RgbaImage image(rgba.width(), rgba.height());
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(image.pixel(0, y), rgba.constScanLine(y), rowBytes);
    return image;
}

void writeBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw cannotWrite(path, file.errorString());
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    if (!file.commit()) throw cannotWrite(path, file.errorString());
}

void writeWithQt(const QString& path, const QImage& image) {
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        throw cannotWrite(path, QStringLiteral("unknown picture format \"%1\"").arg(format));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw cannotWrite(path, file.errorString());
    QImageWriter writer(&file, format);
    if (!writer.write(image)) throw cannotWrite(path, writer.errorString());
    if (!file.commit()) throw cannotWrite(path, file.errorString());
}

}  // namespace

ImageKind imageKindOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp") || suffix == QLatin1String("dib")) return ImageKind::Bmp;
    if (suffix == QLatin1String("tga") || suffix == QLatin1String("targa")) return ImageKind::Targa;
    return ImageKind::Other;
}

codec::RgbaImage decodeImageBytes(std::span<const uint8_t> file, ImageKind kind,
                                  int64_t maxPixels) {
    if (kind == ImageKind::Other)
        throw ImageFileError(QStringLiteral("only BMP and Targa files are decoded from memory"));
    try {
        return kind == ImageKind::Bmp ? codec::decodeBmp(file, maxPixels)
                                      : codec::decodeTarga(file, maxPixels);
    } catch (const codec::CodecError& e) {
        const QString format =
            kind == ImageKind::Bmp ? QStringLiteral("BMP") : QStringLiteral("Targa");
        throw ImageFileError(QStringLiteral("not a valid %1 file: %2").arg(format, e.what()));
    }
}

codec::RgbaImage readImageFile(const QString& path, ImageKind kind, int64_t maxPixels) {
    return kind == ImageKind::Other ? decodeWithQt(path, maxPixels)
                                    : decodeWithCodec(path, kind, maxPixels);
}

void writeImageFile(const QString& path, const codec::RgbaImage& image) {
    try {
        switch (imageKindOf(path)) {
            case ImageKind::Bmp:
                return writeBytes(path, codec::encodeBmp(image, {32}));
            case ImageKind::Targa:
                return writeBytes(path, codec::encodeTarga(image, {32, true}));
            case ImageKind::Other:
                break;
        }
    } catch (const codec::CodecError& e) {
        throw cannotWrite(path, QString::fromStdString(e.what()));
    }
    const QImage view(image.pixels.data(), image.width, image.height, image.width * 4,
                      QImage::Format_RGBA8888);
    writeWithQt(path, view);
}

void writeGreyImage(const QString& path, const Plane& plane) {
    const QImage view(plane.data(), plane.xBound(), plane.yBound(), plane.stride(),
                      QImage::Format_Grayscale8);
    writeWithQt(path, view);
}

PlaneSet toPlanes(const codec::RgbaImage& image) {
    PlaneSet planes(image.width, image.height);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.pixel(x, y);
            for (int c = 0; c < 4; ++c)
                planes.channel(c)(x, y) = p[c];
        }
    return planes;
}

codec::RgbaImage toImage(const PlaneSet& planes) {
    codec::RgbaImage image(planes.r.xBound(), planes.r.yBound());
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            uint8_t* p = image.pixel(x, y);
            for (int c = 0; c < 4; ++c)
                p[c] = planes.channel(c)(x, y);
        }
    return image;
}

}  // namespace wex::host
