#pragma once
// The base of the objects that a fill or stroke can reference by id (url(#id)): gradients and the
// pattern element. Every createPattern call makes a new paint, so no two referencing elements share
// one.

#include "vardun/tavik/drawing/IPattern.h"
#include "vardun/tavik/svg/SvgObject.h"

namespace vardun::tavik::svg {

class SvgPatternBase : public SvgObject {
public:
    virtual IPattern::Ptr createPattern() = 0;
};

}  // namespace vardun::tavik::svg
