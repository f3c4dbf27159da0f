#pragma once
// The circle element: centre and radius go to an arc element (a circle while its vertical radius has
// no unit).

#include "vardun/tavik/svg/SvgObject.h"
#include "vardun/tavik/svg/graphicElements/shapes/Arc.h"

namespace vardun::tavik::svg {

class SvgCircle : public SvgObject {
public:
    struct CX_tag {};
    struct CY_tag {};
    struct R_tag {};
    using SvgObject::set;

    static std::shared_ptr<SvgCircle> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_arc; }
    virtual void set(const units::Unit& value, R_tag)
    {
        m_arc->rx = value;
        m_arc->ry.type = units::Unit::NONE;
    }
    virtual void set(const units::Unit& value, CY_tag) { m_arc->cy = value; }
    virtual void set(const units::Unit& value, CX_tag) { m_arc->cx = value; }

    const graphicElements::Arc::Ptr& getArc() const { return m_arc; }

private:
    SvgCircle() : m_arc(graphicElements::Arc::create()) {}
    const graphicElements::Arc::Ptr m_arc;
};

}  // namespace vardun::tavik::svg
