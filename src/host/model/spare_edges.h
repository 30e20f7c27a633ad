// Arrays as the host stores and hands them out: the spare column and row of
// a Plane, and of every frame of a FrameStack, are 0.
#pragma once

#include "pixels/pixels.h"

namespace wex::host {

Plane withClearSpare(Plane plane);
FrameStack withClearSpare(FrameStack frames);

}  // namespace wex::host
