// The force fields of a picture: one vector per pixel that bends the paths of
// the host's particles, made four ways from the same picture.
//
// What every table here shares:
// - It spans the picture's planes: bounds (W, H), x fastest, so the last
//   column and row are spare, and it holds 32-bit floats.
// - Vectors point with x to the right and y downwards, in unit scale: Contour,
//   Hue and Value components lie in -1..1; Slope components are not limited
//   (the encoding for the host limits what it sends).
// - The edge responses are those of the filter library's 3 x 3 convolution,
//   which clamps at the picture's borders and computes the picture only; the
//   spare column and row of GX and GY say "no edge" (128), so Slope and
//   Contour have no force there.
// - The whole fields are made in bands of rows on the filter library's pool
//   of threads (filterlib::setThreadCount says how many); every row depends
//   on the picture alone, so the fields are the same for any number of
//   threads and any split into bands.
#pragma once

#include "pixels/pixels.h"

namespace wex::forcefield {

// The X and Y components of one field.
struct VectorField {
    FloatPlane X;
    FloatPlane Y;
};

// The four fields, made once when the program starts and kept for its life:
// they describe the picture the host held then, also after it changes.
struct ForceFields {
    VectorField ContourField;  // along the outlines of shapes
    VectorField SlopeField;    // across them, from dark to bright
    VectorField HueField;      // each pixel's hue read as a direction
    VectorField ValueField;    // each pixel's brightness read as a direction
};

// The horizontal and vertical Sobel responses of the smoothed grey, each
// offset by +128.
struct EdgeResponses {
    FloatPlane GX;
    FloatPlane GY;
};

// The steps of the force fields written out one table at a time, as the
// behaviour gives them. Each writes every element of its output tables. An
// output table that already has the input's bounds is reused, whatever it
// holds, and any other is made anew: a 4K table is 33 MB, and fresh memory
// costs more than filling it. An output is never one of the step's inputs.
// Colour planes of different sizes throw std::invalid_argument.

// (R + G + B) / 3, truncating, over every element including the spare ones.
void makeGreyMap(const Plane& R, const Plane& G, const Plane& B, FloatPlane& GreyMap);

// The grey under the 3 x 3 kernel 1 2 1 / 2 4 2 / 1 2 1, divided by 16.
void smoothGrey(const FloatPlane& GreyMap, FloatPlane& smoothedGrey);

void edgeResponses(const FloatPlane& smoothedGrey, EdgeResponses& edges);

// Contour and Slope in one walk over the responses, gx = GX - 128 and
// gy = GY - 128. Contour is the edge direction turned a quarter,
// (L(gy), -L(gx)) / 128 with L limiting to -128..128, so a bright shape on a
// dark ground gets vectors that circle along its outline. Slope is
// (gx, gy) / 128: from dark to bright, growing with the edge's strength; it
// takes the responses' tables over and is computed in them.
void edgeFields(EdgeResponses&& edges, VectorField& ContourField, VectorField& SlopeField);

// ContourField and SlopeField as the four steps above give them one after
// another, to the bit, in one walk down the picture that keeps the grey, its
// smoothing and the responses in a few rows: each field table is written
// once and no other table is made.
void edgeFieldsOfPicture(const Plane& R, const Plane& G, const Plane& B, VectorField& ContourField,
                         VectorField& SlopeField);

// HueField and ValueField of `fields`: (0, 1) turned by the pixel's hue in
// degrees, and by its value (0..1) times 360 degrees.
void colourFields(const Plane& R, const Plane& G, const Plane& B, ForceFields& fields);

// Rows first..end-1 of all four fields, the spare row H counting as a row:
// what one band of BuildForceFields computes, into `fields` whose tables have
// the picture's bounds already (whatever they hold). Bands may run in any
// order or at once. Throws std::invalid_argument when the tables' bounds or
// the rows do not fit the picture.
void buildForceFieldRows(const Plane& R, const Plane& G, const Plane& B, ForceFields& fields,
                         int32_t first, int32_t end);

// All four fields of the W x H picture whose colour planes are R, G and B.
// Throws std::invalid_argument when a plane's bounds are not (W, H).
ForceFields BuildForceFields(int32_t W, int32_t H, const Plane& R, const Plane& G, const Plane& B);

// The same into `fields`, whose tables are reused where they have the
// picture's bounds (whatever they hold): a builder that keeps its fields
// makes the next ones without fresh memory.
void BuildForceFields(int32_t W, int32_t H, const Plane& R, const Plane& G, const Plane& B,
                      ForceFields& fields);

}  // namespace wex::forcefield
