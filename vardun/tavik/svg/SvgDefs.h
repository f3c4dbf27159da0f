#pragma once
// The defs element: a container that is never linked below its parent, so nothing in it is drawn,
// while its descendants stay in the scene graph for lookups by id, class and tag and for use
// elements.

#include "vardun/tavik/svg/SvgCompound.h"

namespace vardun::tavik::svg {

class SvgDefs : public SvgCompound {
public:
    static std::shared_ptr<SvgDefs> create(SvgRoot* root)
    {
        return createJoined(std::shared_ptr<SvgDefs>(new SvgDefs()), root);
    }

private:
    SvgDefs() = default;
};

}  // namespace vardun::tavik::svg
