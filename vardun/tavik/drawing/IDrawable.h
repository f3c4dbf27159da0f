#pragma once
// Something that draws itself on a draw context: the scene graph's elements and shapes. Objects are
// owned by shared pointers made from the concrete class.

#include "vardun/tavik/drawing/IDrawContext.h"

#include <string>

namespace vardun::tavik {

class IDrawable {
public:
    using Ptr = std::shared_ptr<IDrawable>;

    virtual void draw(const IDrawContext::Ptr& context) = 0;
    /// The box of what draw paints, measured through the context's transformation, in device units.
    virtual Rectangle getBoundingBox(const IDrawContext::Ptr& context) = 0;
    /// A short text naming the element ("Rect", "Text[abc]").
    virtual std::string toString() = 0;

protected:
    ~IDrawable() = default;
};

}  // namespace vardun::tavik
