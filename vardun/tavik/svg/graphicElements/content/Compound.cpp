/*
 * Both ways to obtain a container go through create(), so a clone has its self reference set
 * before its state is copied.
 */
#include "vardun/tavik/svg/graphicElements/content/Compound.h"

namespace vardun::tavik::svg::graphicElements {

Compound::Ptr Compound::create()
{
    Ptr compound(new Compound());
    compound->setSelf(compound);
    return compound;
}

GraphicElement::Ptr Compound::clone()
{
    Ptr copy = create();
    copy->GraphicElement::operator=(*this);
    return copy;
}

}  // namespace vardun::tavik::svg::graphicElements
