/*
 * Connects the content panel of a circuit view to the mouse listener that lives in the delegate.
 * installUI relies on create having set the self pointer, since that pointer tracks the
 * connection.
 */
#include "gui/components/circuit/ui/KelCircuidViewUI.h"

#include <typeinfo>

#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/HelpTexts.h"
#include "gui/components/circuit/view/KelCircuidView.h"

namespace kel::gui::components::ui {

std::shared_ptr<KelCircuidViewUI> KelCircuidViewUI::create()
{
    auto ui = std::make_shared<KelCircuidViewUI>();
    ui->setSelf(ui);
    return ui;
}

KelCircuidViewUI::KelCircuidViewUI() = default;
KelCircuidViewUI::~KelCircuidViewUI() = default;

void KelCircuidViewUI::installUI(AComponent& component)
{
    auto* view = dynamic_cast<KelCircuidView*>(&component);
    if (!view)
        return;
    const auto panel = view->getContentPanel();
    if (!panel)
        return;
    // The lambda below holds a bare `this`, so its connection is tied to the delegate's own
    // lifetime.
    const std::weak_ptr<void> tracked = m_self.lock();
    panel->MouseSender::addTrackedEventListener(
        [this](void* source, const vardun::tavik::components::events::MouseEvent& event) {
            m_mouseListener.onMouseEvent(source, event);
        },
        tracked);
    panel->setTooltipText(getHelpText(typeid(component)));
}

}  // namespace kel::gui::components::ui
