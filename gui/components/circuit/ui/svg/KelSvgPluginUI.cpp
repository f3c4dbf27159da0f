/*
 * Connects the one button of a plug-in node's document to the circuit controller, which toggles
 * the editor. The button and its handle parts join the node's mouse handling through listenTo,
 * while the toggle itself hangs on the action of the button's model.
 */
#include "gui/components/circuit/ui/svg/KelSvgPluginUI.h"

#include <stdexcept>
#include <vector>

#include "gui/KelControl.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/components/models/DefaultButtonModell.h"

namespace kel::gui::components::ui {

KelSvgPluginUI::~KelSvgPluginUI() = default;

void KelSvgPluginUI::installListeners(AComponent& component)
{
    KelSvgNodeUI::installListeners(component);
    const auto image = getImageComponent();
    std::vector<DummyPtr> buttons;
    if (image)
        image->getDummiesByClass(".tavik-button", buttons);
    if (buttons.empty())
        throw std::runtime_error("KelSvgPluginUI no tavik-button defined");
    if (buttons.size() > 1)
        throw std::runtime_error("KelSvgPluginUI more than one tavik-button defined");
    const DummyPtr& button = buttons.front();
    std::vector<DummyPtr> parts{button};
    // The handle parts are looked up before any of them is listened to, so a missing one fails the
    // installation with the button still unconnected; the base listeners are in place by then.
    for (const char* selector : {".tavik-button-handle", ".tavik-button-handle-idle", ".tavik-button-handle-rollover",
                                 ".tavik-button-handle-pressed"})
        parts.push_back(getDummyBySelector(selector, button, image));
    for (const DummyPtr& part : parts)
        listenTo(part);

    auto kel = std::dynamic_pointer_cast<KelComponent>(component.getPtr());
    const std::shared_ptr<KelCircuidView> view = component.getFirstContainer<KelCircuidView>();
    const auto model = button->getModel<vardun::tavik::components::DefaultButtonModell>();
    // A node outside a circuit view, or a button without this model, still takes part in the hover
    // handling but gets no editor action.
    if (!kel || !view || !model)
        return;
    auto* control = getControlForComponent(view);
    auto action = control->createAction(view, kel, [control](const ViewPtr& v, const KelPtr& c) {
        control->togglePluginEditor(v, c);
    });
    const std::weak_ptr<SvgComponentUIBase> self = weak_from_this();
    model->ActionSender::addTrackedEventListener([action](void*, const auto&) { action(); }, self);
}

}  // namespace kel::gui::components::ui
