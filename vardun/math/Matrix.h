#pragma once
// The transform type between the toolkit and cairo: a row-major uBLAS matrix of doubles. Drawing
// code accepts only 3x3 homogeneous 2-D affine matrices: (0,0) xx, (0,1) xy, (0,2) x0,
// (1,0) yx, (1,1) yy, (1,2) y0, third row (0, 0, 1).

#include <boost/numeric/ublas/matrix.hpp>

#include <cmath>
#include <vector>

namespace vardun::math {

// Stored in a std::vector: uBLAS's own array storage calls std::allocator::construct, which C++20
// removed.
using Matrix = boost::numeric::ublas::matrix<double, boost::numeric::ublas::row_major, std::vector<double>>;

/// The 3x3 identity.
inline Matrix identity3()
{
    Matrix m(3, 3);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            m(r, c) = r == c ? 1.0 : 0.0;
    return m;
}

inline bool is3x3(const Matrix& m) { return m.size1() == 3 && m.size2() == 3; }

/// Whether a 3x3 affine matrix is one cairo takes: every entry finite and the linear part invertible.
/// (cairo refuses any other with a lasting error of the context or paint it is given to.)
inline bool isInvertibleAffine(const Matrix& m)
{
    if (!is3x3(m))
        return false;
    for (std::size_t r = 0; r < 2; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            if (!std::isfinite(m(r, c)))
                return false;
    const double determinant = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    return determinant != 0.0 && std::isfinite(determinant);
}

}  // namespace vardun::math
