#pragma once
// The node of a parameter of the processing model (a free parameter of the circuit or one of the
// plug-in's host parameters): it encapsulates a control component, in practice a knob kept centred
// in the node, and the range model that the knob edits. The node shows the parameter's name above
// and its display text below. The controller keeps node and parameter in step both ways; the way
// from the parameter to the node is updateParameterView, which marks the node ("Ctrl.edit") while it
// writes so that the controller does not send the value back.
//
// The node owns its knob and range model. Window thread only.

#include <memory>
#include <utility>

#include "gui/components/circuit/KelNode.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"

namespace kel::processing {
class IParameter;
}

namespace kel::gui::components {

class KelParameter : public KelNode {
public:
    using Ptr = std::shared_ptr<KelParameter>;
    using RangeModelPtr = std::shared_ptr<vardun::tavik::components::DefaultBoundedRangeModel>;

    static constexpr const char* kRangeModel = "property_range_model";
    static constexpr const char* kEncapsulatedControl = "property_encapsulated_ctrl";

    ~KelParameter() override;

    /// The delegate filed for exactly KelParameter.
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;
    /// Nothing: a parameter node keeps its layout and takes no name as upper flag text.
    void postConstructor() override {}

    /// Stores the model and fires "property_range_model" (old, new).
    void setRangeModel(const RangeModelPtr& model);
    const RangeModelPtr& getRangeModel() const { return m_rangeModel; }
    /// Takes the old knob out of the node, adds `knob` centred (kept centred on its size changes)
    /// and fires "property_encapsulated_ctrl" (old, new).
    void setKnob(const AComponent::Ptr& knob);
    const AComponent::Ptr& getKnob() const { return m_knob; }

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelParameter();

private:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    RangeModelPtr m_rangeModel;
    AComponent::Ptr m_knob;
};

/// Client property that marks a component whose control is being written by updateParameterView.
inline constexpr const char* kCtrlEditKey = "Ctrl.edit";

/// Stores `edit` under "Ctrl.edit" of `component`.
void setEditFlag(const vardun::tavik::components::AComponent::Ptr& component, bool edit);

/// For a parameter of `steps` + 1 values (0, 1/steps, ... 1, a program list): the value of the step
/// nearest `value`; `value` itself for a continuous parameter (steps 0). Any thread.
double nearestStep(double value, int steps);

/// Brings the node in line with the parameter: when the node's value or its lower flag text differ
/// from the parameter's value and display text, writes the value into the range model (which clamps
/// it; a knob on a stepped parameter that stands on the parameter's step keeps its place) and the name
/// and display text into the flag texts, with "Ctrl.edit" true meanwhile and false on every way out,
/// a throwing listener's included (its exception passes on). Knob and flag redraw what changed.
/// Nothing when the parameter, the node or its range model is gone. Always true. Window thread.
bool updateParameterView(const std::pair<std::weak_ptr<processing::IParameter>, std::weak_ptr<KelParameter>>& pair);

}  // namespace kel::gui::components
