#pragma once
// A knob is its own range model: a component whose second base is the model class. A bare AKnob
// gets no delegate; Knob does.

#include "vardun/tavik/components/AComponent.h"

namespace vardun::tavik::components {

template <class Model>
class AKnob : public AComponent, public Model {
public:
    ~AKnob() override = default;

protected:
    AKnob() = default;
};

}  // namespace vardun::tavik::components
