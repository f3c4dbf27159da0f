/*
 * Fills the context menu of processor nodes: the remove entry comes first, then
 * processorNode::fillMenu adds its own, told by isPluginNode whether the node is a hosted plug-in.
 */
#include "gui/components/circuit/ui/svg/KelSvgProcessorUI.h"

#include "gui/components/circuit/ui/KelProcessorNodeUI.h"

namespace kel::gui::components::ui {

KelSvgProcessorUI::~KelSvgProcessorUI() = default;

void KelSvgProcessorUI::fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component)
{
    addRemoveEntry(menu, view, component);
    processorNode::fillMenu(menu, view, component, isPluginNode());
}

}  // namespace kel::gui::components::ui
