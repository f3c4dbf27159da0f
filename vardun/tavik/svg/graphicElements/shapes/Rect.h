#pragma once
// A rectangle given as lengths, with optional corner radii in user units. Only both radii non-zero
// round the corners; the rounded outline is built from path instructions once and then replayed
// from its cached copy until one of the six values changes.

#include "vardun/tavik/drawing/Shape.h"
#include "vardun/tavik/svg/graphicElements/GraphicElement.h"
#include "vardun/tavik/svg/graphicElements/shapes/CachedPath.h"
#include "vardun/tavik/svg/values/PathInstructions.h"
#include "vardun/tavik/svg/units/Unit.h"

namespace vardun::tavik::svg::graphicElements {

class Rect : public CachedPath, public virtual GraphicElement, public Shape {
public:
    using Ptr = std::shared_ptr<Rect>;

    /// All lengths 0 with no unit, radii 0, no cached path.
    static Ptr create();

    const units::Rectangle& getRect() const { return m_rect; }
    void setRect(const units::Rectangle& r);
    void setX(const units::Unit& x);
    void setY(const units::Unit& y);
    void setWidth(const units::Unit& width);
    void setHeight(const units::Unit& height);
    double getRx() const { return m_rx; }
    double getRy() const { return m_ry; }
    void setRx(double radius);
    void setRy(double radius);

    void shape(const IDrawContext::Ptr& context) override;
    std::string toString() override { return "Rect"; }
    GraphicElement::Ptr clone() override;
    bool appendOutlineKey(const IDrawContext::Ptr& context, std::string& key) const override;
    bool outlineHasSharpCorners() const override { return false; }
    Rect& operator=(const Rect& other);

    /// The outline of the rounded rectangle (x, y, w, h) with the radii unchanged (not clamped): a
    /// move, then four runs of a straight side and a quarter-ellipse arc, all absolute, no close.
    static PathInstructions roundedPathInstructions(double x, double y, double w, double h, double rx, double ry);

protected:
    Rect() = default;

private:
    // Private so that every change goes through a setter, which discards the cached outline.
    units::Rectangle m_rect;
    double m_rx = 0.0;
    double m_ry = 0.0;

    void buildRoundedPath(const IDrawContext::Ptr& context);
};

}  // namespace vardun::tavik::svg::graphicElements
