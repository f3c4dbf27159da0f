#include "gui/components/circuit/view/KelComponentFactory.h"

#include <algorithm>
#include <iterator>

#include "gui/KelControl.h"
#include "gui/ViewFactory.h"
#include "gui/ViewModelMap.h"
#include "gui/ViewOwnerRegistry.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "processing/concreteAdapter/BuiltinRegistration.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/model/INode.h"
#include "processing/model/IParameter.h"
#include "processing/model/IPluginAdapter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/ObjectAddress.h"
#include "vardun/com/SingletonHolder.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::gui::components {

using vardun::com::exceptions::IllegalStateException;

namespace {

/// What a creator has made so far; dropped again unless the creator completes.
class Undo {
public:
    Undo(ControllerMap maps, const KelCircuidView::Ptr& view) : m_maps(std::move(maps)), m_view(view) {}
    ~Undo()
    {
        if (m_done)
            return;
        try {
            if (m_flag)
                m_view->remove(m_flag);
            for (const auto& [view, model] : m_pairs)
                m_maps.viewModelMap->unregisterPair(view, model);
            if (m_model && m_ownsModel)
                m_model->remove(m_maps.modelController);
        } catch (...) {
            // Undoing is best effort: the original failure is what the caller hears of.
        }
    }
    void setModel(const std::shared_ptr<processing::ModelObject>& model, bool owns)
    {
        m_model = model;
        m_ownsModel = owns;
    }
    bool pair(const std::shared_ptr<ViewObject>& view, const std::shared_ptr<processing::ModelObject>& model)
    {
        if (!m_maps.viewModelMap->registerPair(view, model))
            return false;
        m_pairs.emplace_back(view, model);
        return true;
    }
    /// A pair made elsewhere that this undo drops too.
    void adopt(const std::shared_ptr<ViewObject>& view, const std::shared_ptr<processing::ModelObject>& model)
    {
        m_pairs.emplace_back(view, model);
    }
    void addFlag(const KelComponent::Ptr& target) { m_flag = KelFlag::attach(*m_view, target); }
    void done() { m_done = true; }
    const ControllerMap& maps() const { return m_maps; }

private:
    ControllerMap m_maps;
    KelCircuidView::Ptr m_view;
    std::shared_ptr<processing::ModelObject> m_model;
    bool m_ownsModel = false;
    std::vector<std::pair<std::shared_ptr<ViewObject>, std::shared_ptr<processing::ModelObject>>> m_pairs;
    KelFlag::Ptr m_flag;
    bool m_done = false;
};

void requireView(const KelCircuidView::Ptr& view, const char* what)
{
    if (!view)
        throw IllegalStateException(std::string("tried to create ") + what + " with KelCircuidViewPtr == NULL",
                                    "gui/components/KelComponentFactory", std::to_string(__LINE__));
}

/// A built-in whose output carries no audio shows no output ports (its engine row says so).
bool hasNoOutputs(const processing::ObjectAddress& address)
{
    const ::processing::BuiltinKind* kind = ::processing::findBuiltinKind(address.group + "." + address.type);
    return kind && kind->controlOnly;
}

void registerProcessorPorts(Undo& undo, const KelProcessorNode::Ptr& node,
                            const std::shared_ptr<processing::IProcessor>& processor)
{
    undo.pair(node, processor);
    const auto& inputs = node->getInputPorts();
    const int numInputs = std::min<int>(processor->getNumInputs(), static_cast<int>(inputs.size()));
    for (int i = 0; i < numInputs; ++i)
        undo.pair(inputs[static_cast<std::size_t>(i)], processor->getInput(i));
    const auto& outputs = node->getOutputPorts();
    const int numOutputs = std::min<int>(processor->getNumOutputs(), static_cast<int>(outputs.size()));
    for (int i = 0; i < numOutputs; ++i)
        undo.pair(outputs[static_cast<std::size_t>(i)], processor->getOutput(i));
}

/// What a node gets from its model processor: its ports, sized from the model and paired, its type
/// name (the address without argument and counts), and for a hosted plug-in its flag and names.
void dressProcessorNode(Undo& undo, const KelProcessorNode::Ptr& node, processing::ObjectAddress address,
                        const std::shared_ptr<processing::IProcessor>& processor, bool noOutputs)
{
    node->createPorts(processor->getNumInputs(), noOutputs ? 0 : processor->getNumOutputs());
    registerProcessorPorts(undo, node, processor);
    address.domain = "gui";
    address.argument.clear();
    address.inputs = -1;
    address.outputs = -1;
    node->setTypeName(address.toString());
    if (auto plugin = std::dynamic_pointer_cast<processing::IPluginAdapter>(processor)) {
        undo.addFlag(node);
        if (std::dynamic_pointer_cast<KelConcreteProcessor<processorTypes::Plugin>>(node)) {
            node->setName(plugin->getName());
            node->setUpperFlagText(plugin->getName());
            node->setLowerFlagText(processor->getStatusText());
        }
    }
}

std::shared_ptr<KelProcessorNode> createProcessor(const KelCircuidView::Ptr& view, const std::string& typeText)
{
    requireView(view, "processor");
    processing::ObjectAddress address("kel.gui." + typeText);
    auto node = ViewFactory::instance().createView(address.toString());
    if (!node)
        return nullptr;
    Undo undo(getControllerMap(view), view);
    const bool noOutputs = hasNoOutputs(address);
    address.domain = "processing";
    auto processor = undo.maps().modelController->createProcessor(address.toString(), noOutputs);
    if (!processor)
        VARDUN_THROW(IllegalStateException, "could'nt create processor object.");
    undo.setModel(processor, true);
    dressProcessorNode(undo, node, address, processor, noOutputs);
    undo.done();
    return node;
}

std::shared_ptr<KelProcessorNode> createRemoteChReceiver(const KelCircuidView::Ptr& view, const std::string& channel)
{
    requireView(view, "processor");
    // The address writer escapes the channel name, so any name reads back as it was given.
    processing::ObjectAddress address;
    address.domain = "gui";
    address.group = "interprocess";
    address.type = "RemoteChReceiver";
    address.argument = channel;
    auto node = createProcessor(view, address.toString().substr(std::string("kel.gui.").size()));
    auto map = gui::getViewModelMapForComponent(view);
    auto processor = node && map ? std::dynamic_pointer_cast<processing::IProcessor>(map->getModel(node)) : nullptr;
    if (!processor)
        VARDUN_THROW(IllegalStateException, "modelObject == NULL");
    Undo undo(getControllerMap(view), view);
    undo.setModel(processor, true);
    undo.adopt(node, processor);
    undo.addFlag(node);
    undo.done();
    return node;
}

std::shared_ptr<KelParameter> createKnob(const KelCircuidView::Ptr& view, const std::shared_ptr<processing::IParameter>& parameter,
                                         Undo& undo, bool refuseShown)
{
    auto knob = KelConcreteParameter<contollerTypes::StdKnob>::create();
    if (!knob)
        return nullptr;
    knob->setUpperFlagText(parameter->getName());
    knob->setLowerFlagText(parameter->getDisplay());
    knob->setName(parameter->getName());
    // Paired before the flag exists: a parameter already shown leaves nothing behind.
    if (!undo.pair(knob, parameter) && refuseShown)
        return nullptr;
    undo.addFlag(knob);
    undo.done();
    return knob;
}

}  // namespace

std::shared_ptr<KelProcessorNode> createProcessorView(const KelCircuidView::Ptr& view, const std::string& typeText,
                                                      const std::shared_ptr<processing::IProcessor>& processor)
{
    requireView(view, "processor");
    if (!processor)
        return nullptr;
    processing::ObjectAddress address("kel.gui." + typeText);
    auto node = ViewFactory::instance().createView(address.toString());
    if (!node)
        return nullptr;
    Undo undo(getControllerMap(view), view);
    undo.setModel(processor, false);  // the processor was in the circuit before its view
    dressProcessorNode(undo, node, address, processor, hasNoOutputs(address));
    undo.done();
    return node;
}

std::shared_ptr<KelParameter> createParameterView(const KelCircuidView::Ptr& view,
                                                  const std::shared_ptr<processing::IParameter>& parameter)
{
    requireView(view, "parameter");
    if (!parameter)
        return nullptr;
    Undo undo(getControllerMap(view), view);
    undo.setModel(parameter, false);  // the parameter was in the circuit before its knob
    return createKnob(view, parameter, undo, true);
}

std::string pluginTypeText(const ::processing::PluginInfo& info)
{
    processing::ObjectAddress address;
    switch (info.plugin_type) {
    case processing::kFormatVst2: address.group = "vst2x"; break;
    case processing::kFormatVst3: address.group = "vst3x"; break;
    case processing::kFormatDx: address.group = "dx"; break;
    case processing::kFormatAu: address.group = "au"; break;
    case processing::kFormatLua: address.group = "lua"; break;
    default: address.group = "unknown-plugin"; break;
    }
    address.domain = "processing";
    address.type = "Plugin";
    address.argument = info.location;
    std::string text = address.toString();
    const std::string prefix = "kel.processing.";
    if (const auto at = text.find(prefix); at != std::string::npos)
        text.erase(at, prefix.size());
    return text;
}

IKelComponentFactory::PluginCreator KelComponentFactory::getPluginCreator()
{
    return [](ViewPtr view, ::processing::PluginInfo info) {
        requireView(view, "processor");
        return createProcessor(view, pluginTypeText(info));
    };
}

IKelComponentFactory::ProcessorCreator KelComponentFactory::getProcessorCreator(const std::string& type)
{
    return [type](ViewPtr view) { return createProcessor(view, type); };
}

IKelComponentFactory::ProcessorCreator KelComponentFactory::getRemoteChReceiverCreator(const std::string& channel)
{
    return [channel](ViewPtr view) { return createRemoteChReceiver(view, channel); };
}

void KelComponentFactory::getProcessorTypes(std::vector<std::string>& types, const std::string& filter)
{
    std::vector<std::string> model;
    processing::ModelFactory::instance().getTypes(model, filter);
    std::vector<std::string> views;
    ViewFactory::instance().getTypeNames(views);
    std::sort(model.begin(), model.end());
    std::sort(views.begin(), views.end());
    std::set_intersection(model.begin(), model.end(), views.begin(), views.end(), std::back_inserter(types));
}

IKelComponentFactory::ParameterCreator KelComponentFactory::getParameterCreator()
{
    return [](ViewPtr view) -> std::shared_ptr<KelParameter> {
        requireView(view, "parameter");
        Undo undo(getControllerMap(view), view);
        auto parameter = undo.maps().modelController->createParameter();
        if (!parameter)
            VARDUN_THROW(IllegalStateException, "could'nt create parameter object.");
        undo.setModel(parameter, true);
        return createKnob(view, parameter, undo, false);
    };
}

IKelComponentFactory::HostParameterCreator KelComponentFactory::getHostParameterCreator()
{
    return [](ViewPtr view, int index) -> std::shared_ptr<KelParameter> {
        requireView(view, "parameter");
        Undo undo(getControllerMap(view), view);
        auto parameter = index >= 0 ? undo.maps().modelController->getHostParameter(static_cast<std::uint32_t>(index))
                                    : nullptr;
        if (!parameter)
            VARDUN_THROW(IllegalStateException, "could'nt create parameter object.");
        undo.setModel(parameter, false);  // the host's parameter stays
        return createKnob(view, parameter, undo, true);
    };
}

IKelComponentFactory& getComponentFactory(const std::shared_ptr<KelCircuidView>&)
{
    return vardun::com::SingletonHolder<KelComponentFactory>::instance();
}

}  // namespace kel::gui::components
