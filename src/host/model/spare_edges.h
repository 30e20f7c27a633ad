// Arrays as the host stores and hands them out: the spare column and row of
// a Plane, and of every frame of a FrameStack, are 0.
#pragma once

#include "pixels/pixels.h"

namespace wex::host {

Plane withClearSpare(Plane plane);
FrameStack withClearSpare(FrameStack frames);

// `to` becomes such a copy of `from`; an array of the same size keeps its
// memory, so storing a brush or a picture over one of its size allocates
// nothing.
void assignClearingSpare(Plane& to, const Plane& from);
void assignClearingSpare(FrameStack& to, const FrameStack& from);

}  // namespace wex::host
