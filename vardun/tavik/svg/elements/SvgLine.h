/*
 * Holds one graphic line and writes each coordinate into it as it is set; the order does not
 * matter, since each setter touches one field.
 */
#pragma once
// The line element: its end points go to a line element as lengths.

#include "vardun/tavik/svg/SvgObject.h"
#include "vardun/tavik/svg/graphicElements/shapes/Line.h"

namespace vardun::tavik::svg {

class SvgLine : public SvgObject {
public:
    // Empty types that only choose a set overload, as all four coordinates are units::Unit.
    struct X1_tag {};
    struct Y1_tag {};
    struct X2_tag {};
    struct Y2_tag {};
    using SvgObject::set;

    static std::shared_ptr<SvgLine> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_line; }
    virtual void set(const units::Unit& value, Y2_tag) { m_line->p2.y = value; }
    virtual void set(const units::Unit& value, X2_tag) { m_line->p2.x = value; }
    virtual void set(const units::Unit& value, Y1_tag) { m_line->p1.y = value; }
    virtual void set(const units::Unit& value, X1_tag) { m_line->p1.x = value; }

private:
    SvgLine() : m_line(graphicElements::Line::create()) {}
    // The const pointer keeps getGraphicElement and the setters on the same line.
    const graphicElements::Line::Ptr m_line;
};

}  // namespace vardun::tavik::svg
