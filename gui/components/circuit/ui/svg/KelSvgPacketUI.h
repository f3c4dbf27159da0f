#pragma once
// SVG delegate of packets: an SVG node that never starts a connection and whose context menu offers
// "rename..." and "unpack" in place of "remove". Window thread only.

#include <memory>

#include "gui/components/circuit/ui/svg/KelSvgNodeUI.h"

namespace kel::gui::components::ui {

class KelSvgPacketUI : public KelSvgNodeUI {
public:
    static std::shared_ptr<KelSvgPacketUI> create() { return std::make_shared<KelSvgPacketUI>(); }
    KelSvgPacketUI() = default;
    ~KelSvgPacketUI() override;

    /// The SVG node's installation, then the menu once more with the view the packet lies in now.
    void installUI(AComponent& component) override;
    /// "rename..." and "unpack".
    void fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component) override;
    void beginConnection(const MouseEvent&) override {}
    void dragConnection(const MouseEvent&) override {}
    void endConnection(const MouseEvent&) override {}
};

}  // namespace kel::gui::components::ui
