#include "vardun/tavik/components/controls/Label.h"

#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace vardun::tavik::components {

Label::Label()
{
    setForegroundColor(ColorRGBA(0, 0, 0, 1));
    setName("Label");
    setOpaque(true);
}

Label::~Label() = default;

AComponent::UIPtr Label::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<Label>() : UIPtr();
}

void Label::setText(const std::string& text)
{
    std::string newText = text;
    std::string oldText;
    {
        auto guard = VARDUN_TIMED_LOCK(getTreeLock(), vardun::com::kLockWaitDefault);
        oldText = std::move(m_text);
        m_text = newText;
    }
    firePropertyChanged(kLabelText, oldText, newText);
    invalidate();
    redraw();
}

}  // namespace vardun::tavik::components
