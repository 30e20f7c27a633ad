// The transparency map written out plainly, loop for loop as the behaviour
// states it: float ramp maps, a (2S + 1)² sample loop per blurred position.
// It is the reference the fast computation must match byte for byte, in the
// same precision: single where the behaviour holds a value single, double
// for every other intermediate.
#pragma once

#include "transparency/transparency.h"

namespace wex::transparency::plain {

void DoTransparency(TransparencyStore& store);

// The ramp maps as the behaviour keeps them, single-precision ramp values;
// RH and RV must be zeroed Planes of backupA's bounds.
void DoTransparencyMap(const Plane& backupA, FloatPlane& RH, FloatPlane& RV);

}  // namespace wex::transparency::plain
