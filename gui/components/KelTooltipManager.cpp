#include "gui/components/KelTooltipManager.h"

#include "gui/components/KelCircuidView.h"
#include "vardun/com/SingletonHolder.h"

namespace kel::gui::components {

namespace {

std::shared_ptr<KelCircuidView> viewOf(const vardun::tavik::components::events::MouseEvent& event)
{
    const auto& source = event.getSource();
    return source ? source->getFirstContainer<KelCircuidView>() : nullptr;
}

}  // namespace

KelTooltipManager& KelTooltipManager::getInstance()
{
    return vardun::com::SingletonHolder<KelTooltipManager>::instance();
}

void KelTooltipManager::mouseEntered(const vardun::tavik::components::events::MouseEvent& event)
{
    if (auto view = viewOf(event)) {
        view->showHint(event.getSource()->getTooltipText());
        return;
    }
    DefaultTooltipManager::mouseEntered(event);
}

void KelTooltipManager::mouseExited(const vardun::tavik::components::events::MouseEvent& event)
{
    // A hint stays until another message replaces it; a tooltip window outside a view must close.
    if (viewOf(event))
        return;
    DefaultTooltipManager::mouseExited(event);
}

}  // namespace kel::gui::components
