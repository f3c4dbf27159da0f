#pragma once
// The rotary control over a bounded range model (value 0 in 0 .. 100 at first); drawn and driven by
// the delegate filed for Knob (BasicKnobUI in the basic look and feel).

#include <memory>

#include "vardun/tavik/components/controls/AKnob.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"

namespace vardun::tavik::components {

class Knob : public AKnob<DefaultBoundedRangeModel> {
public:
    using Ptr = std::shared_ptr<Knob>;

    static Ptr create() { return createComponent<Knob>(); }
    ~Knob() override;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;

protected:
    friend class AComponent;
    Knob() = default;
};

}  // namespace vardun::tavik::components
