#include "vardun/tavik/components/basicLookAndFeel/BasicLabelUI.h"

#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/genFormatter/IconAndText.h"

namespace vardun::tavik::components::ui::basic {

Dimension BasicLabelUI::getMaximumSize(const AComponent& component) const
{
    return getPreferredSize(component);
}

Dimension BasicLabelUI::getMinimumSize(const AComponent& component) const
{
    const auto* label = dynamic_cast<const Label*>(&component);
    if (!label)
        return Dimension(0, 0);
    const auto context = getTavikFactory()->createContext();
    context->setFont(label->getFont());
    Coordinate width = context->textExtents(label->getText()).getWidth();
    const Coordinate height = context->getFontAscent();
    if (label->getIcon())
        width += height + kFreeSpace;
    return Dimension(width, height);
}

Dimension BasicLabelUI::getPreferredSize(const AComponent& component) const
{
    const Dimension minimum = getMinimumSize(component);
    return Dimension(minimum.width + kFreeSpace, minimum.height + kFreeSpace);
}

void BasicLabelUI::installUI(AComponent& component)
{
    AComponentUI::installUI(component);
}

void BasicLabelUI::draw(const ContextPtr& context, AComponent& component)
{
    const auto* label = dynamic_cast<const Label*>(&component);
    if (!label || !context)
        return;
    context->setFont(label->getFont());
    context->setFillColor(label->getForegroundColor());
    genFormatter::drawIconAndText(context, label->getIcon(), label->getText(),
                                  Rectangle(0, 0, label->getWidth(), label->getHeight()), false, true);
}

}  // namespace vardun::tavik::components::ui::basic
