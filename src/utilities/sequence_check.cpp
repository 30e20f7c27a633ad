/*
 * Reads the picture size from the header of each BMP or Targa file of a frame sequence and checks
 * that the file is long enough for the pixel data its header describes. readImageSize reads the
 * first 34 bytes, enough for either header, and hands them to the parser for the kind.
 * checkSequenceFiles then requires every frame to match the first. Every failure throws
 * SequenceError with the file's name, so checking stops at the first bad file.
 */
#include "utilities/sequence_check.h"

#include <QFile>
#include <QFileInfo>

namespace wex {
namespace {

uint32_t littleEndian(const QByteArray& bytes, int offset, int size) {
    uint32_t v = 0;
    // The highest byte is shifted in first, so the bytes 0x34 0x12 give 0x1234.
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return v;
}

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw SequenceError(QString("\"%1\" %2.").arg(QFileInfo(path).fileName(), why).toStdString());
}

void requireLength(const QString& path, qint64 length, qint64 needed) {
    if (length < needed)
        fail(path, QString("is cut short: it holds %1 bytes of the %2 its header promises")
                       .arg(length)
                       .arg(needed));
}

ImageSize bmpSize(const QString& path, const QByteArray& head, qint64 length) {
    if (head.size() < 26 || !head.startsWith("BM")) fail(path, "is not a BMP file");
    const uint32_t dataOffset = littleEndian(head, 10, 4);
    const uint32_t infoSize = littleEndian(head, 14, 4);
    // A 12-byte info header holds a 16-bit unsigned width, height and bit count; any other size is
    // read with a signed 32-bit width and height and a compression field.
    const bool core = infoSize == 12;
    if (!core && head.size() < 34) fail(path, "is not a BMP file");
    const int64_t width = core ? littleEndian(head, 18, 2) : int32_t(littleEndian(head, 18, 4));
    int64_t height = core ? littleEndian(head, 20, 2) : int32_t(littleEndian(head, 22, 4));
    const uint32_t bits = littleEndian(head, core ? 24 : 28, 2);
    const uint32_t compression = core ? 0 : littleEndian(head, 30, 4);
    // A negative height marks rows stored top-down; the 64-bit value keeps the negation of
    // INT32_MIN from overflowing, and the check below then refuses it.
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        fail(path, QString("has no picture (%1 x %2 pixels)").arg(width).arg(height));
    const bool runLength = compression == 1 || compression == 2;
    // Run-length data has no fixed length, so only one byte past the data offset is required.
    if (runLength) {
        requireLength(path, length, int64_t{dataOffset} + 1);
    } else {
        // Rows are padded to 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 × 4 = 32 bytes.
        const int64_t rowBytes = (width * bits + 31) / 32 * 4;
        requireLength(path, length, int64_t{dataOffset} + rowBytes * height);
    }
    return {int32_t(width), int32_t(height)};
}

ImageSize targaSize(const QString& path, const QByteArray& head, qint64 length) {
    if (head.size() < 18) fail(path, "is not a Targa file");
    const uint32_t idLength = littleEndian(head, 0, 1);
    const uint32_t mapType = littleEndian(head, 1, 1);
    const uint32_t type = littleEndian(head, 2, 1);
    const uint32_t mapLength = littleEndian(head, 5, 2);
    const uint32_t mapEntryBits = littleEndian(head, 7, 1);
    const int32_t width = int32_t(littleEndian(head, 12, 2));
    const int32_t height = int32_t(littleEndian(head, 14, 2));
    const uint32_t bits = littleEndian(head, 16, 1);
    const bool known = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    if (!known || mapType > 1 || bits == 0 || bits > 32) fail(path, "is not a Targa file");
    if (width == 0 || height == 0)
        fail(path, QString("has no picture (%1 x %2 pixels)").arg(width).arg(height));
    const int64_t dataOffset =
        18 + int64_t{idLength} + (mapType == 1 ? int64_t{mapLength} * ((mapEntryBits + 7) / 8) : 0);
    // Types 9 to 11 are run-length compressed, so only one byte of data is required.
    if (type >= 9)
        requireLength(path, length, dataOffset + 1);
    else
        requireLength(path, length, dataOffset + int64_t{width} * height * ((bits + 7) / 8));
    return {width, height};
}

}  // namespace

ImageSize readImageSize(const QString& path, SequenceKind kind) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) fail(path, "cannot be read");
    const QByteArray head = file.read(34);
    const qint64 length = file.size();
    return kind == SequenceKind::Bmp ? bmpSize(path, head, length) : targaSize(path, head, length);
}

void checkSequenceFiles(const QStringList& paths, SequenceKind kind) {
    ImageSize first;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const ImageSize size = readImageSize(paths[i], kind);
        if (i == 0) first = size;
        if (size != first)
            fail(paths[i], QString("is %1 x %2 pixels, but the sequence's frames are %3 x %4 "
                                   "pixels. All the images must be the same size")
                               .arg(size.width)
                               .arg(size.height)
                               .arg(first.width)
                               .arg(first.height));
    }
}

}  // namespace wex
