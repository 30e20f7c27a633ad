// Picture files of the host, and pictures as Planes.
//
// BMP, Targa and reading PNG go through the host's own codec, everything else
// through Qt. Reading and writing pick the format from the file name's
// suffix: ".bmp" and ".dib" are BMP, ".tga" and ".targa" Targa, ".png" PNG. Files are
// written whole or not at all (through a temporary file). Failures throw
// ImageFileError with a reason that names the file.
//
// Reading takes only regular files: a pipe or a device (which could block the
// host or feed it for ever) is refused before a byte is read, as is a file
// larger than any picture within the pixel limit can be.
#pragma once

#include <QString>
#include <stdexcept>

#include "host/codec/image.h"
#include "pixels/pixels.h"

namespace wex::host {

class ImageFileError : public std::runtime_error {
  public:
    explicit ImageFileError(const QString& reason)
        : std::runtime_error(reason.toStdString()), reason_(reason) {}
    const QString& reason() const { return reason_; }

  private:
    QString reason_;
};

enum class ImageKind { Bmp, Targa, Png, Other };

ImageKind imageKindOf(const QString& path);

// A picture file as four Planes (see toPlanes), decoded straight into them.
// Pictures of more than maxPixels pixels are refused before they are decoded.
PlaneSet readPictureFile(const QString& path, ImageKind kind, int64_t maxPixels);
// The same decoding from bytes in memory, named `name` in failures.
codec::RgbaImage decodePicture(std::span<const uint8_t> bytes, ImageKind kind, int64_t maxPixels,
                               const QString& name = QStringLiteral("the picture"));
// BMP and Targa are written with 32 bits (alpha kept), Targa run-length encoded.
void writeImageFile(const QString& path, const codec::RgbaImage& image);
// One byte per pixel, the picture part (width x height) of the Plane.
void writeGreyImage(const QString& path, const Plane& plane);

// A picture of width W and height H as four Planes with bounds (W, H), the
// spare column and row 0; and back.
PlaneSet toPlanes(const codec::RgbaImage& image);
codec::RgbaImage toImage(const PlaneSet& planes);

}  // namespace wex::host
