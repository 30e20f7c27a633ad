/*
 * Connects the strip's Paint signal to a lambda that repaints it from the chosen FrameStore
 * member, capturing the strip and the store by reference.
 */
#include "timeline/strips.h"

#include "forms/canvas_view.h"
#include "timeline/painters.h"

namespace wex {

void attachStrip(Canvas& strip, const FrameStore& store, FrameStackSet FrameStore::*frames) {
    QObject::connect(&strip, &Canvas::Paint, &strip, [&strip, &store, frames] {
        paintStrip(viewOf(strip), strip.backColor(), store.*frames, store.BrushWidth,
                   store.BrushHeight, store.FrameCount);
    });
}

}  // namespace wex
