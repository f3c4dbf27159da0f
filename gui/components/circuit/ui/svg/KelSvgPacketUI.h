#pragma once
// SVG delegate of packets: an SVG node with the menu and mouse handling of every packet delegate
// (PacketBehaviour). Window thread only.

#include <memory>

#include "gui/components/circuit/ui/PacketBehaviour.h"
#include "gui/components/circuit/ui/svg/KelSvgNodeUI.h"

namespace kel::gui::components::ui {

class KelSvgPacketUI : public PacketBehaviour<KelSvgNodeUI> {
public:
    static std::shared_ptr<KelSvgPacketUI> create() { return std::make_shared<KelSvgPacketUI>(); }
    KelSvgPacketUI() = default;
    ~KelSvgPacketUI() override;

    /// The SVG node's installation, then the menu once more with the view the packet lies in now.
    void installUI(AComponent& component) override;
};

}  // namespace kel::gui::components::ui
