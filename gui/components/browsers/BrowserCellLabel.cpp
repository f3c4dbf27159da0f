#include "gui/components/browsers/BrowserCellLabel.h"

#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/drawing/IPattern.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components {

BrowserCellLabel::BrowserCellLabel()
{
    setName("KelBrowserCellRenderer");
    setOpaque(true);
}

BrowserCellLabel::~BrowserCellLabel() = default;

void BrowserCellLabel::drawComponent(const ContextPtr& context)
{
    Label::drawComponent(context);
    const double value = m_range.getValue();
    if (value == 0.0 || !context)
        return;
    vardun::tavik::ColorRGBA colour(0.3, 0.55, 0.9, 0.35);
    vardun::tavik::svg::Style style;
    if (vardun::tavik::components::ui::UIManager::instance().getProperty(kBarStyleKey, style)) {
        if (const auto fill = style.getFillPattern()) {
            const auto c = fill->getColor();
            if (c != vardun::tavik::ColorRGBA::NONE_COLOR)
                colour = vardun::tavik::ColorRGBA(c.getRed(), c.getGreen(), c.getBlue(), 0.35);
        }
    }
    context->save();
    context->setFillColor(colour);
    context->rect(vardun::tavik::Rectangle(0, 0, value * getWidth(), getHeight()));
    context->fill();
    context->restore();
}

}  // namespace kel::gui::components
