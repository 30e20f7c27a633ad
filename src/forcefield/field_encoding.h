// A force field as the host takes it: two byte planes, BX and BY, of the
// field's bounds. A component c becomes (c + 1) x 128 limited to 0..255 and
// rounded (ties to even), so -1 gives 0, 0 gives 128 and 1 or more 255; a
// component that is not a number gives 0.
#pragma once

#include "forcefield/force_field.h"

namespace wex::forcefield {

struct EncodedField {
    Plane BX;
    Plane BY;
};

uint8_t encodeComponent(float c);

EncodedField encodeField(const VectorField& field);

}  // namespace wex::forcefield
