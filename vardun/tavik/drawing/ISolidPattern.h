#pragma once
// A paint of one colour.

#include "vardun/tavik/drawing/IPattern.h"

namespace vardun::tavik {

class ISolidPattern : public virtual IPattern {
public:
    using Ptr = std::shared_ptr<ISolidPattern>;

    /// The colour as painted: after setOpacity its alpha is the opacity.
    virtual ColorRGBA getSolidColor() = 0;
};

}  // namespace vardun::tavik
