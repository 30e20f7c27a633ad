// The host's arrays as pictures for its window.
#pragma once

#include <QImage>

#include "pixels/pixels.h"

namespace wex::host {

// The w x h picture held in four planes, with its alpha.
QImage planesToImage(const PlaneSet& planes);
// Frame f of an animated brush.
QImage frameToImage(const FrameStackSet& frames, int32_t f);
// Frame f made smaller to fit `box`, read straight from the frames: each
// pixel is the mean of four samples, so a thumbnail costs what it shows, not
// the size of the frame. Frames that fit already come whole. Premultiplied.
QImage frameThumbnail(const FrameStackSet& frames, int32_t f, QSize box);
// The squares shown through a brush's transparent parts: light ones hide a
// dark brush's edges less, dark ones a light brush's.
enum class Checkerboard { Light, Dark };
// A picture over a checkerboard of 8-pixel squares, so transparency shows.
QImage overCheckerboard(const QImage& picture, Checkerboard shade);
// The picture scaled to fit `box` (sharp when enlarged, smooth when reduced),
// then over the checkerboard: scaling first keeps small views cheap.
QImage fittedOverCheckerboard(const QImage& picture, QSize box, Checkerboard shade);
// A force field read at a glance: direction as hue, strength as brightness,
// with arrows on a coarse grid. A byte b holds the component b / 128 - 1, so
// 128 means no force.
QImage forceFieldImage(const Plane& fieldX, const Plane& fieldY);

}  // namespace wex::host
