#pragma once
// The outline of the circle and ellipse elements: centre and radii as lengths, resolved against the
// draw context whenever the outline is built. While the vertical radius has no unit (it was never
// set) the arc is a circle of the horizontal radius.

#include "vardun/tavik/drawing/Shape.h"
#include "vardun/tavik/svg/graphicElements/GraphicElement.h"
#include "vardun/tavik/svg/units/Unit.h"

namespace vardun::tavik::svg::graphicElements {

class Arc : public virtual GraphicElement, public Shape {
public:
    using Ptr = std::shared_ptr<Arc>;

    static Ptr create();

    /// A closed outline starting at (cx + rx, cy); nothing for a zero, non-finite or enormous (above
    /// 1e7) radius.
    void shape(const IDrawContext::Ptr& context) override;
    std::string toString() override { return "Arc"; }
    GraphicElement::Ptr clone() override;
    bool appendOutlineKey(const IDrawContext::Ptr& context, std::string& key) const override;
    bool outlineHasSharpCorners() const override { return false; }

    units::Unit cx;
    units::Unit cy;
    units::Unit rx;
    units::Unit ry;

protected:
    Arc() = default;
};

}  // namespace vardun::tavik::svg::graphicElements
