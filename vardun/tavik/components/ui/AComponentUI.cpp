#include "vardun/tavik/components/ui/AComponentUI.h"

#include "vardun/tavik/components/AComponent.h"

namespace vardun::tavik::components::ui {

bool AComponentUI::contains(const AComponent& component, const Point2D& point) const
{
    return point.x >= 0 && point.x < component.getWidth() && point.y >= 0 && point.y < component.getHeight();
}

int AComponentUI::getBaseline(const AComponent&, Coordinate, Coordinate) const
{
    return -1;
}

Dimension AComponentUI::getMaximumSize(const AComponent&) const
{
    return Dimension(NONE, NONE);
}

Dimension AComponentUI::getMinimumSize(const AComponent&) const
{
    return Dimension(NONE, NONE);
}

Dimension AComponentUI::getPreferredSize(const AComponent&) const
{
    return Dimension(NONE, NONE);
}

void AComponentUI::installUI(AComponent&) {}

void AComponentUI::draw(const ContextPtr&, AComponent&) {}

void AComponentUI::uninstallUI(AComponent&) {}

void AComponentUI::update(const ContextPtr& context, AComponent& component)
{
    if (context && component.isOpaque()) {
        context->setFillColor(component.getBackgroundColor());
        context->rect(Rectangle(0, 0, component.getWidth(), component.getHeight()));
        context->fill();
    }
    draw(context, component);
}

}  // namespace vardun::tavik::components::ui
