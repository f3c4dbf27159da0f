#pragma once
// A paint: what a fill or a stroke paints with (a solid colour, a gradient, a surface, or the
// style's "none"). Held by shared pointer; styles and drawing contexts may share one object, so a
// change made through one holder shows through all of them.

#include "vardun/math/Matrix.h"
#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/geometry/Rectangle.h"

#include <cstdint>
#include <memory>

namespace vardun::tavik {

class IPattern {
public:
    using Ptr = std::shared_ptr<IPattern>;

    /// How a paint paints outside its own area (cairo's extend values).
    enum class Extend : std::int32_t { NONE = 0, REPEAT = 1, REFLECT = 2, PAD = 3 };

    /// The paint's opacity, 0..1; a drawing context does not fill or stroke with opacity 0 or less.
    virtual void setOpacity(double opacity) = 0;
    virtual double getOpacity() = 0;
    virtual ~IPattern() = default;
    /// The pattern matrix (user space -> pattern space); a matrix that is not 3x3 is ignored.
    virtual void setMatrix(const math::Matrix& matrix) = 0;
    virtual math::Matrix getMatrix() = 0;
    virtual void setExtend(Extend extend) = 0;
    virtual Extend getExtend() = 0;
    /// The colour of a solid paint; ColorRGBA::NULL_COLOR for any other.
    virtual ColorRGBA getColor() = 0;
    /// What the paint's own geometry spans in pattern units; the not-set rectangle when it has none.
    virtual Rectangle getBounds() = 0;
};

}  // namespace vardun::tavik
