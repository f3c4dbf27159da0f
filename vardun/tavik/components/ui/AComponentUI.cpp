#include "vardun/tavik/components/ui/AComponentUI.h"

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/drawing/IGradient.h"
#include "vardun/tavik/svg/style/Style.h"
#include "vardun/tavik/text/PaintString.h"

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

void AComponentUI::installUI(AComponent& component)
{
    // Read anew every time: a look and feel may have replaced the global style in between.
    svg::Style style;
    UIManager::instance().getProperty("global.style", style);
    // Only what the style sets is taken: a missing style leaves the component as it is.
    if (!component.isFontSet() && style.getFontFamily() != Font::UNDEFINED_FAMILY)
        component.setFont(style.getFont());
    if (!component.isForegroundSet() && style.getStrokePattern())
        component.setForeground(style.getStrokePattern());
    if (!component.isBackgroundSet() && style.getFillPattern())
        component.setBackground(style.getFillPattern());
}

void AComponentUI::draw(const ContextPtr&, AComponent&) {}

void AComponentUI::uninstallUI(AComponent&) {}

void AComponentUI::update(const ContextPtr& context, AComponent& component)
{
    if (context && component.isOpaque()) {
        // Without a background anywhere above there is nothing to fill with.
        if (const auto pattern = component.getBackground()) {
            const Rectangle area(0, 0, component.getWidth(), component.getHeight());
            if (std::dynamic_pointer_cast<IGradient>(pattern) && area.getWidth() > 0 && area.getHeight() > 0)
                fitPatternToBounds(context, pattern, area);
            context->setFillPattern(pattern);
            context->rect(area);
            context->fill();
        }
    }
    draw(context, component);
}

}  // namespace vardun::tavik::components::ui
