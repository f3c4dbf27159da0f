#include "gui/components/circuit/ui/svg/KelSvgProcessorUI.h"

#include "gui/components/circuit/ui/KelProcessorNodeUI.h"

namespace kel::gui::components::ui {

KelSvgProcessorUI::~KelSvgProcessorUI() = default;

void KelSvgProcessorUI::installUI(AComponent& component)
{
    KelSvgNodeUI::installUI(component);
    // Nothing in a processor's document is drawn live: its corona, marks and buttons all change
    // through the scene-graph wrapper, which tells the picture.
    if (const auto image = getImageComponent())
        image->setPictureOfAll();
}

void KelSvgProcessorUI::fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component)
{
    addRemoveEntry(menu, view, component);
    processorNode::fillMenu(menu, view, component, isPluginNode());
}

}  // namespace kel::gui::components::ui
