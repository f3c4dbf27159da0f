/*
 * Connects the hover marker's delegate to the mouse events of the surrounding window, with
 * everything else coming from the selection delegate.
 */
#include "gui/components/circuit/ui/KelHoverUI.h"

#include "gui/components/circuit/KelHover.h"
#include "gui/components/circuit/ui/mouse/KelHoverMouseListener.h"
#include "vardun/tavik/components/windows/Window.h"

namespace kel::gui::components::ui {

std::shared_ptr<KelHoverUI> KelHoverUI::create()
{
    auto ui = std::make_shared<KelHoverUI>();
    ui->setSelf(ui);
    return ui;
}

KelHoverUI::KelHoverUI() = default;
KelHoverUI::~KelHoverUI() = default;

void KelHoverUI::installDefaults(AComponent& component)
{
    KelSelectionUI::installDefaults(component);
}

void KelHoverUI::installListeners(AComponent& component)
{
    const auto window = component.getFirstContainer<vardun::tavik::components::Window>();
    if (!window)
        return;
    // The marker has to be set before the listener is connected. The window's callback holds the
    // listener by shared pointer, so it exists for as long as the callback does.
    auto listener = std::make_shared<KelHoverMouseListener>();
    listener->setHover(std::dynamic_pointer_cast<KelHover>(component.getPtr()));
    setMouseListener(listener);
    // The callback is tied to this delegate's lifetime, not the window's, which may be longer.
    const std::weak_ptr<void> tracked = getSelf().lock();
    window->addTrackedMouseListener(
        [listener](void* source, const vardun::tavik::components::events::MouseEvent& event) {
            listener->onMouseEvent(source, event);
        },
        tracked);
}

}  // namespace kel::gui::components::ui
