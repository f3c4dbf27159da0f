#pragma once
// Model object of one processing parameter: forwards the IParameter operations to the wrapped
// parameter, marks the parameters exposed to the host, and asks the controller to remove its
// parameter. Shares the parameter with whoever made it (the graph, a processor, a connection or an
// operator).

#include <cstdint>
#include <memory>
#include <string>

#include "processing/OwnedWhileReading.h"
#include "processing/model/IParameter.h"

namespace processing::parameter {
class Parameter;
}

namespace kel::processing {

class ParameterAdapter : public IParameter {
    CORVANE_OWNED_FROM_CONSTRUCTION

    /// A new adapter of `parameter`, not a host parameter; empty for an empty parameter.
    static std::shared_ptr<ParameterAdapter> create(std::shared_ptr<::processing::parameter::Parameter> parameter);

    ~ParameterAdapter() override;

    // ---- ModelObject --------------------------------------------------------------------------
    /// The controller's removeParameter with this adapter; false for an empty controller.
    bool removeFrom(std::shared_ptr<IModelController> controller) override;
    /// Renames the parameter (stored trimmed of surrounding white space).
    void setName(const std::string& name) override;
    std::string getName() const override;

    // ---- IParameter ---------------------------------------------------------------------------
    bool isHostParameter() const override { return m_hostParameter; }
    std::string getDisplay() const override;
    std::uint32_t getDisplayRevision() const override;
    std::string getLabel() const override;
    /// As setName.
    void setParameterName(const std::string& name) override;
    /// As setName.
    void setDisplayedName(const std::string& name) override;
    /// Nothing for an output or read-only parameter; otherwise the parameter's setValue, whose listeners run on
    /// the calling thread.
    void setValue(float value) override;
    float getValue() const override;
    bool isOutput() const override;
    bool isHidden() const override;
    bool isReadOnly() const override;
    int getSteps() const override;
    com::events::ValueChangedSender<float>* getValueChangedSender() const override;

    // ---- Own operations -----------------------------------------------------------------------
    const std::shared_ptr<::processing::parameter::Parameter>& getParameter() const noexcept { return m_parameter; }
    /// Throws vardun::com::exceptions::IllegalArgumentException "parameter cannot be NULL" for an
    /// empty parameter; the adapter keeps its parameter.
    void setParameter(std::shared_ptr<::processing::parameter::Parameter> parameter);
    std::shared_ptr<ParameterAdapter> getPtr() const;
    /// Marks the adapter of a host parameter; only the model controller calls it. Never cleared.
    void markHostParameter() noexcept { m_hostParameter = true; }

private:
    friend class ModelObject;
    friend class boost::serialization::access;
    ParameterAdapter();  // create() and archives

    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    std::shared_ptr<::processing::parameter::Parameter> m_parameter;
    bool m_hostParameter = false;
};

}  // namespace kel::processing
