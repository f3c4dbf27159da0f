/*
 * Paints a label's value as a proportional bar over its text, with a style read at installation
 * and kept for later draws.
 */
#include "gui/components/circuit/ui/KelParameterLabelUI.h"

#include "gui/components/circuit/view/KelParameterLabel.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace kel::gui::components::ui {

void KelParameterLabelUI::installUI(vardun::tavik::components::AComponent&)
{
    vardun::tavik::svg::Style style;
    vardun::tavik::components::ui::UIManager::instance().getProperty(kStyleKey, style);
    m_barStyle = style;
}

void KelParameterLabelUI::draw(const ContextPtr& context, vardun::tavik::components::AComponent& component)
{
    auto* label = dynamic_cast<KelParameterLabel*>(&component);
    if (!label || !context)
        return;
    const double value = label->getValue();
    BasicLabelUI::draw(context, component);
    if (value == 0)
        return;
    // The value is a fraction of the width: 0.25 on a label 80 wide gives a bar 20 wide. At 0 the
    // method has already returned, so not even an outline appears.
    const vardun::tavik::Rectangle bar(0, 0, label->getWidth() * value, label->getHeight());
    m_barStyle.intoContext(context);
    context->rect(bar);
    context->fill();
    context->rect(bar);
    context->stroke();
}

}  // namespace kel::gui::components::ui
