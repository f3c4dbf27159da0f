#pragma once
// The SVG path element: its instruction list, turned into draw-context calls when the element's
// outline is built (moves, lines, cubic and quadratic curves with their smooth forms, elliptical
// arcs converted to centre form, close). The list is set once when the document is built.

#include "vardun/tavik/drawing/Shape.h"
#include "vardun/tavik/svg/graphicElements/GraphicElement.h"
#include "vardun/tavik/svg/values/PathInstructions.h"

#include <memory>

namespace vardun::tavik::svg::graphicElements {

/// An arc in centre form; angles in degrees, both in [0, 360).
struct ArcCentre {
    double cx = 0.0;
    double cy = 0.0;
    double rx = 0.0;
    double ry = 0.0;
    double startAngle = 0.0;
    double sweepAngle = 0.0;
};

/// SVG's end-point to centre conversion, radii scaled up when too small for the end points. A
/// clockwise sweep comes back as a positive angle (-90 as 270). The caller keeps zero radii and
/// equal end points away: they have no centre.
ArcCentre arcToCenter(double x1, double y1, double x2, double y2, double rx, double ry, double angle,
                      double largeArc, double sweep);

class Path : public GraphicElement, public Shape {
public:
    using Ptr = std::shared_ptr<Path>;

    /// A new, empty path element in a shared pointer that knows itself.
    static Ptr create();

    void setPathInstructions(const PathInstructions& instructions) { m_instructions = instructions; }
    const PathInstructions& getPathInstructions() const { return m_instructions; }

    void shape(const IDrawContext::Ptr& context) override { drawPath(context); }
    /// Adds the whole instruction list to the context's path. Codes outside 1..19 are skipped; an
    /// arc with a zero radius is a straight line and one whose end is its start is left out.
    virtual void drawPath(const IDrawContext::Ptr& context);

    std::shared_ptr<Path> getSelf() const { return GraphicElement::getSelf<Path>(); }

    std::string toString() override { return "Path"; }
    /// A new path element with the common part and the instruction list copied.
    GraphicElement::Ptr clone() override;

protected:
    Path() = default;

private:
    PathInstructions m_instructions;
};

}  // namespace vardun::tavik::svg::graphicElements
