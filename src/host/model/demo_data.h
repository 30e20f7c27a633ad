// The host's built-in pictures, made in code and the same on every run: the
// picture, brush and animated brush that the demo mode loads, and the
// gradients, paper and wallpaper that every host has.
#pragma once

#include <array>

#include "host/codec/image.h"
#include "pixels/pixels.h"

namespace wex::host {

class HostModel;

namespace demo {

// The picture is a sprite sheet, so that cutting it into a grid gives an
// animation: 4 x 4 cells of 160 x 120, 640 x 480 in all.
constexpr int kSheetAcross = 4;
constexpr int kSheetDown = 4;
constexpr int kSheetCellWidth = 160;
constexpr int kSheetCellHeight = 120;
// A dusk landscape with a sun, hills, a lake, a boat and balloons, once per
// cell, row by row: the sun sets, the boat sails on and the balloons rise.
// Opaque.
PlaneSet picture();
// A 64 x 64 red heart, opaque to a hard edge and clear around it: what
// feathering shows best on.
PlaneSet brush();
// 30 frames of 64 x 64: a soft five-pointed star that turns, pulses and runs
// through the colours once per loop.
FrameStackSet animBrush();
// Eight colour ramps with bounds (255, 2): entry x, channel y (red, green, blue).
std::array<Plane, 8> gradients();
// A 128 x 128 paper grain that tiles, bytes around 128 (the flat level).
Plane paperBump();
// A 64 x 64 dark tile.
codec::RgbaImage wallpaper();

// Puts the demo picture, brush and animated brush into the model.
void load(HostModel& model);

}  // namespace demo
}  // namespace wex::host
