#pragma once
// The transform type between the toolkit and cairo: a row-major uBLAS matrix of doubles. Drawing
// code accepts only 3x3 homogeneous 2-D affine matrices: (0,0) xx, (0,1) xy, (0,2) x0,
// (1,0) yx, (1,1) yy, (1,2) y0, third row (0, 0, 1).

#include <boost/numeric/ublas/matrix.hpp>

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

}  // namespace vardun::math
