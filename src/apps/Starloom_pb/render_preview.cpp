/*
 * Paints a render's brush pixels through a view of the canvas, then reports the canvas changed.
 */
#include "apps/Starloom_pb/render_preview.h"

#include "forms/canvas.h"
#include "forms/canvas_view.h"
#include "fxbrush/fx_brush.h"

namespace wex {

void paintRender(Canvas& canvas, const halo::RgbPlanes& result, int32_t S) {
    fxbrush::paintPreview(result, S, viewOf(canvas));
    canvas.imageChanged();
}

}  // namespace wex
