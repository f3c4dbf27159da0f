#pragma once
// The element of the container objects (svg, g, defs): it draws nothing itself; its children are
// drawn by the scene-graph walk.

#include "vardun/tavik/svg/graphicElements/GraphicElement.h"

namespace vardun::tavik::svg::graphicElements {

class Compound : public GraphicElement {
public:
    using Ptr = std::shared_ptr<Compound>;

    static Ptr create();

    void draw(const IDrawContext::Ptr&) override {}
    /// The not-set rectangle: a container has no ink of its own.
    Rectangle getBoundingBox(const IDrawContext::Ptr&) override { return Rectangle(); }
    std::string toString() override { return "Compound"; }
    GraphicElement::Ptr clone() override;
    /// Adds nothing to the path.
    virtual void shape(const IDrawContext::Ptr&) {}

protected:
    Compound() = default;
};

}  // namespace vardun::tavik::svg::graphicElements
