/*
 * Forwards drawing and outline building to a referenced drawable, and does nothing when no
 * reference is set. draw, toString and shape each open a DepthScope before they follow the
 * reference, so nested calls through several references add up in one shared counter.
 */
#include "vardun/tavik/svg/graphicElements/content/RefElement.h"

#include "vardun/tavik/drawing/Shape.h"

namespace vardun::tavik::svg::graphicElements {

namespace {

int& referenceDepth()
{
    static int depth = 0;  // window thread only
    return depth;
}

// The counter goes up before tooDeep is asked, so 64 nested scopes pass and the 65th stops. The
// destructor lowers it on every way out, exceptions included; a copy would lower it twice.
struct DepthScope {
    DepthScope() { ++referenceDepth(); }
    ~DepthScope() { --referenceDepth(); }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    bool tooDeep() const { return referenceDepth() > RefElement::kMaxDepth; }
};

}  // namespace

RefElement::Ptr RefElement::create()
{
    Ptr element(new RefElement());
    element->setSelf(element);
    return element;
}

void RefElement::draw(const IDrawContext::Ptr& context)
{
    const DepthScope scope;
    if (m_reference && !scope.tooDeep())
        m_reference->draw(context);
}

Rectangle RefElement::getBoundingBox(const IDrawContext::Ptr& context)
{
    return m_reference ? GraphicElement::getBoundingBox(context) : Rectangle();
}

std::string RefElement::toString()
{
    const DepthScope scope;
    if (!m_reference)
        return "RefElement[NULL]";
    return "RefElement[&" + (scope.tooDeep() ? std::string("...") : m_reference->toString()) + "]";
}

GraphicElement::Ptr RefElement::clone()
{
    Ptr copy = create();
    copy->GraphicElement::operator=(*this);
    // Only the pointer is copied, so both elements show the same drawable.
    copy->m_reference = m_reference;
    return copy;
}

void RefElement::shape(const IDrawContext::Ptr& context)
{
    const DepthScope scope;
    if (const auto shape = std::dynamic_pointer_cast<Shape>(m_reference); shape && !scope.tooDeep())
        shape->shape(context);
}

}  // namespace vardun::tavik::svg::graphicElements
