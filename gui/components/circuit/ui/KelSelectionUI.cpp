#include "gui/components/circuit/ui/KelSelectionUI.h"

#include <string>

#include "gui/KelControl.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/ui/mouse/KelSelectionMouseListener.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/format/HorizontalFormatter.h"
#include "gui/components/format/VerticalFormatter.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace kel::gui::components::ui {

using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::MenuItem;
using vardun::tavik::components::PopupMenu;

namespace {

/// The selection behind `component` and the circuit view that shows it; both null where either is missing.
struct SelectionInView {
    std::shared_ptr<KelSelection> selection;
    std::shared_ptr<KelCircuidView> view;
};

SelectionInView selectionInView(const std::weak_ptr<vardun::tavik::components::AComponent>& component)
{
    auto selection = std::dynamic_pointer_cast<KelSelection>(component.lock());
    if (!selection)
        return {};
    auto view = selection->getFirstContainer<KelCircuidView>();
    if (!view)
        return {};
    return {std::move(selection), std::move(view)};
}

/// Whether a visible port or knob of the view's content lies under `point` (content coordinates).
bool connectorAt(const KelCircuidView& view, const Point2D& point)
{
    for (const auto& entry : view.getContentPanel()->getComponents()) {
        const auto child = entry.get();
        if (!child || !child->isVisible())
            continue;
        if (!std::dynamic_pointer_cast<KelIO>(child) && !std::dynamic_pointer_cast<KelParameter>(child))
            continue;
        if (child->contains(point - child->getLocation()))
            return true;
    }
    return false;
}

}  // namespace

std::shared_ptr<KelSelectionUI> KelSelectionUI::create()
{
    auto ui = std::make_shared<KelSelectionUI>();
    ui->setSelf(ui);
    return ui;
}

KelSelectionUI::KelSelectionUI() = default;
KelSelectionUI::~KelSelectionUI() = default;

void KelSelectionUI::installUI(AComponent& component)
{
    installDefaults(component);
    installListeners(component);
    installPopupMenu(component);
}

void KelSelectionUI::installDefaults(AComponent& component)
{
    vardun::tavik::svg::Style style;
    if (vardun::tavik::components::ui::UIManager::instance().getProperty("KelSelection.selectedStyle", style))
        m_selectedStyle = style;
    m_verticalFormatter = std::make_shared<VerticalFormatter>();
    m_horizontalFormatter = std::make_shared<HorizontalFormatter>();
    if (auto* selection = dynamic_cast<KelSelection*>(&component))
        selection->setFormatter(m_verticalFormatter);
}

void KelSelectionUI::installListeners(AComponent& component)
{
    auto listener = std::make_shared<KelSelectionMouseListener>();
    m_mouseListener = listener;
    const std::weak_ptr<void> tracked = m_self.lock();
    component.MouseSender::addTrackedEventListener(
        [listener](void* source, const vardun::tavik::components::events::MouseEvent& event) {
            listener->onMouseEvent(source, event);
        },
        tracked);
}

void KelSelectionUI::installPopupMenu(AComponent& component)
{
    auto menu = PopupMenu::create({});
    const std::weak_ptr<AComponent> weak = component.getPtr();
    const std::weak_ptr<KelSelectionUI> self = m_self;

    auto flip = MenuItem::create("flip orientation");
    flip->action = [self, weak] {
        if (auto ui = self.lock())
            ui->flipOrientation(weak);
    };
    menu->add(flip);
    auto pack = MenuItem::create("pack items");
    pack->action = [weak] { packItems(weak); };
    menu->add(pack);
    auto remove = MenuItem::create("remove items");
    remove->action = [weak] { removeItems(weak); };
    menu->add(remove);
    component.setComponentPopupMenu(menu);
}

bool KelSelectionUI::contains(const AComponent& component, const Point2D& point) const
{
    if (!AComponentUI::contains(component, point))
        return false;
    const auto view = component.getFirstContainer<KelCircuidView>();
    return !view || !connectorAt(*view, point + component.getLocation());
}

void KelSelectionUI::draw(const ContextPtr& context, AComponent& component)
{
    if (!context)
        return;
    const Rectangle box(0, 0, component.getWidth(), component.getHeight());
    context->save();
    m_selectedStyle.intoContext(context);
    context->rect(box);
    context->fill();
    context->rect(box);
    context->stroke();
    context->restore();
}

void KelSelectionUI::flipOrientation(const std::weak_ptr<AComponent>& component)
{
    auto selection = std::dynamic_pointer_cast<KelSelection>(component.lock());
    if (!selection)
        return;
    const KelSelection::Members members = selection->getMembers();
    const Point2D corner = selection->getLocation();
    selection->clear();
    selection->setFormatter(selection->getFormatter() == m_verticalFormatter ? m_horizontalFormatter
                                                                             : m_verticalFormatter);
    for (const auto& member : members)
        selection->add(member.lock(), corner);
}

std::shared_ptr<KelPacket> KelSelectionUI::createPacket(const std::shared_ptr<KelCircuidView>& view,
                                                        const KelSelection::Members& members)
{
    auto packet = KelPacket::create();
    for (const auto& member : members)
        if (auto component = std::dynamic_pointer_cast<KelComponent>(member.lock()))
            packet->add(component);
    packet->pack();
    view->addAtZOrder(packet, 4.0f, false);
    KelFlag::attach(*view, packet);
    packet->setName("Packet [" + std::to_string(packet->getCount()) + " items]");
    return packet;
}

void KelSelectionUI::packItems(const std::weak_ptr<AComponent>& component)
{
    const auto [selection, view] = selectionInView(component);
    if (!view)
        return;
    auto packet = createPacket(view, selection->getMembers());
    const Rectangle bounds = selection->getBounds();
    packet->setLocation(Point2D(bounds.getX() + bounds.getWidth() * 0.5 - packet->getWidth() * 0.5,
                                bounds.getY() + bounds.getHeight() * 0.5 - packet->getHeight() * 0.5));
    selection->clear();
}

void KelSelectionUI::removeItems(const std::weak_ptr<AComponent>& component)
{
    const auto [selection, view] = selectionInView(component);
    if (!view)
        return;
    auto* control = getControlForComponent(view);
    const KelSelection::Members members = selection->getMembers();
    for (const auto& member : members)
        if (auto circuitComponent = std::dynamic_pointer_cast<KelComponent>(member.lock()))
            control->removeComponent(view, circuitComponent);
    selection->clear();
}

}  // namespace kel::gui::components::ui
