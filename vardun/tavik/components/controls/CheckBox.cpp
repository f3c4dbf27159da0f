#include "vardun/tavik/components/controls/CheckBox.h"

#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace vardun::tavik::components {

CheckBox::CheckBox()
{
    setName("CheckBox");
}

CheckBox::~CheckBox() = default;

AComponent::UIPtr CheckBox::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<CheckBox>() : UIPtr();
}

}  // namespace vardun::tavik::components
