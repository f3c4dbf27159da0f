#pragma once
// The road by which a new processor, hosted plug-in, remote channel receiver or knob enters the
// circuit from the editor: each creator makes the view component (through the view factory) and the
// model object (through the circuit's model controller), pairs the two and every port in the
// view-model map, and hands the component back unplaced; flags it adds to the view itself.
//
// The factory holds no state; its operations only bind what is to be made into a creator, which the
// browser or a script calls later with the circuit view. A creator that fails after the model object
// exists takes the model object, its pairs and its flag out again before its exception passes on.
// Window thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace processing {
struct PluginInfo;
}
namespace kel::processing {
class IParameter;
class IProcessor;
}

namespace kel::gui::components {

class KelCircuidView;
class KelParameter;
class KelProcessorNode;

class IKelComponentFactory {
public:
    using ViewPtr = std::shared_ptr<KelCircuidView>;
    using ProcessorCreator = std::function<std::shared_ptr<KelProcessorNode>(ViewPtr)>;
    using PluginCreator = std::function<std::shared_ptr<KelProcessorNode>(ViewPtr, ::processing::PluginInfo)>;
    using ParameterCreator = std::function<std::shared_ptr<KelParameter>(ViewPtr)>;
    using HostParameterCreator = std::function<std::shared_ptr<KelParameter>(ViewPtr, int)>;

    virtual PluginCreator getPluginCreator() = 0;
    /// `type` is an address without "kel." and domain: "internal.Volume", "internal.InputStep(3,0)".
    virtual ProcessorCreator getProcessorCreator(const std::string& type) = 0;
    virtual ProcessorCreator getRemoteChReceiverCreator(const std::string& channel) = 0;
    /// Appends, sorted, the names both the model and the view factory know (filter: a regular
    /// expression that must match a whole name; empty for all).
    virtual void getProcessorTypes(std::vector<std::string>& types, const std::string& filter) = 0;
    virtual ParameterCreator getParameterCreator() = 0;
    /// Empty result when that host parameter already has a knob in the circuit.
    virtual HostParameterCreator getHostParameterCreator() = 0;

protected:
    IKelComponentFactory() = default;
    ~IKelComponentFactory() = default;
};

class KelComponentFactory final : public IKelComponentFactory {
public:
    PluginCreator getPluginCreator() override;
    ProcessorCreator getProcessorCreator(const std::string& type) override;
    ProcessorCreator getRemoteChReceiverCreator(const std::string& channel) override;
    void getProcessorTypes(std::vector<std::string>& types, const std::string& filter) override;
    ParameterCreator getParameterCreator() override;
    HostParameterCreator getHostParameterCreator() override;
};

/// The process-wide factory; the argument is not consulted. "Dead Reference Detected" after the
/// module's end destroyed it.
IKelComponentFactory& getComponentFactory(const std::shared_ptr<KelCircuidView>& view);

/// A node for a model processor already in the circuit (one read from a state without its view):
/// made by the view factory for `typeText` ("internal.Volume", "vst2x.Plugin"), its ports sized
/// from the model and paired, its type name, and for a hosted plug-in its flag and names, as a
/// creator gives them. Unplaced. Empty when the view factory makes no node for the text (or its
/// error); a failure after that drops the pairs and the flag, never the processor. Window thread.
std::shared_ptr<KelProcessorNode> createProcessorView(const std::shared_ptr<KelCircuidView>& view,
                                                      const std::string& typeText,
                                                      const std::shared_ptr<kel::processing::IProcessor>& processor);

/// A free-standing knob (with its flag, paired) for a model parameter already in the circuit.
/// Unplaced; empty when the parameter has a knob already. Window thread.
std::shared_ptr<KelParameter> createParameterView(const std::shared_ptr<KelCircuidView>& view,
                                                  const std::shared_ptr<kel::processing::IParameter>& parameter);

/// The address text of a collection entry's plug-in, without "kel.processing.":
/// "vst3x.Plugin('/x/gain.vst3')". The location is escaped by the address writer.
std::string pluginTypeText(const ::processing::PluginInfo& info);

}  // namespace kel::gui::components
