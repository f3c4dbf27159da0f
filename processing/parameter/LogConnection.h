#pragma once
// The operator that maps s..1 back onto 0..1 along 1 − ln(x) / k with k = ln s (s the slope
// parameter): the mirror of the exponential operator.

#include <string>

#include "processing/parameter/SlopeConnection.h"

namespace processing::parameter {

class LogConnection : public SlopeConnection {
public:
    LogConnection() : SlopeConnection(getName(), "LOG/EXP slope", 1.f) {}
    static std::string getName() { return "LOG Operator"; }

    /// 0 for 0; else 1 − ln(x) / k limited to 0..1.
    float transform(float x) override;
    /// 0.0001 for 0; else s × e^(−k × y).
    float inverseTransform(float y) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

}  // namespace processing::parameter
