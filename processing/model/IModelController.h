#pragma once
// What the model objects and the editor see of the model controller: the operations that create,
// connect and remove the circuit's objects through the graph's change transaction. Refusals come
// back as an empty shared pointer or false.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel::processing {

class IConnection;
class IHostInfo;
class INode;
class IParameter;
class IProcessor;

class IModelController {
public:
    /// Creates the processor or hosted plug-in an object address names; empty when refused.
    virtual std::shared_ptr<IProcessor> createProcessor(const std::string& address, bool connectToOutput) = 0;
    virtual std::shared_ptr<IConnection> connectParameters(std::shared_ptr<IParameter> source,
                                                           std::shared_ptr<IParameter> destination) = 0;
    /// Empty when refused (no graph, not both node adapters, already connected, a cycle).
    virtual std::shared_ptr<IConnection> connectNodes(std::shared_ptr<INode> source, std::shared_ptr<INode> destination) = 0;
    virtual bool removeConnection(std::shared_ptr<IConnection> connection) = 0;
    virtual bool removeProcessor(std::shared_ptr<IProcessor> processor) = 0;
    virtual std::shared_ptr<INode> getEntry(std::uint32_t entry) = 0;
    virtual std::shared_ptr<INode> getExit(std::uint32_t exit) = 0;
    virtual int getNumEntries() const = 0;
    virtual int getNumExits() const = 0;
    virtual std::shared_ptr<IHostInfo> getHostInfo() const = 0;
    /// A new free parameter, owned by the graph.
    virtual std::shared_ptr<IParameter> createParameter() = 0;
    virtual bool removeParameter(std::shared_ptr<IParameter> parameter) = 0;
    virtual std::shared_ptr<IParameter> getHostParameter(std::uint32_t index) = 0;
    virtual int getNumHostParameters() const = 0;
    virtual std::shared_ptr<INode> addInput(std::shared_ptr<IProcessor> processor) = 0;
    virtual std::shared_ptr<INode> addOutput(std::shared_ptr<IProcessor> processor) = 0;
    /// Appends the display names of the connection operators.
    virtual void getOperatorNames(std::vector<std::string>& names) const = 0;
    virtual void addOperator(std::shared_ptr<IConnection> connection, const std::string& operatorName) = 0;
    virtual int getGraphDelay() const = 0;
    virtual void updateGraph() = 0;

protected:
    // Not deleted through this interface: the controller lives in a shared pointer to its own class.
    ~IModelController() = default;
};

}  // namespace kel::processing
