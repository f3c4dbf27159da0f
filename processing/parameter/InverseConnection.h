#pragma once
// The operator that mirrors a value: 1 − x in both directions.

#include <string>

#include "processing/parameter/ConnectionOperator.h"

namespace processing::parameter {

class InverseConnection : public ConnectionOperator {
public:
    InverseConnection() : ConnectionOperator(getName()) {}
    static std::string getName() { return "Inverse Operator"; }

    float transform(float x) override { return 1.f - x; }
    float inverseTransform(float y) override { return 1.f - y; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

}  // namespace processing::parameter
