/*
 * Sets up a label that carries its own range values and gets its delegate from the look and feel.
 */
#include "gui/components/circuit/view/KelParameterLabel.h"

#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace kel::gui::components {

KelParameterLabel::KelParameterLabel() : DefaultBoundedRangeModel(0, 0, 0, 100)
{
    setName("KelParameterLabel");
    setOpaque(true);
}

KelParameterLabel::~KelParameterLabel() = default;

KelParameterLabel::UIPtr KelParameterLabel::createUI(const LookAndFeelPtr& lookAndFeel)
{
    // Without a look and feel the result is an empty delegate.
    return lookAndFeel ? lookAndFeel->createComponentUI<KelParameterLabel>() : UIPtr();
}

}  // namespace kel::gui::components
