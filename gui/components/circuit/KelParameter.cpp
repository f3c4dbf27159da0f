#include "gui/components/circuit/KelParameter.h"

#include <algorithm>
#include <cmath>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "processing/model/IParameter.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace kel::gui::components {

using vardun::tavik::components::AComponent;

KelParameter::KelParameter()
{
    KelComponent::setName("");
}

KelParameter::~KelParameter() = default;

KelParameter::UIPtr KelParameter::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<KelParameter>() : UIPtr();
}

void KelParameter::setRangeModel(const RangeModelPtr& model)
{
    const RangeModelPtr old = m_rangeModel;
    m_rangeModel = model;
    firePropertyChanged(kRangeModel, old, m_rangeModel);
}

void KelParameter::setKnob(const AComponent::Ptr& knob)
{
    const AComponent::Ptr old = m_knob;
    if (old)
        remove(old);
    addCentred(knob);
    m_knob = knob;
    centreComponent(m_knob);
    firePropertyChanged(kEncapsulatedControl, old, m_knob);
}

template <class Archive>
void KelParameter::serialize(Archive& archive, const unsigned int)
{
    archive & boost::serialization::base_object<KelNode>(*this);
}

template void KelParameter::serialize(boost::archive::text_oarchive&, const unsigned int);
template void KelParameter::serialize(boost::archive::text_iarchive&, const unsigned int);

// ---- parameter to node -------------------------------------------------------------------------

void setEditFlag(const AComponent::Ptr& component, bool edit)
{
    if (component)
        component->putClientProperty<bool>(kCtrlEditKey, edit);
}

namespace {

// Clears "Ctrl.edit" however the update ends.
class EditScope {
public:
    explicit EditScope(AComponent::Ptr component) : m_component(std::move(component))
    {
        setEditFlag(m_component, true);
    }
    ~EditScope() { setEditFlag(m_component, false); }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    AComponent::Ptr m_component;
};

bool sameStep(double knobValue, double parameterValue, int steps)
{
    return steps > 0 && nearestStep(knobValue, steps) == nearestStep(parameterValue, steps);
}

}  // namespace

double nearestStep(double value, int steps)
{
    if (steps <= 0 || !std::isfinite(value))
        return value;
    return std::round(std::clamp(value, 0.0, 1.0) * steps) / steps;
}

bool updateParameterView(const std::pair<std::weak_ptr<processing::IParameter>, std::weak_ptr<KelParameter>>& pair)
{
    const auto parameter = pair.first.lock();
    const auto node = pair.second.lock();
    if (!parameter || !node)
        return true;
    const auto& model = node->getRangeModel();
    if (!model)
        return true;
    const double value = parameter->getValue();
    const std::string display = parameter->getDisplay();
    // A knob on a list of steps keeps its own place while it stands on the parameter's step: drags
    // and wheel notches smaller than a step add up until they reach the next one.
    const bool onItsStep = sameStep(model->getValue(), value, parameter->getSteps());
    if ((model->getValue() == value || onItsStep) && node->getLowerFlagText() == display)
        return true;

    // The knob redraws what its turn changes and the flag the lines whose texts change: the node
    // itself shows nothing new.
    EditScope edit(node);
    if (!onItsStep)
        model->setValue(value);
    node->setUpperFlagText(parameter->getName());
    node->setLowerFlagText(display);
    return true;
}

}  // namespace kel::gui::components
