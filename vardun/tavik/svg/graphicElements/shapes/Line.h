#pragma once
// A straight line between two points given as lengths, resolved against the draw context each time
// the outline is built.

#include "vardun/tavik/drawing/Shape.h"
#include "vardun/tavik/svg/graphicElements/GraphicElement.h"
#include "vardun/tavik/svg/units/Unit.h"

namespace vardun::tavik::svg::graphicElements {

class Line : public GraphicElement, public Shape {
public:
    using Ptr = std::shared_ptr<Line>;

    /// Both points (0, 0) with no unit.
    static Ptr create();

    void shape(const IDrawContext::Ptr& context) override;
    std::string toString() override { return "Line"; }
    GraphicElement::Ptr clone() override;
    bool appendOutlineKey(const IDrawContext::Ptr& context, std::string& key) const override;
    bool outlineHasSharpCorners() const override { return false; }
    Line& operator=(const Line& other);

    units::Point2D p1;
    units::Point2D p2;

protected:
    Line() = default;
};

}  // namespace vardun::tavik::svg::graphicElements
