/*
 * Styles the label once, while it is being set up, from a single filed style, and leaves only the
 * height to be worked out when a layout asks.
 */
#include "gui/components/circuit/view/KelMenuLabel.h"

#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components {

KelMenuLabel::KelMenuLabel()
{
    setName("KelMenuLabel");
}

KelMenuLabel::~KelMenuLabel() = default;

void KelMenuLabel::postConstructor()
{
    using vardun::tavik::svg::Style;
    Label::postConstructor();
    setOpaque(false);
    Style style = Style::DEFAULT_STYLE;
    Style filed;
    if (vardun::tavik::components::ui::UIManager::instance().getProperty(kStyleKey, filed))
        style = filed;
    setForeground(style.getStrokePattern());
    setBackground(style.getFillPattern());
    setFont(style.getFont());
}

vardun::tavik::Dimension KelMenuLabel::getPreferredSize()
{
    vardun::tavik::Dimension size = getMinimumSize();
    // With a minimum size of 60 by 14 the label asks for 60 by 24.
    size.height += 10;
    return size;
}

}  // namespace kel::gui::components
