#pragma once
// Model object of a connection between two parameters. The processing connection it owns passes
// the values; this object adds the two ends as parameter adapters, the operator chain edited by
// operator name, and an adapter for every parameter of the connection (inertia) and of its
// operators, filed under group names ("." for the connection's own, the operator's display name
// for an operator's) so that the editor and the scripts can show them.
//
// Threads: the editor's window thread and script calls; no lock of its own.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/serialization/version.hpp>

#include "processing/OwnedWhileReading.h"
#include "processing/model/IParameterConnection.h"
#include "processing/model/ParameterAdapter.h"

namespace processing::parameter {
class ConnectionOperator;
class ParameterConnection;
}  // namespace processing::parameter

namespace kel::processing {

class ParameterConnection : public IParameterConnection {
    CORVANE_OWNED_FROM_CONSTRUCTION

    using OperatorPtr = std::shared_ptr<::processing::parameter::ConnectionOperator>;

    /// A processing connection from the source's parameter to the target's, with the adapters of
    /// its inertia parameters under "."; the target takes the source's value (an output parameter
    /// keeps its own). Empty when either end is no parameter adapter with a parameter.
    static std::shared_ptr<ParameterConnection> create(std::shared_ptr<IParameter> source,
                                                       std::shared_ptr<IParameter> target);
    /// The model object of a processing connection that exists already (read from a state without
    /// its model objects): its operators and parameters wrapped as addOperator files them. Nothing
    /// of the processing connection changes. Empty when an end is no parameter adapter of the
    /// connection's own parameter.
    static std::shared_ptr<ParameterConnection> wrap(
        const std::shared_ptr<::processing::parameter::ParameterConnection>& existing, std::shared_ptr<IParameter> source,
        std::shared_ptr<IParameter> target);
    /// Appends the six operator names in the order they are offered.
    static void getOperatorNames(std::vector<std::string>& names);

    ~ParameterConnection() override;

    // ---- ModelObject --------------------------------------------------------------------------
    /// True, asking nothing: the connection is no edge of the graph; dropping the object ends it.
    bool removeFrom(std::shared_ptr<IModelController> controller) override;
    /// Asks every parameter adapter (all of them), then the own listeners when all agreed.
    bool notifyRemove() override;
    /// Tells every parameter adapter, then the own listeners.
    void notifyRemoved() override;
    void getParameterGroups(std::set<std::string>& groups) const override;
    void getParameters(const std::string& group, ParameterList& parameters) const override;

    // ---- IConnection / IParameterConnection ---------------------------------------------------
    std::shared_ptr<ModelObject> getSource() const override { return m_source; }
    std::shared_ptr<ModelObject> getTarget() const override { return m_target; }
    int getNumOperators() const override { return static_cast<int>(m_operators.size()); }
    void removeOperatorAt(int index) override;
    /// Empty for an index outside the chain.
    std::string getOperatorName(int index) const override;

    /// Appends the operator of that display name. Throws
    /// vardun::com::exceptions::IllegalArgumentException "invalid operator: <name>" for any other
    /// name; nothing changes then.
    virtual void addOperator(const std::string& name);

    const std::shared_ptr<::processing::parameter::ParameterConnection>& getConnection() const noexcept
    {
        return m_connection;
    }
    const std::vector<OperatorPtr>& getOperators() const noexcept { return m_operators; }

private:
    friend class ModelObject;
    friend class boost::serialization::access;
    ParameterConnection();  // createEmpty and archives

    static OperatorPtr createOperator(const std::string& name);
    /// Appends an operator of the processing connection to the chain with its parameters' adapters.
    void fileOperator(const OperatorPtr& created);
    void wrapConnectionParameters();
    void removeParameterAdapter(const std::shared_ptr<::processing::parameter::Parameter>& parameter);

    template <class Archive>
    void save(Archive& archive, const unsigned int version) const;
    template <class Archive>
    void load(Archive& archive, const unsigned int version);
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    std::shared_ptr<ParameterAdapter> m_source;
    std::shared_ptr<ParameterAdapter> m_target;
    std::shared_ptr<::processing::parameter::ParameterConnection> m_connection;
    std::vector<OperatorPtr> m_operators;
    std::multimap<std::string, std::shared_ptr<ParameterAdapter>> m_parameters;
};

}  // namespace kel::processing

BOOST_CLASS_VERSION(kel::processing::ParameterConnection, 1)
