/*
 * Lets code that removes connections or parameters run against IModelController without a graph
 * behind it. Both removal methods first log their argument in a public vector, then settle the
 * answer from one shared set of addresses already seen. Creation and lookup methods hand back
 * empty pointers and the counts are zero, so a caller has to bring its own connection and
 * parameter objects.
 */
#pragma once
// A model controller for tests: records the removals it is asked for. removeConnection answers true
// once per connection (its edge is gone afterwards), removeParameter true once per free parameter and
// always for host parameters; everything else answers neutrally.

#include <set>
#include <string>
#include <vector>

#include "processing/model/IConnection.h"
#include "processing/model/IModelController.h"
#include "processing/model/INode.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"

namespace corvane::test {

class FakeModelController : public kel::processing::IModelController {
public:
    using IConnection = kel::processing::IConnection;
    using INode = kel::processing::INode;
    using IParameter = kel::processing::IParameter;
    using IProcessor = kel::processing::IProcessor;

    std::shared_ptr<IProcessor> createProcessor(const std::string&, bool) override { return {}; }
    std::shared_ptr<IConnection> connectParameters(std::shared_ptr<IParameter>, std::shared_ptr<IParameter>) override
    {
        return {};
    }
    std::shared_ptr<IConnection> connectNodes(std::shared_ptr<INode>, std::shared_ptr<INode>) override { return {}; }
    // The call is logged before the null check, so a null or repeated removal still shows up in
    // removedConnections. insert(...).second is true when the address was new: the first call with
    // a connection answers true, the second false.
    bool removeConnection(std::shared_ptr<IConnection> connection) override
    {
        removedConnections.push_back(connection);
        return connection && removedOnce.insert(connection.get()).second;
    }
    bool removeProcessor(std::shared_ptr<IProcessor>) override { return false; }
    std::shared_ptr<INode> getEntry(std::uint32_t) override { return {}; }
    std::shared_ptr<INode> getExit(std::uint32_t) override { return {}; }
    int getNumEntries() const override { return 0; }
    int getNumExits() const override { return 0; }
    std::shared_ptr<kel::processing::IHostInfo> getHostInfo() const override { return {}; }
    std::shared_ptr<IParameter> createParameter() override { return {}; }
    bool removeParameter(std::shared_ptr<IParameter> parameter) override
    {
        removedParameters.push_back(parameter);
        if (!parameter)
            return false;
        // The short circuit keeps host parameters out of removedOnce; a free parameter is entered
        // on its first removal and refused after that.
        return parameter->isHostParameter() || removedOnce.insert(parameter.get()).second;
    }
    std::shared_ptr<IParameter> getHostParameter(std::uint32_t) override { return {}; }
    int getNumHostParameters() const override { return 0; }
    std::shared_ptr<INode> addInput(std::shared_ptr<IProcessor>) override { return {}; }
    std::shared_ptr<INode> addOutput(std::shared_ptr<IProcessor>) override { return {}; }
    void getOperatorNames(std::vector<std::string>&) const override {}
    void addOperator(std::shared_ptr<IConnection>, const std::string&) override {}
    int getGraphDelay() const override { return 0; }
    void updateGraph() override {}

    // Holding shared pointers keeps the recorded objects alive, so a new object can't take over an
    // address that removedOnce still lists.
    std::vector<std::shared_ptr<IConnection>> removedConnections;
    std::vector<std::shared_ptr<IParameter>> removedParameters;
    std::set<const void*> removedOnce;
};

}  // namespace corvane::test
