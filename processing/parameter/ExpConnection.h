#pragma once
// The operator that maps 0..1 onto s..1 along s^(1 − x) (s the slope parameter; 1 stays 1), computed
// as s × e^(k × x) with k = −ln s. Its inverse is the logarithmic operator's forward transform.

#include <string>

#include "processing/parameter/SlopeConnection.h"

namespace processing::parameter {

class ExpConnection : public SlopeConnection {
public:
    ExpConnection() : SlopeConnection(getName(), "EXP/LOG slope", -1.f) {}
    static std::string getName() { return "EXP Operator"; }

    /// 0.0001 for 0.
    float transform(float x) override;
    /// 0 for 0; else 1 + ln(y) / k limited to 0..1.
    float inverseTransform(float y) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

}  // namespace processing::parameter
