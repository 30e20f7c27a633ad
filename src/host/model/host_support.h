// Checks and file steps shared by HostModel's methods (internal). Each throws
// HostError(method, reason) when it fails.
#pragma once

#include <cstdint>

#include "automation/host_object.h"
#include "host/model/image_files.h"

namespace wex::host {

// The Plane must have the bounds (w, h) of the `what` it replaces.
void checkBounds(const char* method, const Plane& plane, int32_t w, int32_t h, const char* what);
// Each side of a new picture or brush lies in 1..HostModel::kMaxSide, and it
// has at most maxPixels pixels.
void checkSide(const char* method, int64_t w, int64_t h, const char* what, int64_t maxPixels);
// A new animated brush: a last frame index of 0 or more, each channel within
// HostModel::kMaxAnimChannelBytes.
void checkAnimSize(const char* method, int64_t w, int64_t h, int64_t lastFrame);

// A picture file as Planes, its sides within HostModel::kMaxSide and at most
// maxPixels pixels.
PlaneSet readPlanes(const char* method, const QString& path, ImageKind kind, int64_t maxPixels);
void writePlanes(const char* method, const QString& path, const PlaneSet& planes);

}  // namespace wex::host
