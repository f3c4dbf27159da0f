#pragma once
// The ellipse element: centre and both radii go to an arc element; without ry it is a circle of rx.

#include "vardun/tavik/svg/SvgObject.h"
#include "vardun/tavik/svg/graphicElements/shapes/Arc.h"

namespace vardun::tavik::svg {

class SvgEllipse : public SvgObject {
public:
    struct CX_tag {};
    struct CY_tag {};
    struct RX_tag {};
    struct RY_tag {};
    using SvgObject::set;

    static std::shared_ptr<SvgEllipse> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_arc; }
    virtual void set(const units::Unit& value, RY_tag) { m_arc->ry = value; }
    virtual void set(const units::Unit& value, RX_tag) { m_arc->rx = value; }
    virtual void set(const units::Unit& value, CY_tag) { m_arc->cy = value; }
    virtual void set(const units::Unit& value, CX_tag) { m_arc->cx = value; }

    const graphicElements::Arc::Ptr& getArc() const { return m_arc; }

private:
    SvgEllipse() : m_arc(graphicElements::Arc::create()) {}
    const graphicElements::Arc::Ptr m_arc;
};

}  // namespace vardun::tavik::svg
