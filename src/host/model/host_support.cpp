/*
 * Shared validation and file helpers for HostModel's methods. Each check compares sizes or bounds
 * with HostModel's limits and throws HostError tagged with the calling method's name. The two file
 * helpers wrap readPictureFile and writeImageFile so that an ImageFileError reaches the caller as
 * a HostError with the same reason. Nothing here keeps state, and each call stands alone.
 */
#include "host/model/host_support.h"

#include "host/model/host_model.h"

namespace wex::host {
namespace {

QString boundsText(int32_t x, int32_t y) {
    return QStringLiteral("(%1, %2)").arg(x).arg(y);
}

QString sizeText(int32_t w, int32_t h) {
    return QStringLiteral("%1 x %2").arg(w).arg(h);
}

}  // namespace

void checkBounds(const char* method, const Plane& plane, int32_t w, int32_t h, const char* what) {
    // Both bounds must equal (w, h) exactly, so a plane that is larger or smaller in either
    // direction is refused.
    if (plane.xBound() != w || plane.yBound() != h)
        throw HostError(method, QStringLiteral("a plane of bounds %1 does not fit the %2 of %3, "
                                               "which needs bounds %4")
                                    .arg(boundsText(plane.xBound(), plane.yBound()),
                                         QLatin1String(what), sizeText(w, h), boundsText(w, h)));
}

void checkSide(const char* method, int64_t w, int64_t h, const char* what, int64_t maxPixels) {
    // The side check comes first, so the product below only runs once both sides are in
    // 1..kMaxSide.
    if (w < 1 || h < 1 || w > HostModel::kMaxSide || h > HostModel::kMaxSide)
        throw HostError(method, QStringLiteral("a %1 of %2 x %3 pixels is not possible: each side "
                                               "must be 1 to %4")
                                    .arg(QLatin1String(what))
                                    .arg(w)
                                    .arg(h)
                                    .arg(HostModel::kMaxSide));
    // Each side of a 2000 x 2000 picture is in range, but its 4,000,000 pixels still fail against
    // a maxPixels of 3,000,000.
    if (w * h > maxPixels)
        throw HostError(method, QStringLiteral("a %1 of %2 x %3 pixels is more than the host's "
                                               "limit of %4 pixels (wexfield-host --max-pixels)")
                                    .arg(QLatin1String(what))
                                    .arg(w)
                                    .arg(h)
                                    .arg(maxPixels));
}

void checkAnimSize(const char* method, int64_t w, int64_t h, int64_t lastFrame) {
    if (lastFrame < 0)
        throw HostError(method,
                        QStringLiteral("the last frame index %1 is negative").arg(lastFrame));
    // Each frame is counted with its spare column and row: a 9 x 9 brush with last frame 3 needs
    // 10 * 10 * 4 = 400 bytes per channel.
    if ((w + 1) * (h + 1) * (lastFrame + 1) > HostModel::kMaxAnimChannelBytes)
        throw HostError(method,
                        QStringLiteral("%1 frames of %2 pixels are more than the host "
                                       "holds (512 MiB per channel)")
                            .arg(lastFrame + 1)
                            .arg(sizeText(static_cast<int32_t>(w), static_cast<int32_t>(h))));
}

PlaneSet readPlanes(const char* method, const QString& path, ImageKind kind, int64_t maxPixels) {
    const int32_t most = HostModel::kMaxSide;
    PlaneSet planes;
    try {
        // readPictureFile already refuses more than maxPixels pixels, so only the per-side limit
        // is left to check afterwards.
        planes = readPictureFile(path, kind, maxPixels);
    } catch (const ImageFileError& e) {
        throw HostError(method, e.reason());
    }
    const int32_t w = planes.r.xBound(), h = planes.r.yBound();
    if (w > most || h > most)
        throw HostError(method, QStringLiteral("\"%1\" is %2 pixels: each side may be 1 to %3")
                                    .arg(path, sizeText(w, h))
                                    .arg(most));
    return planes;
}

void writePlanes(const char* method, const QString& path, const PlaneSet& planes) {
    try {
        // The planes are first packed into one RGBA image, which is then written in the format
        // given by the path's suffix.
        writeImageFile(path, toImage(planes));
    } catch (const ImageFileError& e) {
        throw HostError(method, e.reason());
    }
}

}  // namespace wex::host
