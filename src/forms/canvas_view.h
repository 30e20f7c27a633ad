// A painter's view of a picture area's persistent image.
#pragma once

#include "forms/canvas.h"
#include "pixels/pixel_view.h"

namespace wex {

// The image's pixels as they are now; call the canvas's imageChanged() (or
// Refresh()) after painting so that they show. The view is good until the
// canvas is resized.
inline PixelView viewOf(Canvas& canvas) {
    QImage& image = canvas.image();
    if (image.isNull()) return {};
    return {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
            image.bytesPerLine() / static_cast<ptrdiff_t>(sizeof(uint32_t))};
}

}  // namespace wex
