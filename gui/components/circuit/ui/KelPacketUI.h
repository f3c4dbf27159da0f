#pragma once
// The drawn delegate of a packet: the packet's image with the node corona around it. The ring moves
// the packet; a press on the body starts no connection. Its menu holds the title row, "rename..." and
// "unpack" (no "remove": unpacking gives the components back, removing them is theirs). Window thread
// only; the rename dialog is modal.

#include <memory>

#include "gui/components/circuit/ui/KelNodeUI.h"

namespace kel::gui::components {
class KelCircuidView;
class KelComponent;
}  // namespace kel::gui::components

namespace kel::gui::components::ui {

class KelPacketUI : public KelNodeUI {
public:
    static std::shared_ptr<KelPacketUI> create();
    KelPacketUI();
    ~KelPacketUI() override;

    /// The corona, then the image centred.
    void draw(const ContextPtr& context, AComponent& component) override;
    /// "rename..." and "unpack".
    void fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component) override;
    /// The image "KelPacket.image" first (it sets the size), then the node defaults.
    void installDefaults(AComponent& component) override;
    void beginConnection(const MouseEvent&) override {}
    void dragConnection(const MouseEvent&) override {}
    void endConnection(const MouseEvent&) override {}
    /// Half the image's width; 0 without an image.
    double getRadius(const AComponent& component) const override;
};

/// Asks for a new name in the input dialog ("Name", the current name). An empty answer (the dialog
/// cancelled) keeps the name. Nothing when the component is gone or lies in no window.
void renameComponent(const std::weak_ptr<KelComponent>& component);
/// Puts the packet's components back and removes the packet through the controller. Nothing when
/// view or component is gone or the component is no packet.
void unpackPacket(const std::weak_ptr<KelCircuidView>& view, const std::weak_ptr<KelComponent>& component);

}  // namespace kel::gui::components::ui
