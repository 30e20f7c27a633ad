// The "Source" and "Dest" strips: picture areas that repaint their
// thumbnails from the frame store whenever the system asks them to paint.
#pragma once

#include "effects/frame_store.h"

namespace wex {

class Canvas;

// From now on every repaint of `strip` paints it from store.*frames (a
// shaded background in the strip's back colour, then one thumbnail per
// frame). The store must outlive the strip.
void attachStrip(Canvas& strip, const FrameStore& store, FrameStackSet FrameStore::*frames);

}  // namespace wex
