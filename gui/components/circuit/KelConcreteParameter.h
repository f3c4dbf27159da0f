#pragma once
// The knob parameter node, the only kind of parameter node: its post-construction step gives it a
// toolkit Knob on the range 0..1 as its control and the knob's own range model as its model.

#include <memory>

#include <boost/serialization/base_object.hpp>

#include "gui/components/circuit/KelParameter.h"
#include "vardun/tavik/components/controls/Knob.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace kel::gui::components {

namespace contollerTypes {
struct StdKnob {
    static constexpr const char* kTypeName = "kel.gui.parameter.StdKnob";
};
}  // namespace contollerTypes

template <class T>
class KelConcreteParameter;

template <>
class KelConcreteParameter<contollerTypes::StdKnob> : public KelParameter {
public:
    using Ptr = std::shared_ptr<KelConcreteParameter>;

    static Ptr create() { return createComponent<KelConcreteParameter>(); }
    ~KelConcreteParameter() override = default;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override
    {
        return lookAndFeel ? lookAndFeel->createComponentUI<KelConcreteParameter>() : UIPtr();
    }
    void postConstructor() override
    {
        auto knob = vardun::tavik::components::Knob::create();
        knob->setMinimum(0.0);
        knob->setMaximum(1.0);
        setKnob(knob);
        setRangeModel(knob);
    }

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelConcreteParameter() { setTypeName(contollerTypes::StdKnob::kTypeName); }

private:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive & boost::serialization::base_object<KelParameter>(*this);
    }
};

using KelStdKnobParameter = KelConcreteParameter<contollerTypes::StdKnob>;

}  // namespace kel::gui::components
