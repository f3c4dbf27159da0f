/*
 * Passes a browser's requests about a circuit view on to the component factory, the view-model map
 * or the shared KelControl. Making a component and putting it in place are separate calls: what a
 * create method returns goes to addNode or placeComponent, which prepare, place and select it. A
 * processor node or knob must be paired with its model by then, because preparation throws when
 * the map has none.
 */
#include "gui/KelBrowserCircuit.h"

#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/ViewOwnerRegistry.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "processing/hosting/PluginInfo.h"

namespace kel::gui {

using namespace components;

KelBrowserCircuit::ComponentPtr KelBrowserCircuit::createProcessor(const ViewPtr& view, const std::string& typeName)
{
    return getComponentFactory(view).getProcessorCreator(typeName)(view);
}

KelBrowserCircuit::ComponentPtr KelBrowserCircuit::createRemoteReceiver(const ViewPtr& view, const std::string& channel)
{
    return getComponentFactory(view).getRemoteChReceiverCreator(channel)(view);
}

KelBrowserCircuit::ComponentPtr KelBrowserCircuit::createFreeKnob(const ViewPtr& view)
{
    return getComponentFactory(view).getParameterCreator()(view);
}

KelBrowserCircuit::ComponentPtr KelBrowserCircuit::createHostKnob(const ViewPtr& view, int hostParameter)
{
    return getComponentFactory(view).getHostParameterCreator()(view, hostParameter);
}

KelBrowserCircuit::ComponentPtr KelBrowserCircuit::createPlugin(const ViewPtr& view, const ::processing::PluginInfo& plugin)
{
    return getComponentFactory(view).getPluginCreator()(view, plugin);
}

std::shared_ptr<processing::ModelObject> KelBrowserCircuit::findModel(const ViewPtr& view, const ComponentPtr& component)
{
    const auto map = gui::getViewModelMapForComponent(view);
    // Null for a missing map, a null component or an unpaired one; a locked map raises its
    // closed-state error instead.
    return map && component ? map->getModel(std::shared_ptr<ViewObject>(component)) : nullptr;
}

void KelBrowserCircuit::addNode(const ViewPtr& view, const ComponentPtr& node)
{
    auto* control = getControlForComponent(view);
    // For a processor node the controller also lays out the ports and adds the default knobs, then
    // selects them together; anything else is placed alone, and null does nothing.
    if (auto processor = std::dynamic_pointer_cast<KelProcessorNode>(node))
        control->addNode(view, processor);
    else if (node)
        control->placeComponent(view, IKelControl::ComponentPtr(node));
}

void KelBrowserCircuit::placeComponent(const ViewPtr& view, const ComponentPtr& component)
{
    if (component)
        getControlForComponent(view)->placeComponent(view, IKelControl::ComponentPtr(component));
}

void KelBrowserCircuit::connectParameter(const ViewPtr& view, const ComponentPtr& component,
                                         const std::shared_ptr<processing::IParameter>& parameter)
{
    // The returned knob is dropped, so a parameter that already has one ends here quietly without
    // a second.
    getControlForComponent(view)->createParameterComponent(view, component, parameter);
}

std::shared_ptr<IBrowserCircuit> getBrowserCircuit()
{
    // Made on the first call and kept for the rest of the process; later calls share the same
    // instance.
    static const auto circuit = std::make_shared<KelBrowserCircuit>();
    return circuit;
}

}  // namespace kel::gui
