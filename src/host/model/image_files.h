// Picture files of the host, and pictures as Planes.
//
// BMP and Targa go through the host's own codec, everything else (PNG first
// of all) through Qt. Reading and writing pick the format from the file name's
// suffix: ".bmp" and ".dib" are BMP, ".tga" and ".targa" Targa. Files are
// written whole or not at all (through a temporary file). Failures throw
// ImageFileError with a reason that names the file.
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

enum class ImageKind { Bmp, Targa, Other };

ImageKind imageKindOf(const QString& path);

// Pictures of more than maxPixels pixels are refused before they are decoded.
codec::RgbaImage readImageFile(const QString& path, ImageKind kind, int64_t maxPixels);
// A BMP or Targa file already in memory, decoded as readImageFile decodes
// it (kind Other is refused); the reason of an ImageFileError names no file.
codec::RgbaImage decodeImageBytes(std::span<const uint8_t> file, ImageKind kind, int64_t maxPixels);
// BMP and Targa are written with 32 bits (alpha kept), Targa run-length encoded.
void writeImageFile(const QString& path, const codec::RgbaImage& image);
// One byte per pixel, the picture part (width x height) of the Plane.
void writeGreyImage(const QString& path, const Plane& plane);

// A picture of width W and height H as four Planes with bounds (W, H), the
// spare column and row 0; and back.
PlaneSet toPlanes(const codec::RgbaImage& image);
codec::RgbaImage toImage(const PlaneSet& planes);

}  // namespace wex::host
