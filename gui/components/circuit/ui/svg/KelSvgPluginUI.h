#pragma once
// SVG delegate of hosted plug-in nodes: an SVG processor node whose document holds exactly one
// "tavik-button" with its four handle parts; pressing that button asks the circuit controller to
// open or close the plug-in's editor. Pointer movements over the button fade the corona like those
// over the core. The menu adds "open/close editor..." to the processor's. Window thread only.

#include <memory>

#include "gui/components/circuit/ui/svg/KelSvgProcessorUI.h"

namespace kel::gui::components::ui {

class KelSvgPluginUI : public KelSvgProcessorUI {
public:
    static std::shared_ptr<KelSvgPluginUI> create() { return std::make_shared<KelSvgPluginUI>(); }
    KelSvgPluginUI() = default;
    ~KelSvgPluginUI() override;

    /// The node's listeners, then the editor button; throws "KelSvgPluginUI no tavik-button
    /// defined", "KelSvgPluginUI more than one tavik-button defined" or a missing handle's error.
    void installListeners(AComponent& component) override;

protected:
    bool isPluginNode() const override { return true; }
};

}  // namespace kel::gui::components::ui
