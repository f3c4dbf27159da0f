#pragma once
// SVG delegate of the built-in processor nodes: the SVG node without the connection gesture on the
// core (processors are connected through their ports). Its context menu is the drawn processor
// delegate's: "remove", then "show details..." for a node paired with a processor (and, for hosted
// plug-ins, "open/close editor..."). Window thread only.

#include <memory>

#include "gui/components/circuit/ui/svg/KelSvgNodeUI.h"

namespace kel::gui::components::ui {

class KelSvgProcessorUI : public KelSvgNodeUI {
public:
    static std::shared_ptr<KelSvgProcessorUI> create() { return std::make_shared<KelSvgProcessorUI>(); }
    KelSvgProcessorUI() = default;
    ~KelSvgProcessorUI() override;

    void draw(const ContextPtr&, AComponent&) override {}
    /// "remove", then the processor entries of the drawn processor delegate.
    void fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component) override;
    void beginConnection(const MouseEvent&) override {}
    void dragConnection(const MouseEvent&) override {}
    void endConnection(const MouseEvent&) override {}
    void nodeHook(int) override {}

protected:
    /// Hosted plug-in nodes add "open/close editor..." to the menu.
    virtual bool isPluginNode() const { return false; }
};

}  // namespace kel::gui::components::ui
