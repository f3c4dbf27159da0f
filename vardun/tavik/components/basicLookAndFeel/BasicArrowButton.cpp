/*
 * Gives an arrow button its direction and name and asks the look and feel for the matching
 * delegate; a null look and feel yields an empty delegate pointer.
 */
#include "vardun/tavik/components/basicLookAndFeel/BasicArrowButton.h"

#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace vardun::tavik::components::ui::basic {

BasicArrowButton::BasicArrowButton(std::int32_t direction) : m_direction(direction)
{
    setName("BasicArrowButton");
}

BasicArrowButton::~BasicArrowButton() = default;

AComponent::UIPtr BasicArrowButton::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<BasicArrowButton>() : UIPtr();
}

}  // namespace vardun::tavik::components::ui::basic
