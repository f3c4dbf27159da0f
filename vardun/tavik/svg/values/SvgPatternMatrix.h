#pragma once
// The transformation of a pattern element under its own type: it maps user space to pattern space,
// so its transform list is read with rotations, skews and scales inverted.

#include "vardun/math/Matrix.h"

namespace vardun::tavik::svg {

struct SvgPatternMatrix : math::Matrix {
    SvgPatternMatrix() : math::Matrix(math::identity3()) {}
    explicit SvgPatternMatrix(const math::Matrix& m) : math::Matrix(m) {}
};

}  // namespace vardun::tavik::svg
