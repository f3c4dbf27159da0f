#include "vardun/tavik/components/controls/Button.h"

#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace vardun::tavik::components {

Button::Button()
{
    setBackgroundColor(ColorRGBA(1, 1, 1, 1));
    setForegroundColor(ColorRGBA(0, 0, 0, 1));
    setName("Button");
}

Button::~Button() = default;

std::string Button::paramString() const
{
    return getText() + ", " + AComponent::paramString();
}

AComponent::UIPtr Button::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<Button>() : UIPtr();
}

}  // namespace vardun::tavik::components
