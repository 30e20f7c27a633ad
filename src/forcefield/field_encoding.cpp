/*
 * Turns the float components of a vector field into the byte planes the host reads, encoding each
 * element on its own, so the byte planes take the field's bounds.
 */
#include "forcefield/field_encoding.h"

#include "pixels/rounding.h"

namespace wex::forcefield {
namespace {

Plane encodePlane(const FloatPlane& components) {
    Plane bytes(components.xBound(), components.yBound());
    const float* c = components.data();
    uint8_t* out = bytes.data();
    for (size_t i = 0, n = bytes.size(); i < n; ++i)
        out[i] = encodeComponent(c[i]);
    return bytes;
}

}  // namespace

uint8_t encodeComponent(float c) {
    // For example, c = 0.5 gives 1.5 x 128 = 192, and c = -0.25 gives 0.75 x 128 = 96.
    return roundClampByte((c + 1.0f) * 128.0f);
}

EncodedField encodeField(const VectorField& field) {
    return {encodePlane(field.X), encodePlane(field.Y)};
}

}  // namespace wex::forcefield
