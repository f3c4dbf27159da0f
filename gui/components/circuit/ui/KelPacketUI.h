#pragma once
// The drawn delegate of a packet: the packet's image with the node corona around it. The ring moves
// the packet; menu and mouse handling are those of every packet delegate (PacketBehaviour). Window
// thread only.

#include <memory>

#include "gui/components/circuit/ui/KelNodeUI.h"
#include "gui/components/circuit/ui/PacketBehaviour.h"

namespace kel::gui::components::ui {

class KelPacketUI : public PacketBehaviour<KelNodeUI> {
public:
    static std::shared_ptr<KelPacketUI> create();
    KelPacketUI();
    ~KelPacketUI() override;

    /// The corona, then the image centred.
    void draw(const ContextPtr& context, AComponent& component) override;
    /// The image "KelPacket.image" first (it sets the size), then the node defaults.
    void installDefaults(AComponent& component) override;
    /// Half the image's width; 0 without an image.
    double getRadius(const AComponent& component) const override;
};

}  // namespace kel::gui::components::ui
