#pragma once
// A component that shows one graphic element of the scene graph: it owns the element and a style,
// can take its bounds from the element's bounding box (boundsFromElement) and draws the element in its
// own coordinates. Window thread only.

#include <cmath>
#include <memory>

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/svg/Style.h"

namespace vardun::tavik::components {

template <class Element>
class ComponentWrapper : public AComponent {
public:
    using Ptr = std::shared_ptr<ComponentWrapper>;

    static Ptr create() { return createComponent<ComponentWrapper>(); }

    const std::shared_ptr<Element>& getElement() const { return m_element; }
    svg::Style& getStyle() { return m_style; }

    /// Sizes the component to the element's box as drawn on `context`; nothing when the box has no
    /// finite size.
    void boundsFromElement(const IDrawContext::Ptr& context)
    {
        if (!context)
            return;
        const Rectangle box = m_element->getBoundingBox(context);
        if (std::isfinite(box.getWidth()) && std::isfinite(box.getHeight()) && box.getWidth() > 0 && box.getHeight() > 0)
            setSize(Dimension(box.getX() + box.getWidth(), box.getY() + box.getHeight()));
    }

protected:
    friend class AComponent;
    ComponentWrapper() : m_element(Element::create()) { setName("Unnamed ComponentWrapper"); }

    void drawComponent(const ContextPtr& context) override
    {
        AComponent::drawComponent(context);
        context->save();
        m_element->draw(context);
        context->restore();
    }

private:
    std::shared_ptr<Element> m_element;
    svg::Style m_style;
};

}  // namespace vardun::tavik::components
