/*
 * Gives a circuit component its context menu and tooltip, and passes menu choices and mouse events
 * on to the KelControl found for the component. installUI attaches listeners first, then
 * installDefaults asks createPopupMenu for a menu, which calls the virtual fillPopupMenu after the
 * title row. A subclass can thus change the entries and keep the title.
 */
#include "gui/components/circuit/ui/KelComponentUI.h"

#include "gui/KelControl.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/view/HelpTexts.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelMenuLabel.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"

namespace kel::gui::components::ui {

using vardun::tavik::components::AComponent;
using vardun::tavik::components::MenuItem;
using vardun::tavik::components::PopupMenu;

KelComponentUI::~KelComponentUI() = default;

void KelComponentUI::installHelpText(AComponent& component)
{
    // A text set earlier wins, so installing a delegate a second time leaves the tooltip as it is.
    if (component.getTooltipText().empty())
        component.setTooltipText(getHelpText(typeid(component)));
}

void KelComponentUI::installUI(AComponent& component)
{
    installListeners(component);
    installDefaults(component);
}

void KelComponentUI::draw(const ContextPtr& context, AComponent& component)
{
    if (!context)
        return;
    context->rect(vardun::tavik::Rectangle(0, 0, component.getWidth(), component.getHeight()));
    context->setFillColor(vardun::tavik::ColorRGBA(0, 0, 0, 1));
    context->setStrokeColor(vardun::tavik::ColorRGBA(0, 0, 0, 1));
    context->stroke();
}

void KelComponentUI::fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component)
{
    addRemoveEntry(menu, view, component);
}

void addRemoveEntry(const std::shared_ptr<PopupMenu>& menu, const std::shared_ptr<KelCircuidView>& view,
                    const std::shared_ptr<KelComponent>& component)
{
    if (!menu)
        return;
    auto* control = getControlForComponent(component);
    auto item = MenuItem::create("remove");
    // The lambda captures the controller alone; view and component come back as arguments when the
    // entry is chosen, so the menu holds no owning pointer to them through it.
    item->action = control->createAction(
        view, component, [control](const KelComponentUI::ViewPtr& v, const KelComponentUI::KelPtr& c) {
            control->removeComponent(v, c);
        });
    menu->add(item);
}

void KelComponentUI::installDefaults(AComponent& component)
{
    auto kel = std::dynamic_pointer_cast<KelComponent>(component.getPtr());
    // The view is looked up at installation, so the component should already sit in its view by
    // then for the menu's actions to be given one.
    const ViewPtr view = component.getFirstContainer<KelCircuidView>();
    if (auto menu = createPopupMenu(kel, view))
        component.setComponentPopupMenu(menu);
    installHelpText(component);
}

void KelComponentUI::installListeners(AComponent&) {}

KelComponentUI::MenuPtr KelComponentUI::createPopupMenu(const KelPtr& component, const ViewPtr& view)
{
    return createTitledPopupMenu(component, [&](const MenuPtr& menu) { fillPopupMenu(menu, view, component); });
}

std::shared_ptr<PopupMenu> createTitledPopupMenu(const std::shared_ptr<KelComponent>& component,
                                                 const std::function<void(const std::shared_ptr<PopupMenu>&)>& fill)
{
    auto menu = PopupMenu::create({});
    auto title = KelMenuLabel::create();
    // A component that is no KelComponent arrives here as an empty pointer and gets a title row
    // without text.
    title->setText(component ? component->getName() : std::string());
    menu->add(title, -1);
    if (fill)
        fill(menu);
    return menu->getComponentCount() > 0 ? menu : std::shared_ptr<PopupMenu>();
}

void KelComponentUI::drawIcon(const ContextPtr& context, AComponent& component)
{
    if (!m_icon || !context)
        return;
    const vardun::tavik::Rectangle size = m_icon->getSize();
    // Half the spare room on each axis: a component 100 wide with an icon 40 wide moves it by 30.
    // A larger icon gives a negative shift and overhangs both sides equally.
    context->translate(vardun::tavik::Point2D((component.getWidth() - size.getWidth()) * 0.5,
                                              (component.getHeight() - size.getHeight()) * 0.5));
    context->drawSurface(m_icon, 1.0);
}

void forwardMouseEventToControl(const vardun::tavik::components::events::MouseEvent& event)
{
    auto* control = getControlForComponent(event.getSource());
    // The event comes in const; the controller works on a local copy, which lives until
    // handleMouseEvent returns.
    vardun::tavik::components::events::MouseEvent copy(event);
    control->handleMouseEvent(copy);
}

}  // namespace kel::gui::components::ui
