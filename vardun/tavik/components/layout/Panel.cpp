/*
 * Sets a panel's starting state in the constructor and fetches its UI delegate from the look and
 * feel, answering an empty pointer when none is given.
 */
#include "vardun/tavik/components/layout/Panel.h"

#include "vardun/tavik/components/layout/FlowLayout.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace vardun::tavik::components {

Panel::Panel()
{
    setLayout(std::make_shared<FlowLayout>(FlowLayout::CENTER, 5, 5));
    setOpaque(true);
    setName("Panel");
}

AComponent::UIPtr Panel::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<Panel>() : UIPtr();
}

}  // namespace vardun::tavik::components
