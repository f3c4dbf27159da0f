#pragma once
// Model object of one parameter: a knob as the circuit view, the scripts and the host see it.

#include <cstdint>
#include <memory>
#include <string>

#include <boost/serialization/base_object.hpp>

#include "com/events/ValueChangedSender.h"
#include "processing/model/ModelObject.h"

namespace kel::processing {

class IParameter : public ModelObject {
public:
    ~IParameter() override = default;

    bool removeFrom(std::shared_ptr<IModelController> controller) override = 0;
    void setName(const std::string& name) override = 0;
    std::string getName() const override = 0;

    /// True for the parameters the plug-in exposes to the host.
    virtual bool isHostParameter() const = 0;
    /// The display text, or the value with three decimals when there is none.
    virtual std::string getDisplay() const = 0;
    /// Moves on whenever the display text changes (0 when there is no parameter). Any thread.
    virtual std::uint32_t getDisplayRevision() const = 0;
    /// The unit or a word that qualifies the value.
    virtual std::string getLabel() const = 0;
    virtual void setParameterName(const std::string& name) = 0;
    virtual void setDisplayedName(const std::string& name) = 0;
    /// Sets the value, except on an output or read-only parameter, which only its processor writes.
    virtual void setValue(float value) = 0;
    virtual float getValue() const = 0;
    /// True for a parameter its processor writes.
    virtual bool isOutput() const = 0;
    /// A hosted plug-in's word on its parameter (see processing::parameter::Parameter): hidden ones
    /// are no default knobs; read-only ones refuse setValue; a stepped one has steps + 1 values.
    virtual bool isHidden() const { return false; }
    virtual bool isReadOnly() const { return false; }
    virtual int getSteps() const { return 0; }
    /// Where value listeners connect; null when there is no parameter.
    virtual com::events::ValueChangedSender<float>* getValueChangedSender() const = 0;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive& boost::serialization::base_object<ModelObject>(*this);
    }
};

}  // namespace kel::processing

BOOST_SERIALIZATION_ASSUME_ABSTRACT(kel::processing::IParameter)
