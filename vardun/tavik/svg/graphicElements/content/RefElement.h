#pragma once
// A drawable that stands for another one: it draws the referenced drawable with whatever style and
// transformation the scene-graph walk has put on the context for the reference. The building block
// of use elements. References are never followed deeper than kMaxDepth, so a chain that loops back
// (which the use expansion refuses to build) could not recurse without end either.

#include "vardun/tavik/svg/graphicElements/GraphicElement.h"

namespace vardun::tavik::svg::graphicElements {

class RefElement : public GraphicElement {
public:
    using Ptr = std::shared_ptr<RefElement>;
    static constexpr int kMaxDepth = 64;

    static Ptr create();

    void setReference(const IDrawable::Ptr& reference) { m_reference = reference; }
    const IDrawable::Ptr& getReference() const { return m_reference; }

    void draw(const IDrawContext::Ptr& context) override;
    /// The measured box of this element; the not-set rectangle without a reference.
    Rectangle getBoundingBox(const IDrawContext::Ptr& context) override;
    /// "RefElement[&" + the reference's text + "]", or "RefElement[NULL]".
    std::string toString() override;
    /// The same reference.
    GraphicElement::Ptr clone() override;
    /// The referenced drawable's outline when it is a shape.
    virtual void shape(const IDrawContext::Ptr& context);

protected:
    RefElement() = default;

private:
    IDrawable::Ptr m_reference;
};

}  // namespace vardun::tavik::svg::graphicElements
