#include "gui/components/circuit/ui/PacketBehaviour.h"

#include <string>

#include "gui/KelControl.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/com/dialogs/Dialogs.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/windows/Window.h"

namespace kel::gui::components::ui {

using vardun::tavik::components::MenuItem;

void fillPacketMenu(const std::shared_ptr<vardun::tavik::components::PopupMenu>& menu,
                    const std::shared_ptr<KelCircuidView>& view, const std::shared_ptr<KelComponent>& component)
{
    if (!menu)
        return;
    const std::weak_ptr<KelComponent> weakComponent = component;
    const std::weak_ptr<KelCircuidView> weakView = view;
    auto rename = MenuItem::create("rename...");
    rename->action = [weakComponent] { renameComponent(weakComponent); };
    menu->add(rename);
    auto unpack = MenuItem::create("unpack");
    unpack->action = [weakView, weakComponent] { unpackPacket(weakView, weakComponent); };
    menu->add(unpack);
}

void renameComponent(const std::weak_ptr<KelComponent>& component)
{
    const auto locked = component.lock();
    if (!locked)
        return;
    const auto window = locked->getFirstContainer<vardun::tavik::components::Window>();
    if (!window)
        return;
    std::string name = locked->getName();
    vardun::com::showInputDialog("Name", name);
    // The dialog answers a cancel with an empty text: the name the user gave earlier stays.
    if (!name.empty())
        locked->setName(name);
}

void unpackPacket(const std::weak_ptr<KelCircuidView>& view, const std::weak_ptr<KelComponent>& component)
{
    const auto lockedView = view.lock();
    const auto lockedComponent = component.lock();
    if (!lockedView || !lockedComponent)
        return;
    const auto packet = std::dynamic_pointer_cast<KelPacket>(lockedComponent);
    if (!packet)
        return;
    packet->unpack();
    getControlForComponent(lockedView)->removeComponent(lockedView, packet);
}

}  // namespace kel::gui::components::ui
