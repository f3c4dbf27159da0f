/*
 * Passes the model-side view of a parameter on to the parameter it shares. Names, display, value
 * and flags are asked of the parameter at each call, so the adapter keeps no copy that could go
 * stale. Writing a value is filtered here, while removal goes through the controller with the
 * adapter's own shared pointer.
 */
#include "processing/model/ParameterAdapter.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "processing/StatePointerShortcuts.h"
#include "processing/model/IModelController.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing {

// Only an adapter read from a damaged state lacks its parameter; it answers neutrally.

ParameterAdapter::ParameterAdapter() = default;
ParameterAdapter::~ParameterAdapter() = default;

std::shared_ptr<ParameterAdapter> ParameterAdapter::create(std::shared_ptr<::processing::parameter::Parameter> parameter)
{
    // An empty parameter gives an empty adapter pointer here, whereas setParameter throws for it;
    // callers of create must test the result.
    if (!parameter)
        return {};
    auto adapter = makeModelObject<ParameterAdapter>();
    adapter->m_parameter = std::move(parameter);
    return adapter;
}

// ---- ModelObject ----------------------------------------------------------------------------

bool ParameterAdapter::removeFrom(std::shared_ptr<IModelController> controller)
{
    // remove already refuses an empty controller; this guard serves direct calls.
    if (!controller)
        return false;
    return controller->removeParameter(getPtr());
}

void ParameterAdapter::setName(const std::string& name)
{
    if (m_parameter)
        m_parameter->setName(name);
}

std::string ParameterAdapter::getName() const
{
    return m_parameter ? m_parameter->getName() : std::string();
}

// ---- IParameter -----------------------------------------------------------------------------

std::string ParameterAdapter::getDisplay() const
{
    return m_parameter ? m_parameter->getDisplay() : std::string();
}

std::uint32_t ParameterAdapter::getDisplayRevision() const
{
    return m_parameter ? m_parameter->getDisplayRevision() : 0;
}

std::string ParameterAdapter::getLabel() const
{
    // The label is the parameter's unit text, not its name.
    return m_parameter ? m_parameter->getUnitText() : std::string();
}

void ParameterAdapter::setParameterName(const std::string& name)
{
    // This and setDisplayedName both end in setName, so a parameter has one name: setting "Gain"
    // through one and "Level" through the other leaves "Level" as the last name passed on.
    setName(name);
}

void ParameterAdapter::setDisplayedName(const std::string& name)
{
    setName(name);
}

void ParameterAdapter::setValue(float value)
{
    // Writes to output or read-only parameters are dropped without an error. For an output
    // parameter, setValue(0.5f) returns without calling the parameter, so a caller that needs to
    // know must check isOutput and isReadOnly first.
    if (m_parameter && !m_parameter->isOutput() && !m_parameter->isReadOnly())
        m_parameter->setValue(value);
}

float ParameterAdapter::getValue() const
{
    return m_parameter ? m_parameter->getValue() : 0.f;
}

bool ParameterAdapter::isOutput() const
{
    return m_parameter && m_parameter->isOutput();
}

bool ParameterAdapter::isHidden() const
{
    return m_parameter && m_parameter->isHidden();
}

bool ParameterAdapter::isReadOnly() const
{
    return m_parameter && m_parameter->isReadOnly();
}

int ParameterAdapter::getSteps() const
{
    return m_parameter ? m_parameter->getSteps() : 0;
}

com::events::ValueChangedSender<float>* ParameterAdapter::getValueChangedSender() const
{
    // The parameter itself is the sender, handed out as a plain pointer that owns nothing: it is
    // null without a parameter and valid only while something keeps that parameter alive.
    return m_parameter.get();
}

// ---- Own operations -------------------------------------------------------------------------

void ParameterAdapter::setParameter(std::shared_ptr<::processing::parameter::Parameter> parameter)
{
    if (!parameter)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "parameter cannot be NULL");
    // Listeners attached to the earlier parameter's sender are not carried over; whoever listens
    // must call getValueChangedSender again after a swap.
    m_parameter = std::move(parameter);
}

std::shared_ptr<ParameterAdapter> ParameterAdapter::getPtr() const
{
    return std::static_pointer_cast<ParameterAdapter>(getSelf());
}

template <class Archive>
void ParameterAdapter::serialize(Archive& archive, const unsigned int)
{
    archive& boost::serialization::base_object<IParameter>(*this);
    // Fields are read back in the order they were written, so a change of order here makes
    // existing records unreadable.
    archive & m_parameter;
    archive & m_hostParameter;
    // Every operation of the adapter goes to the parameter.
    if (Archive::is_loading::value && !m_parameter)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "damaged parameter adapter record");
}

// The template body is defined in this source only, so an archive type used elsewhere needs its
// own instantiation here to link.
template void ParameterAdapter::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ParameterAdapter::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::processing
