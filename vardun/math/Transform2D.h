#pragma once
// Homogeneous 2-D affine matrices of the drawing layer's layout (translation in (0,2) and (1,2)),
// built from their factors.

#include "vardun/math/Matrix.h"

namespace vardun::math {

/// The identity with tx at (0,2) and ty at (1,2).
inline Matrix translate2D(double tx, double ty)
{
    Matrix m = identity3();
    m(0, 2) = tx;
    m(1, 2) = ty;
    return m;
}

/// The identity with sx at (0,0) and sy at (1,1).
inline Matrix scale2D(double sx, double sy)
{
    Matrix m = identity3();
    m(0, 0) = sx;
    m(1, 1) = sy;
    return m;
}

/// A 3x3 matrix whose nine entries are +infinity: the transformation that is not set.
Matrix notSetMatrix3();
/// True when the matrix is 3x3 and every entry is +infinity.
bool isNotSetMatrix(const Matrix& m);
/// The 3x3 product a x b.
Matrix multiply3(const Matrix& a, const Matrix& b);

}  // namespace vardun::math
