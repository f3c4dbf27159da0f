#pragma once
// Something a draw context draws on. Objects are always owned by shared pointers made from the
// concrete class, so the interface has no virtual destructor.

#include "vardun/tavik/geometry/Rectangle.h"

#include <memory>

namespace vardun::tavik {

class ISurface {
public:
    using Ptr = std::shared_ptr<ISurface>;

    /// The rectangle of the surface's content (image size, or the ink drawn on a recording).
    virtual Rectangle getSize() = 0;
    /// The rectangle available for drawing.
    virtual Rectangle getClipRect() = 0;
    /// Reserved for surfaces that need a hint from their owner; every surface here ignores it.
    virtual void setHint(int hint) = 0;

protected:
    ~ISurface() = default;
};

}  // namespace vardun::tavik
