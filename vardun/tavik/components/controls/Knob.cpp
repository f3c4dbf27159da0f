#include "vardun/tavik/components/controls/Knob.h"

#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace vardun::tavik::components {

Knob::~Knob() = default;

AComponent::UIPtr Knob::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<Knob>() : UIPtr();
}

}  // namespace vardun::tavik::components
