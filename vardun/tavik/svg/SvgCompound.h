#pragma once
// The container base of the svg, g and defs objects: its graphic element is a compound, which draws
// nothing itself; the children hang below it in the scene graph.

#include "vardun/tavik/svg/SvgObject.h"
#include "vardun/tavik/svg/graphicElements/content/Compound.h"

namespace vardun::tavik::svg {

class SvgCompound : public SvgObject {
public:
    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_compound; }

protected:
    SvgCompound() : m_compound(graphicElements::Compound::create()) {}

private:
    const graphicElements::Compound::Ptr m_compound;
};

}  // namespace vardun::tavik::svg
