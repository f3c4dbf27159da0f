#pragma once
// A surface that records drawing; its getSize answers the ink extents of what was drawn.

#include "vardun/tavik/drawing/ISurface.h"

namespace vardun::tavik {

class IRecordingSurface : public virtual ISurface {
public:
    using Ptr = std::shared_ptr<IRecordingSurface>;

protected:
    ~IRecordingSurface() = default;
};

}  // namespace vardun::tavik
