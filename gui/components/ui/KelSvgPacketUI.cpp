#include "gui/components/ui/KelSvgPacketUI.h"

#include <string>

#include "gui/KelControl.h"
#include "gui/components/KelCircuidView.h"
#include "gui/components/KelPacket.h"
#include "vardun/com/Dialogs.h"
#include "vardun/tavik/components/MenuItem.h"
#include "vardun/tavik/components/PopupMenu.h"

namespace kel::gui::components::ui {

KelSvgPacketUI::~KelSvgPacketUI() = default;

void KelSvgPacketUI::installUI(AComponent& component)
{
    KelSvgNodeUI::installUI(component);
    auto kel = std::dynamic_pointer_cast<KelComponent>(component.getPtr());
    const ViewPtr view = component.getFirstContainer<KelCircuidView>();
    if (auto menu = createPopupMenu(kel, view))
        component.setComponentPopupMenu(menu);
}

void KelSvgPacketUI::fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component)
{
    if (!menu)
        return;
    const std::weak_ptr<KelComponent> weakComponent = component;
    const std::weak_ptr<KelCircuidView> weakView = view;
    auto rename = vardun::tavik::components::MenuItem::create("rename...");
    rename->action = [weakComponent] { renameComponent(weakComponent); };
    menu->add(rename);
    auto unpack = vardun::tavik::components::MenuItem::create("unpack");
    unpack->action = [weakView, weakComponent] { unpackPacket(weakView, weakComponent); };
    menu->add(unpack);
}

void renameComponent(const std::weak_ptr<KelComponent>& weakComponent)
{
    const auto component = weakComponent.lock();
    if (!component || !component->getRootPane())
        return;
    std::string name = component->getName();
    vardun::com::showInputDialog("Name", name);
    // The dialog answers a cancel with an empty text: a name the user gave is not thrown away.
    if (!name.empty())
        component->setName(name);
}

void unpackPacket(const std::weak_ptr<KelCircuidView>& weakView, const std::weak_ptr<KelComponent>& weakComponent)
{
    const auto view = weakView.lock();
    const auto packet = std::dynamic_pointer_cast<KelPacket>(weakComponent.lock());
    if (!view || !packet)
        return;
    packet->unpack();
    getControlForComponent(view)->removeComponent(view, packet);
}

}  // namespace kel::gui::components::ui
