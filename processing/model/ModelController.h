#pragma once
// The one object per plug-in instance through which everything outside the processing graph changes
// the circuit: it creates processors and hosted plug-ins by object address, connects and separates
// nodes and parameters, grows processors, removes them, and hands out entries, exits and host
// parameters, always as model objects. Every graph change runs inside the graph's change transaction.
//
// Threads: the editor's window thread and script calls, one caller at a time; no lock of its own.
// The graph's transaction serialises changes against the audio thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "processing/model/IModelController.h"

namespace processing {
class Graph;
}

namespace kel::processing {

class NodeAdapter;
class ParameterAdapter;

class ModelController : public IModelController {
public:
    /// A controller without a graph.
    static std::shared_ptr<ModelController> create();
    virtual ~ModelController();
    ModelController(const ModelController&) = delete;
    ModelController& operator=(const ModelController&) = delete;

    /// Binds the graph. A non-empty graph starts the host-parameter cache afresh; another graph
    /// also clears the entry and exit caches, whose adapters wrap the old graph's nodes.
    void setGraph(std::shared_ptr<::processing::Graph> graph);
    const std::shared_ptr<::processing::Graph>& getGraph() const noexcept { return m_graph; }

    /// Empty without a graph. Every failure but a shell plug-in's comes back as std::runtime_error
    /// "creating <address> failed: <what>"; a failed creation leaves the graph unchanged.
    std::shared_ptr<IProcessor> createProcessor(const std::string& address, bool connectToOutput) override;
    std::shared_ptr<IConnection> connectParameters(std::shared_ptr<IParameter> source,
                                                   std::shared_ptr<IParameter> destination) override;
    std::shared_ptr<IConnection> connectNodes(std::shared_ptr<INode> source, std::shared_ptr<INode> destination) override;
    bool removeConnection(std::shared_ptr<IConnection> connection) override;
    bool removeProcessor(std::shared_ptr<IProcessor> processor) override;
    /// Throws com::qebError::IndexOutOfBoundException past the graph's inputs.
    std::shared_ptr<INode> getEntry(std::uint32_t entry) override;
    /// Throws com::qebError::IndexOutOfBoundException past the graph's outputs.
    std::shared_ptr<INode> getExit(std::uint32_t exit) override;
    int getNumEntries() const override;
    int getNumExits() const override;
    std::shared_ptr<IHostInfo> getHostInfo() const override;
    std::shared_ptr<IParameter> createParameter() override;
    bool removeParameter(std::shared_ptr<IParameter> parameter) override;
    std::shared_ptr<IParameter> getHostParameter(std::uint32_t index) override;
    int getNumHostParameters() const override;
    std::shared_ptr<INode> addInput(std::shared_ptr<IProcessor> processor) override;
    std::shared_ptr<INode> addOutput(std::shared_ptr<IProcessor> processor) override;
    void getOperatorNames(std::vector<std::string>& names) const override;
    void addOperator(std::shared_ptr<IConnection> connection, const std::string& operatorName) override;
    int getGraphDelay() const override;
    void updateGraph() override;
    /// Opens a batch of edits on the calling thread (a load, a script building a circuit): every
    /// controller call of this thread joins one graph transaction, and the graph is reordered once,
    /// when the returned handle is dropped. Blocks wait for the batch's end, so keep it short of
    /// anything slow but the edits themselves. Empty without a graph; waits as getJanitor does.
    std::shared_ptr<void> beginBatch();
    /// A hosted plug-in node for the address in the graph, as a PluginAdapter; empty when the
    /// address makes no hosted plug-in or the graph already owned it. Factory errors pass unchanged.
    virtual std::shared_ptr<IProcessor> createPlugin(const std::string& address);

private:
    ModelController();

    std::shared_ptr<INode> portNode(std::vector<std::shared_ptr<NodeAdapter>>& cache, std::uint32_t index, bool entry);
    std::shared_ptr<IProcessor> createProcessorUnchecked(const std::string& address, bool connectToOutput);

    std::weak_ptr<ModelController> m_self;
    std::shared_ptr<::processing::Graph> m_graph;
    std::vector<std::shared_ptr<NodeAdapter>> m_entries;
    std::vector<std::shared_ptr<NodeAdapter>> m_exits;
    std::vector<std::shared_ptr<ParameterAdapter>> m_hostParameters;
};

}  // namespace kel::processing
