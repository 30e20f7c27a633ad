// What every picture decoded from outside bytes must be, whatever the bytes
// were: a picture of at least one pixel, within the caller's limit, with
// exactly four bytes for each pixel; and what the host then saves in the same
// format it must read back unchanged. Anything else ends the run as a finding.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "host/model/image_files.h"

namespace wex::fuzz {

// The host reads pictures of up to 16384 x 16384 pixels; a lower limit keeps
// each input quick while still letting headers claim sizes far beyond it, so
// the refusals before allocation are exercised as much as the decoding.
inline constexpr int64_t kFuzzMaxPixels = int64_t{1} << 20;

[[noreturn]] inline void finding(const char* what, const codec::RgbaImage& image) {
    std::fprintf(stderr, "%s (a %d x %d picture holding %zu bytes)\n", what, image.width,
                 image.height, image.pixels.size());
    std::abort();
}

// Saved in memory where the system offers it: files replaced on disk for
// every input would be written out each time.
inline QString scratchFile(host::ImageKind kind) {
    static const QTemporaryDir folder((QDir(QStringLiteral("/dev/shm")).exists()
                                           ? QStringLiteral("/dev/shm")
                                           : QDir::tempPath()) +
                                      QStringLiteral("/wexfield-fuzz-XXXXXX"));
    return folder.filePath(kind == host::ImageKind::Bmp ? QStringLiteral("saved.bmp")
                                                        : QStringLiteral("saved.tga"));
}

// Large pictures come from a few bytes of run-length codes and cost most of
// the time in saving them; the encoders' paths are all taken by small ones.
inline constexpr int64_t kMaxPixelsReadBack = int64_t{1} << 14;

inline void checkReadsBack(const codec::RgbaImage& image, host::ImageKind kind) {
    if (int64_t{image.width} * image.height > kMaxPixelsReadBack) return;
    const QString path = scratchFile(kind);
    try {
        host::writeImageFile(path, image);
    } catch (const host::ImageFileError&) {
        return;  // a picture the format cannot hold, such as a Targa wider than 65535
    }
    try {
        if (!(host::readPictureFile(path, kind, kFuzzMaxPixels) == host::toPlanes(image)))
            finding("a saved picture reads back changed", image);
    } catch (const host::ImageFileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        finding("a saved picture cannot be read back", image);
    }
}

inline int decodePicture(const uint8_t* data, size_t size, host::ImageKind kind) {
    codec::RgbaImage image;
    try {
        image = host::decodePicture({data, size}, kind, kFuzzMaxPixels);
    } catch (const host::ImageFileError&) {
        return 0;  // a refusal with a reason is the answer to a file the host cannot read
    }
    const int64_t pixels = int64_t{image.width} * image.height;
    if (image.width < 1 || image.height < 1 || pixels > kFuzzMaxPixels ||
        image.pixels.size() != static_cast<size_t>(pixels) * 4)
        finding("a decoded picture is not the size it says", image);
    checkReadsBack(image, kind);
    return 0;
}

}  // namespace wex::fuzz
