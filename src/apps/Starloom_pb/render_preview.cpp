#include "apps/Starloom_pb/render_preview.h"

#include <QImage>

#include "forms/canvas.h"
#include "fxbrush/fx_brush.h"

namespace wex {

void paintRender(Canvas& canvas, const halo::RgbPlanes& result, int32_t S) {
    QImage& image = canvas.image();
    // The preview writes 0xFFRRGGBB words, which is this format's layout.
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    fxbrush::paintPreview(result, S,
                          {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
                           image.bytesPerLine() / 4});
    canvas.imageChanged();
}

}  // namespace wex
