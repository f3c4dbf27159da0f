#include "vardun/tavik/components/CellRendererPane.h"

#include "vardun/tavik/components/layout/ALayoutManager.h"

namespace vardun::tavik::components {

CellRendererPane::CellRendererPane()
{
    setName("CellRendererPane");
}

void CellRendererPane::postConstructor()
{
    setLayout({});
    setVisible(false);
}

AComponent::Ptr CellRendererPane::addImpl(const ComponentRef& child, int index,
                                           const vardun::com::ArbitraryType::Ptr& constraint)
{
    const auto component = child.get();
    if (component && component->getParent().get() == this)
        return {};
    return AContainer::addImpl(child, index, constraint);
}

void CellRendererPane::paintComponent(const ContextPtr& context, const Ptr& component,
                                      const std::shared_ptr<AContainer>& container, const Rectangle& rectangle,
                                      bool validate)
{
    if (component) {
        if (component->getParent().get() != this)
            AContainer::addImpl(component, -1, {});
        component->setBounds(rectangle);
        if (validate)
            component->validate();
        context->save();
        try {
            context->translate(rectangle.getOrigin());
            component->draw(context);
        } catch (...) {
            context->restore();
            throw;
        }
        context->restore();
        component->setBounds(-rectangle.getWidth(), -rectangle.getHeight(), 0, 0);
    } else if (container) {
        context->setFillColor(container->getBackgroundColor());
        context->rect(rectangle);
        context->fill();
    }
}

}  // namespace vardun::tavik::components
