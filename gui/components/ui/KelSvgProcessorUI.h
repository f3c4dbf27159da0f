#pragma once
// SVG delegate of the built-in processor nodes: the SVG node without the connection gesture on the
// core (processors are connected through their ports) and without entries of its own in the context
// menu. Window thread only.

#include <memory>

#include "gui/components/ui/KelSvgNodeUI.h"

namespace kel::gui::components::ui {

class KelSvgProcessorUI : public KelSvgNodeUI {
public:
    static std::shared_ptr<KelSvgProcessorUI> create() { return std::make_shared<KelSvgProcessorUI>(); }
    KelSvgProcessorUI() = default;
    ~KelSvgProcessorUI() override;

    void draw(const ContextPtr&, AComponent&) override {}
    void fillPopupMenu(const MenuPtr&, const ViewPtr&, const KelPtr&) override {}
    void beginConnection(const MouseEvent&) override {}
    void dragConnection(const MouseEvent&) override {}
    void endConnection(const MouseEvent&) override {}
    void nodeHook(int) override {}
};

}  // namespace kel::gui::components::ui
