#pragma once
// What the drawn and the SVG delegates of a packet share, whatever node look they are built on: the
// menu ("rename..." and "unpack", no "remove": unpacking gives the components back, removing them is
// theirs) and a press on the body that starts no connection. Window thread only; the rename dialog is
// modal.

#include <memory>

#include "vardun/tavik/components/events/MouseEvent.h"

namespace vardun::tavik::components {
class PopupMenu;
}
namespace kel::gui::components {
class KelCircuidView;
class KelComponent;
}  // namespace kel::gui::components

namespace kel::gui::components::ui {

/// Adds "rename..." and "unpack" for `component` (a packet in `view`) to `menu`; nothing without a menu.
void fillPacketMenu(const std::shared_ptr<vardun::tavik::components::PopupMenu>& menu,
                    const std::shared_ptr<KelCircuidView>& view, const std::shared_ptr<KelComponent>& component);
/// Asks for a new name in the input dialog ("Name", the current name). An empty answer (the dialog
/// cancelled) keeps the name. Nothing when the component is gone or lies in no window.
void renameComponent(const std::weak_ptr<KelComponent>& component);
/// Puts the packet's components back and removes the packet through the controller. Nothing when
/// view or component is gone or the component is no packet.
void unpackPacket(const std::weak_ptr<KelCircuidView>& view, const std::weak_ptr<KelComponent>& component);

/// A packet's delegate on the node delegate `NodeUI` (drawn or SVG).
template <class NodeUI>
class PacketBehaviour : public NodeUI {
public:
    using typename NodeUI::KelPtr;
    using typename NodeUI::MenuPtr;
    using typename NodeUI::ViewPtr;

    /// "rename..." and "unpack".
    void fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component) override
    {
        fillPacketMenu(menu, view, component);
    }
    void beginConnection(const vardun::tavik::components::events::MouseEvent&) override {}
    void dragConnection(const vardun::tavik::components::events::MouseEvent&) override {}
    void endConnection(const vardun::tavik::components::events::MouseEvent&) override {}
};

}  // namespace kel::gui::components::ui
