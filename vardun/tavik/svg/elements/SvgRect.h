/*
 * Passes attribute values on to one rectangle element through that element's own setters. Position
 * and size keep their unit, while the two radii arrive without one, so value type and tag together
 * choose the set overload.
 */
#pragma once
// The rect element: lengths stored unresolved in its rectangle element; rx and ry as plain numbers.

#include "vardun/tavik/svg/SvgObject.h"
#include "vardun/tavik/svg/graphicElements/shapes/Rect.h"
#include "vardun/tavik/svg/units/Unit.h"

namespace vardun::tavik::svg {

class SvgRect : public SvgObject {
public:
    // The tags carry no data; they keep apart setters whose value types are equal.
    struct X_tag {};
    struct Y_tag {};
    struct WIDTH_tag {};
    struct HEIGHT_tag {};
    struct RX_tag {};
    struct RY_tag {};
    using SvgObject::set;

    static std::shared_ptr<SvgRect> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_rect; }
    virtual void set(const double& value, RY_tag) { m_rect->setRy(value); }
    virtual void set(const double& value, RX_tag) { m_rect->setRx(value); }
    virtual void set(const units::Unit& value, HEIGHT_tag) { m_rect->setHeight(value); }
    virtual void set(const units::Unit& value, WIDTH_tag) { m_rect->setWidth(value); }
    virtual void set(const units::Unit& value, Y_tag) { m_rect->setY(value); }
    virtual void set(const units::Unit& value, X_tag) { m_rect->setX(value); }

    const graphicElements::Rect::Ptr& getRect() const { return m_rect; }

private:
    SvgRect() : m_rect(graphicElements::Rect::create()) {}
    // Shared with whoever holds the pointer from getRect or getGraphicElement, so a change made
    // through it shows here too.
    const graphicElements::Rect::Ptr m_rect;
};

}  // namespace vardun::tavik::svg
