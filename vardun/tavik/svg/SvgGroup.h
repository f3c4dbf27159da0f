#pragma once
// The g element: a container whose children are drawn in document order.

#include "vardun/tavik/svg/SvgCompound.h"

namespace vardun::tavik::svg {

class SvgGroup : public SvgCompound {
public:
    static std::shared_ptr<SvgGroup> create(SvgRoot* root)
    {
        return createJoined(std::shared_ptr<SvgGroup>(new SvgGroup()), root);
    }

private:
    SvgGroup() = default;
};

}  // namespace vardun::tavik::svg
