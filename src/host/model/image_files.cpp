/*
 * Reads picture files into four channel Planes and writes RGBA images out, choosing by file suffix
 * between the host's own codecs and Qt's image plug-ins. Reading opens the path once as a
 * PictureFile, which refuses non-regular or oversized files before a byte is read. The file is
 * then either streamed through FileSource into a codec, or its descriptor is handed to a QFile for
 * QImageReader. Both paths push rows into a RowSink whose begin enforces the pixel limit. Writing
 * goes through QSaveFile, and every failure becomes an ImageFileError naming the file.
 */
#include "host/model/image_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/codec/bmp.h"
#include "host/codec/png.h"
#include "host/codec/targa.h"

namespace wex::host {
namespace {

// Room beyond 4 bytes a pixel for headers, colour maps and compression that
// does not pay off.
constexpr qint64 kFileOverhead = qint64{1} << 20;

QString quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

ImageFileError cannotRead(const QString& path, const QString& why) {
    return ImageFileError(QStringLiteral("cannot read %1: %2").arg(quoted(path), why));
}
ImageFileError cannotWrite(const QString& path, const QString& why) {
    return ImageFileError(QStringLiteral("cannot write %1: %2").arg(quoted(path), why));
}

ImageFileError overLimit(const QString& path, int64_t w, int64_t h, int64_t maxPixels) {
    return cannotRead(path, QStringLiteral("the picture is %1 x %2 pixels, more than the host's "
                                           "limit of %3 pixels (wexfield-host --max-pixels)")
                                .arg(w)
                                .arg(h)
                                .arg(maxPixels));
}

// A regular file opened for reading; anything else is refused before it is
// read (and closed again). The open does not wait for a writer, so a pipe
// cannot block it.
class PictureFile {
  public:
    // The caller derives maxBytes from the pixel limit, so a file too big to hold an allowed
    // picture is refused from fstat alone.
    PictureFile(const QString& path, qint64 maxBytes) {
        // O_CLOEXEC keeps the descriptor from being inherited by any child process the host
        // starts.
        fd_.value = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_.value < 0) throw cannotRead(path, QString::fromLocal8Bit(std::strerror(errno)));
        struct stat st {};
        // fstat examines the descriptor already opened, so the file that is checked is the file
        // that is read. A throw from here on still closes fd_, because a fully built member is
        // destroyed when the constructor throws.
        if (::fstat(fd_.value, &st) != 0)
            throw cannotRead(path, QString::fromLocal8Bit(std::strerror(errno)));
        // A folder gets its own message ahead of the general refusal of non-regular files.
        if (S_ISDIR(st.st_mode)) throw cannotRead(path, QStringLiteral("it is a folder"));
        if (!S_ISREG(st.st_mode))
            throw cannotRead(path, QStringLiteral("it is not a regular file (a pipe, socket or "
                                                  "device cannot hold a picture)"));
        if (st.st_size > maxBytes)
            throw cannotRead(path, QStringLiteral("the file is %1 bytes, more than a picture "
                                                  "within the host's limit can take")
                                       .arg(st.st_size));
        size_ = static_cast<uint64_t>(st.st_size);
    }

    int fd() const { return fd_.value; }
    uint64_t size() const { return size_; }
    // Hands the descriptor to a QFile that closes it.
    void openAs(QFile& file) {
        // fd_ gives up the descriptor only if the open succeeded. Otherwise fd_ keeps it and
        // closes it in its destructor, and the caller finds the QFile unopened.
        if (file.open(fd_.value, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) fd_.value = -1;
    }

  private:
    // Closed however the constructor or the reading ends.
    struct Descriptor {
        int value = -1;
        Descriptor() = default;
        // Copying is deleted so that two objects can never close the same descriptor.
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor() {
            if (value >= 0) ::close(value);
        }
    };

    Descriptor fd_;
    uint64_t size_ = 0;
};

// The codec reads the file a piece of about a mebibyte at a time, so a large
// file is never in memory whole.
class FileSource : public codec::ByteSource {
  public:
    explicit FileSource(const PictureFile& file) : file_(file) {}
    uint64_t size() const override { return file_.size(); }
    std::span<const uint8_t> read(uint64_t at, size_t atLeast,
                                  std::vector<uint8_t>& scratch) override {
        constexpr size_t kPiece = size_t{1} << 20;
        // Asks for a mebibyte, or atLeast if that is larger, but never past the end of the file.
        // With a size of 3,000,000, at 2,500,000 and atLeast 16, it reads 500,000 bytes.
        const auto want =
            static_cast<size_t>(std::min<uint64_t>(file_.size() - at, std::max(atLeast, kPiece)));
        scratch.resize(want);
        size_t done = 0;
        // pread leaves the file offset alone and may return fewer bytes than asked for, so the
        // loop keeps going until want bytes are in. A call interrupted by a signal is simply
        // retried.
        while (done < want) {
            const ssize_t n = ::pread(file_.fd(), scratch.data() + done, want - done,
                                      static_cast<off_t>(at + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw codec::CodecError(std::string("read failed: ") + std::strerror(errno));
            // A zero return means the end of the file came before want bytes, which the size from
            // fstat rules out unless the file shrank.
            if (n == 0) throw codec::CodecError("the file became shorter while it was read");
            done += static_cast<size_t>(n);
        }
        // The returned span views the caller's scratch buffer, so it stays valid only until that
        // buffer is changed.
        return scratch;
    }

  private:
    const PictureFile& file_;
};

// Rows straight into four Planes, after the size is checked against the limit.
class PlaneSink : public codec::RowSink {
  public:
    PlaneSink(const QString& path, int64_t maxPixels) : path_(path), maxPixels_(maxPixels) {}

    void begin(int32_t w, int32_t h) override {
        // The area is multiplied as int64_t so it stays exact for large sides, and it is checked
        // before PlaneSet allocates anything.
        if (int64_t{w} * h > maxPixels_) throw overLimit(path_, w, h, maxPixels_);
        planes_ = PlaneSet(w, h);
    }
    void row(int32_t y, const uint8_t* rgba) override {
        const int32_t w = planes_.r.xBound();
        for (int c = 0; c < 4; ++c) {
            // Each channel's row is written through a pointer to its first pixel, taking every
            // fourth byte of the RGBA row from offset c.
            uint8_t* out = &planes_.channel(c)(0, y);
            for (int32_t x = 0; x < w; ++x)
                out[x] = rgba[4 * x + c];
        }
    }
    void end(bool makeOpaque) override {
        // When makeOpaque is true, every alpha byte of the picture part is set to 255.
        // decodeWithQt always passes false.
        if (!makeOpaque) return;
        for (int32_t y = 0; y < planes_.a.yBound(); ++y)
            std::fill_n(&planes_.a(0, y), planes_.a.xBound(), uint8_t{255});
    }
    // The planes are moved out, so afterwards the sink holds a moved-from PlaneSet.
    PlaneSet take() { return std::move(planes_); }

  private:
    QString path_;
    int64_t maxPixels_;
    PlaneSet planes_;
};

void decodeWithCodec(codec::ByteSource& source, ImageKind kind, codec::RowSink& sink,
                     int64_t maxPixels, const QString& name) {
    try {
        if (kind == ImageKind::Bmp)
            codec::decodeBmp(source, sink, maxPixels);
        else if (kind == ImageKind::Targa)
            codec::decodeTarga(source, sink, maxPixels);
        else
            codec::decodePng(source, sink, maxPixels);
    } catch (const codec::CodecError& e) {
        // This only picks the format's name for the message; anything that is neither BMP nor
        // Targa was decoded as PNG.
        const char* format = kind == ImageKind::Bmp     ? "BMP"
                             : kind == ImageKind::Targa ? "Targa"
                                                        : "PNG";
        throw cannotRead(name, QStringLiteral("not a valid %1 file: %2")
                                   .arg(QLatin1String(format), QString::fromStdString(e.what())));
    }
}

void decodeWithQt(QIODevice& device, const QByteArray& format, codec::RowSink& sink,
                  int64_t maxPixels, const QString& name) {
    QImageReader reader(&device, format);
    // Qt's allocation limit is given in mebibytes. With maxPixels 1,000,000 it is (4,000,000 +
    // 1,048,576) >> 20 = 4, capped by codec::kMaxPixelBytes.
    reader.setAllocationLimit(static_cast<int>(
        std::min<int64_t>(maxPixels * 4 + kFileOverhead, codec::kMaxPixelBytes) >> 20));
    auto checkSize = [&](QSize size) {
        if (int64_t{size.width()} * size.height() > maxPixels)
            throw overLimit(name, size.width(), size.height(), maxPixels);
    };
    checkSize(reader.size());  // before decoding, where the format tells the size up front
    QImage image = reader.read();
    if (image.isNull()) throw cannotRead(name, reader.errorString());
    // The size is checked again after decoding, since reader.size() is invalid (-1 x -1, an area
    // of 1 that passes) for formats that do not state it up front.
    checkSize(image.size());
    // After conversion every row holds 4 bytes a pixel in R, G, B, A order, which is the layout
    // the sink's row expects.
    image.convertTo(QImage::Format_RGBA8888);
    sink.begin(image.width(), image.height());
    for (int32_t y = 0; y < image.height(); ++y)
        sink.row(y, image.constScanLine(y));
    sink.end(false);
}

void writeBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw cannotWrite(path, file.errorString());
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    if (!file.commit()) throw cannotWrite(path, file.errorString());
}

void writeWithQt(const QString& path, const QImage& image) {
    // The suffix picks Qt's writer plug-in, and a name without a known suffix is refused before
    // any file is created.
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
    if (suffix == QLatin1String("png")) return ImageKind::Png;
    return ImageKind::Other;
}

PlaneSet readPictureFile(const QString& path, ImageKind kind, int64_t maxPixels) {
    // This is the file's byte limit: with maxPixels 1,000,000 the file may hold up to 4,000,000 +
    // 1,048,576 bytes.
    PictureFile file(path, std::min(maxPixels, codec::kMaxPixels) * 4 + kFileOverhead);
    PlaneSink sink(path, maxPixels);
    if (kind == ImageKind::Other) {
        QFile device;
        // The descriptor that passed the checks is reused instead of reopening path, so Qt reads
        // the same file.
        file.openAs(device);
        if (!device.isOpen()) throw cannotRead(path, device.errorString());
        decodeWithQt(device, QFileInfo(path).suffix().toLower().toLatin1(), sink, maxPixels, path);
    } else {
        FileSource source(file);
        // The codec gets its own ceiling of codec::kMaxPixels, while the sink's begin enforces the
        // host's maxPixels before any plane is allocated.
        decodeWithCodec(source, kind, sink, codec::kMaxPixels, path);
    }
    return sink.take();
}

codec::RgbaImage decodePicture(std::span<const uint8_t> bytes, ImageKind kind, int64_t maxPixels,
                               const QString& name) {
    codec::ImageSink sink;
    if (kind == ImageKind::Other) {
        // fromRawData wraps the caller's bytes without copying them, so bytes must outlive the
        // decode.
        QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
        QBuffer device(&view);
        device.open(QIODevice::ReadOnly);
        // An empty format lets QImageReader tell the format from the content, since there is no
        // file name to go by.
        decodeWithQt(device, QByteArray(), sink, maxPixels, name);
    } else {
        codec::MemorySource source(bytes);
        decodeWithCodec(source, kind, sink, maxPixels, name);
    }
    return sink.take();
}

void writeImageFile(const QString& path, const codec::RgbaImage& image) {
    try {
        // Only BMP and Targa return from the switch; PNG and any other suffix fall through to the
        // Qt writer below.
        switch (imageKindOf(path)) {
            case ImageKind::Bmp:
                return writeBytes(path, codec::encodeBmp(image, {32}));
            case ImageKind::Targa:
                return writeBytes(path, codec::encodeTarga(image, {32, true}));
            case ImageKind::Png:
            case ImageKind::Other:
                break;
        }
    } catch (const codec::CodecError& e) {
        // Only codec encoding errors are converted here, because writeBytes already throws
        // ImageFileError.
        throw cannotWrite(path, QString::fromStdString(e.what()));
    }
    // The QImage wraps the image's pixel buffer without copying it, with rows of width * 4 bytes.
    const QImage view(image.pixels.data(), image.width, image.height, image.width * 4,
                      QImage::Format_RGBA8888);
    writeWithQt(path, view);
}

void writeGreyImage(const QString& path, const Plane& plane) {
    // Passing plane.stride() as the row length skips each row's spare byte.
    const QImage view(plane.data(), plane.xBound(), plane.yBound(), plane.stride(),
                      QImage::Format_Grayscale8);
    writeWithQt(path, view);
}

PlaneSet toPlanes(const codec::RgbaImage& image) {
    PlaneSet planes(image.width, image.height);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            // The loop copies only the width x height picture part, pixel by pixel; it never
            // writes the spare column and row.
            const uint8_t* p = image.pixel(x, y);
            for (int c = 0; c < 4; ++c)
                planes.channel(c)(x, y) = p[c];
        }
    return planes;
}

codec::RgbaImage toImage(const PlaneSet& planes) {
    // The image's size is taken from the red plane's bounds, and all four channels are read within
    // them.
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
