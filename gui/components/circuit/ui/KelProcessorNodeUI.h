#pragma once
// The drawn delegate of the processor node kinds (one instance per KelConcreteProcessor<Tag>): the
// kind's image ("<kind word>.image", from its look row) centred on the node, else a black disc of "Processor.radius";
// a palette colour as background; no connection gesture from the body (processors connect through
// their ports). Menu: "remove", then "show details..." for a node paired with a processor, then, for
// hosted plug-ins, "open/close editor..."; plug-in nodes also carry the (e) button. Window thread only.

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/ProcessorLooks.h"
#include "gui/components/circuit/ui/KelNodeUI.h"
#include "gui/components/circuit/ui/NodePalette.h"
#include "gui/components/circuit/ui/UIValues.h"

namespace kel::gui::components::ui {

/// The parts shared by every kind, compiled once.
namespace processorNode {
/// The image filed under `key` (may be empty).
vardun::tavik::ISurface::Ptr imageFor(const std::string& key);
/// The disc drawing of a node without image.
void drawDisc(const vardun::tavik::IDrawContext::Ptr& context, const vardun::tavik::components::AComponent& component,
              double radius);
/// "show details..." when the node is paired with a processor; then "open/close editor..." for plug-ins.
void fillMenu(const KelComponentUI::MenuPtr& menu, const KelComponentUI::ViewPtr& view,
              const KelComponentUI::KelPtr& component, bool plugin);
/// The plug-in node's (e) button.
void installEditorButton(vardun::tavik::components::AComponent& component);
}  // namespace processorNode

template <class T>
class KelProcessorNodeUI : public KelNodeUI {
public:
    static constexpr bool kPlugin = std::is_same_v<T, KelConcreteProcessor<processorTypes::Plugin>>;
    static constexpr const char* kRadiusKey = "Processor.radius";

    static std::shared_ptr<KelProcessorNodeUI> create()
    {
        auto ui = std::make_shared<KelProcessorNodeUI>();
        ui->setSelf(ui);
        return ui;
    }

    static std::string getImageKey();

    void draw(const ContextPtr& context, AComponent& component) override
    {
        KelNodeUI::draw(context, component);
        if (getIcon()) {
            drawIcon(context, component);
            return;
        }
        processorNode::drawDisc(context, component, getRadius(component));
    }

    void fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component) override
    {
        KelComponentUI::fillPopupMenu(menu, view, component);
        processorNode::fillMenu(menu, view, component, kPlugin);
    }

    void installDefaults(AComponent& component) override
    {
        setIcon(processorNode::imageFor(getImageKey()));
        if constexpr (kPlugin)
            processorNode::installEditorButton(component);
        component.setBackgroundColor(nextNodeColorFor(component));
        KelNodeUI::installDefaults(component);
    }

    void beginConnection(const MouseEvent&) override {}
    void dragConnection(const MouseEvent&) override {}
    void endConnection(const MouseEvent&) override {}

    double getRadius(const AComponent&) const override
    {
        if (const auto& icon = getIcon())
            return icon->getSize().getWidth() * 0.5;
        return getProcessorRadius(0.0);
    }

private:
    static vardun::tavik::ColorRGBA nextNodeColorFor(AComponent& component) { return nextNodeColor(component.getPtr()); }
};

template <class T>
std::string KelProcessorNodeUI<T>::getImageKey()
{
    const ProcessorLook* look = findProcessorLook(std::type_index(typeid(T)));
    return look ? look->imageKey() : std::string();
}

}  // namespace kel::gui::components::ui
