/*
 * Fills, recognises and multiplies 3x3 matrices, where +infinity in all nine entries stands for a
 * transformation that is not set.
 */
#include "vardun/math/Transform2D.h"

#include <limits>

namespace vardun::math {

Matrix notSetMatrix3()
{
    Matrix m(3, 3);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            m(r, c) = std::numeric_limits<double>::infinity();
    return m;
}

bool isNotSetMatrix(const Matrix& m)
{
    if (!is3x3(m))
        return false;
    // The comparison is exact, so a single finite, NaN or negative infinite entry makes the matrix
    // count as set.
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            if (m(r, c) != std::numeric_limits<double>::infinity())
                return false;
    return true;
}

Matrix multiply3(const Matrix& a, const Matrix& b)
{
    // Written out: uBLAS's prod over the std::vector storage allocates a temporary expression per call.
    Matrix out(3, 3);
    // Both factors must be 3x3. A not-set factor times the identity yields NaN (infinity times 0),
    // which isNotSetMatrix no longer recognises.
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            out(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c);
    return out;
}

}  // namespace vardun::math
