#pragma once
// A paint that shows a surface (an image).

#include "vardun/tavik/drawing/IPattern.h"
#include "vardun/tavik/drawing/ISurface.h"

namespace vardun::tavik {

class ISurfacePattern : public virtual IPattern {
public:
    using Ptr = std::shared_ptr<ISurfacePattern>;

    /// The surface painted (may be empty).
    virtual ISurface::Ptr getSurface() = 0;
};

}  // namespace vardun::tavik
