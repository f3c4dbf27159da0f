#include "gui/components/circuit/KelParameter.h"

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

}  // namespace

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
    if (model->getValue() == value && node->getLowerFlagText() == display)
        return true;

    EditScope edit(node);
    model->setValue(value);
    node->setUpperFlagText(parameter->getName());
    node->setLowerFlagText(display);
    node->redraw();
    return true;
}

}  // namespace kel::gui::components
