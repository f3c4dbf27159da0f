#pragma once
// Model object of one processing node of the graph (a built-in processor; a hosted plug-in through
// PluginAdapter). Hands out node adapters for the node's inputs and outputs, made on first use, and
// parameter adapters filed under group names: the parameter's own group text ("." without one),
// "output parameter", "midi config" and "editor". Adds inputs and outputs where the processor lets
// them grow and tells its IO-changed listeners.
//
// Threads: the editor's window thread and script calls; no lock of its own. addInput and addOutput
// run while the model controller holds the graph's transaction.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/bimap.hpp>
#include <boost/bimap/multiset_of.hpp>
#include <boost/bimap/set_of.hpp>
#include <boost/serialization/version.hpp>

#include "processing/OwnedWhileReading.h"
#include "processing/model/IProcessor.h"
#include "processing/model/NodeAdapter.h"
#include "processing/model/ParameterAdapter.h"

namespace processing {
class ProcessAdapter;
namespace parameter {
class Parameter;
}
}  // namespace processing

namespace kel::processing {

class ProcessorAdapter : public IProcessor, public vardun::com::events::EventSender<IProcessor::IOChangedEvent> {
    CORVANE_OWNED_FROM_CONSTRUCTION

    using ParameterGroups = boost::bimap<boost::bimaps::multiset_of<std::string>,
                                         boost::bimaps::set_of<std::shared_ptr<ParameterAdapter>>>;

    /// An adapter of `processor` with its parameters filed.
    static std::shared_ptr<ProcessorAdapter> create(std::shared_ptr<::processing::ProcessAdapter> processor);

    ~ProcessorAdapter() override;

    // ---- ModelObject --------------------------------------------------------------------------
    /// The controller's removeProcessor with this adapter; false for an empty controller.
    bool removeFrom(std::shared_ptr<IModelController> controller) override;
    /// Stores the text unchanged (surrounding blanks kept) as the node's name.
    void setName(const std::string& name) override;
    std::string getName() const override;
    /// Asks every node adapter and parameter adapter (all of them), then the own listeners when all
    /// agreed.
    bool notifyRemove() override;
    /// Tells every node adapter and parameter adapter, then the own listeners.
    void notifyRemoved() override;
    void getParameterGroups(std::set<std::string>& groups) const override;
    void getParameters(const std::string& group, ParameterList& parameters) const override;

    // ---- IProcessor ---------------------------------------------------------------------------
    std::shared_ptr<IProcessor> getPtr() const override;
    int getNumInputs() const override;
    int getNumOutputs() const override;
    /// Throws the node's com::qebError::IndexOutOfBoundException "OutOfBound-InputNodes" for an
    /// index outside the inputs; the list is untouched then.
    std::shared_ptr<INode> getInput(int index) override;
    /// Throws "OutOfBound-OutputNodes" likewise.
    std::shared_ptr<INode> getOutput(int index) override;
    bool hasVariableInputs() const override;
    bool hasVariableOutputs() const override;
    std::shared_ptr<INode> addOutput() override;
    std::shared_ptr<INode> addInput() override;
    int getNumPrograms() const override { return 0; }
    std::string getProgramName(int) const override { return {}; }
    std::string getStatusText() const override;
    void setProgram(int) override {}
    bool isPlugin() const override { return false; }
    void deserialize(const std::string&) override {}
    std::string serialize() const override { return {}; }
    boost::signals2::connection addIOChangedListener(IOChangedListener listener) override;
    boost::signals2::connection addIOChangedListener(IOChangedListener listener, std::weak_ptr<void> tracked) override;
    boost::signals2::connection addPropertyChangedListener(PropertyChangedListener listener) override;
    boost::signals2::connection addPropertyChangedListener(PropertyChangedListener listener,
                                                           std::weak_ptr<void> tracked) override;

    // ---- Own operations -----------------------------------------------------------------------
    /// Stores the node and files its parameters; nothing filed is removed first.
    virtual void setProcessor(std::shared_ptr<::processing::ProcessAdapter> processor);
    const std::shared_ptr<::processing::ProcessAdapter>& getProcessor() const noexcept { return m_processor; }

protected:
    ProcessorAdapter();  // create(), PluginAdapter and archives

private:
    friend class ModelObject;
    friend class boost::serialization::access;

    using NodeList = std::vector<std::shared_ptr<NodeAdapter>>;
    using ParameterPtr = std::shared_ptr<::processing::parameter::Parameter>;

    void fileParameters();
    void fileParameter(const std::string& group, const ParameterPtr& parameter);
    std::shared_ptr<ParameterAdapter> getParameterAdapter(const ParameterPtr& parameter);
    void refreshParameters();
    void fileParameterIfMissing(const ParameterPtr& parameter);
    /// After reading: one cache entry per adapter of the table, so later filings reuse them.
    void refillParameterCache();
    std::shared_ptr<INode> nodeAt(NodeList& list, int count, int index, bool input);
    std::shared_ptr<INode> addedNode(NodeList& list, int count, std::shared_ptr<::processing::ProcessorNode> node);

    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    std::shared_ptr<::processing::ProcessAdapter> m_processor;
    NodeList m_inputs;
    NodeList m_outputs;
    ParameterGroups m_parameterGroups;
    std::map<ParameterPtr, std::shared_ptr<ParameterAdapter>> m_parameterAdapters;  // not archived
};

}  // namespace kel::processing

BOOST_CLASS_VERSION(kel::processing::ProcessorAdapter, 1)
