/*
 * Supplies the image, disc, menu entries and editor button that the processor node delegates
 * share, whatever their kind. Menu entries and button both turn a controller operation into an
 * action bound to a view and a node, so the work itself stays in the controller. The menu needs a
 * view and a node paired with a processor, whereas the button is added even without a view but
 * then does nothing when clicked.
 */
#include "gui/components/circuit/ui/KelProcessorNodeUI.h"

#include "gui/KelControl.h"
#include "gui/components/circuit/ui/DiscStamp.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "processing/model/IProcessor.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/resources/IResourceManager.h"

namespace kel::gui::components::ui::processorNode {

using vardun::tavik::components::AComponent;
using vardun::tavik::components::MenuItem;

namespace {

constexpr const char* kEditorButtonTip = "click the (e) to open/close plug's editor.";

/// An entry that runs a controller operation on (view, node).
void addEntry(const KelComponentUI::MenuPtr& menu, const KelComponentUI::ViewPtr& view,
              const KelComponentUI::KelPtr& component, const std::string& text, IKelControl::Operation operation)
{
    // The controller is looked up through the view, so callers must have ruled out a null view;
    // fillMenu does so through pairedWithProcessor.
    auto* control = getControlForComponent(view);
    auto item = MenuItem::create(text);
    item->action = control->createAction(view, component, std::move(operation));
    menu->add(item);
}

bool pairedWithProcessor(const KelComponentUI::ViewPtr& view, const KelComponentUI::KelPtr& component)
{
    if (!view || !component)
        return false;
    // The lookup reports a missing pairing by throwing, which is an ordinary answer here. Only
    // IllegalStateException becomes false; other exceptions reach the caller.
    try {
        return getModelObject<processing::IProcessor>(view, component) != nullptr;
    } catch (const vardun::com::exceptions::IllegalStateException&) {
        return false;  // no map, no pair or another kind of object: the base entries stay
    }
}

}  // namespace

vardun::tavik::ISurface::Ptr imageFor(const std::string& key)
{
    return vardun::tavik::getResourceManager()->getImage(key, vardun::tavik::Dimension(0, 0));
}

void drawDisc(const vardun::tavik::IDrawContext::Ptr& context, const AComponent& component, double radius)
{
    if (!context)
        return;
    DiscStamp::fill(context, vardun::tavik::Point2D(component.getWidth() * 0.5, component.getHeight() * 0.5), radius,
                    vardun::tavik::ColorRGBA(0, 0, 0, 1));
}

void fillMenu(const KelComponentUI::MenuPtr& menu, const KelComponentUI::ViewPtr& view,
              const KelComponentUI::KelPtr& component, bool plugin)
{
    if (!menu || !pairedWithProcessor(view, component))
        return;
    // The entries' lambdas keep this bare pointer and use it when an entry is chosen, so the
    // controller has to outlive the menu's actions.
    auto* control = getControlForComponent(view);
    addEntry(menu, view, component, "show details...",
             [control](const KelComponentUI::ViewPtr& v, const KelComponentUI::KelPtr& c) {
                 control->showProcessorDetails(v, std::dynamic_pointer_cast<KelProcessorNode>(c));
             });
    if (plugin)
        addEntry(menu, view, component, "open/close editor...",
                 [control](const KelComponentUI::ViewPtr& v, const KelComponentUI::KelPtr& c) {
                     control->togglePluginEditor(v, c);
                 });
}

void installEditorButton(AComponent& component)
{
    auto node = std::dynamic_pointer_cast<KelComponent>(component.getPtr());
    if (!node)
        return;
    const auto view = node->getFirstContainer<KelCircuidView>();
    auto button = vardun::tavik::components::Button::create();
    button->setIcon(vardun::tavik::getResourceManager()->getImage("Plugin.e.image", vardun::tavik::Dimension(0, 0)));
    button->setSize(30, 30);
    auto font = button->getFont();
    font.size = 25;
    button->setFont(font);
    button->setTooltipText(kEditorButtonTip);
    button->putClientProperty<bool>("Button.drawRect", false);
    button->setInheritsPopupMenu(true);
    node->add(button);
    // The view is looked up once, at installation: a node not yet inside a view gets a visible
    // button with neither listener nor action, and nothing here adds them later.
    if (!view)
        return;
    const std::weak_ptr<AComponent> tracked = node;
    // Passes clicks on the button to the controller as the node's own clicks are. The view is
    // looked for again on each click because the node may have left it since installation; the
    // listener is tracked by the node, not by this code's caller.
    button->MouseSender::addTrackedEventListener(
        [](void*, const vardun::tavik::components::events::MouseEvent& event) {
            if (event.getType() == vardun::tavik::components::events::TAVIK_MOUSE_CLICKED && event.getSource() &&
                event.getSource()->getFirstContainer<KelCircuidView>())
                forwardMouseEventToControl(event);
        },
        tracked);
    auto* control = getControlForComponent(view);
    // Runs the same operation as the menu's "open/close editor..." entry, so either one can close
    // an editor the other opened.
    button->action = control->createAction(view, node, [control](const KelComponentUI::ViewPtr& v,
                                                                 const KelComponentUI::KelPtr& c) {
        control->togglePluginEditor(v, c);
    });
}

}  // namespace kel::gui::components::ui::processorNode
