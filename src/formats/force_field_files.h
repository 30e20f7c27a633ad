// A force field for other applications: as a game engine's text vector field
// (.fga) and as a flow map picture.
//
// The field is the host's pair of Planes with bounds (W, H): byte b of X or Y
// stands for the force b / 128 - 1, so 128 is none. Both files cover the
// W x H cells of the picture, rows top first, x fastest.
#pragma once

#include <array>
#include <string>

#include "pixels/pixels.h"

namespace wex::formats {

// The box the field fills in the engine's units.
struct FieldBounds {
    std::array<float, 3> min{};
    std::array<float, 3> max{};
};

// The picture's size in pixels, centred on the origin, one pixel deep so
// that the box has a volume.
FieldBounds pictureBounds(int32_t width, int32_t height);

// "W, H, 1," then the bounds' minimum and maximum, then "x, y, z," per cell:
// the decoded force times `power`, in 32-bit floats, z = 0. Numbers are
// written in their shortest form that reads back to the same float.
std::string encodeFga(const Plane& fieldX, const Plane& fieldY, float power,
                      const FieldBounds& bounds);

// Red = X, green = Y (the field's own bytes, 128 = no force), blue 0, opaque,
// as flow-map shaders read them; bounds (W, H) like the field.
PlaneSet flowMapPixels(const Plane& fieldX, const Plane& fieldY);

}  // namespace wex::formats
