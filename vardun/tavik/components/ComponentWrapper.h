#pragma once
// A component that shows one SVG element (a line, a rectangle): it holds the element and a style,
// takes the element's painted box as its bounds (updateBounds) and draws the element in the parent's
// coordinates (the element's own) by translating back by its location. Named
// "Unnamed ComponentWrapper" at creation. Window thread only.

#include <memory>

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/style/Style.h"

namespace vardun::tavik::components {

template <class Element>
class ComponentWrapper : public AComponent {
public:
    using Ptr = std::shared_ptr<ComponentWrapper>;

    static Ptr create()
    {
        auto wrapper = createComponent<ComponentWrapper>();
        wrapper->setName("Unnamed ComponentWrapper");
        return wrapper;
    }

    const std::shared_ptr<Element>& getElement() const { return m_element; }
    void setStyle(const svg::Style& style) { m_style = style; }
    const svg::Style& getStyle() const { return m_style; }

    /// Bounds = the box the element paints with the style's stroke (opaque black when the style sets
    /// no stroke paint), in the parent's coordinates.
    void updateBounds()
    {
        const auto context = getTavikFactory()->createContext();
        context->setStrokeColor(ColorRGBA(0, 0, 0, 1));
        m_style.intoContext(context);
        if (!m_style.getStrokePattern())
            context->setStrokeColor(ColorRGBA(0, 0, 0, 1));
        setBounds(m_element->getBoundingBox(context));
    }

    /// Draws the element in the component's own coordinates instead (an image placed relative to the
    /// component's size); the bounds are then the caller's to set.
    void setDrawsInOwnCoordinates(bool own) { m_ownCoordinates = own; }

    void drawComponent(const ContextPtr& context) override
    {
        if (!context)
            return;
        context->save();
        if (!m_ownCoordinates)
            context->translate(Point2D(-getX(), -getY()));
        context->setStrokeColor(getForegroundColor());
        m_style.intoContext(context);
        m_element->draw(context);
        context->restore();
    }

protected:
    friend class AComponent;
    ComponentWrapper() : m_element(Element::create()) { setOpaque(false); }

private:
    std::shared_ptr<Element> m_element;
    svg::Style m_style;
    bool m_ownCoordinates = false;
};

}  // namespace vardun::tavik::components
