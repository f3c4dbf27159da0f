#pragma once
// The operator that limits a value to the range of its "min" and "max" parameters (a min above max
// gives max), the same in both directions.

#include <memory>
#include <string>

#include "processing/parameter/ConnectionOperator.h"
#include "processing/parameter/HasParameter.h"

namespace processing::parameter {

class MinMaxConnection : public ConnectionOperator, public HasParameter {
public:
    MinMaxConnection();
    static std::string getName() { return "MinMax Operator"; }

    float transform(float x) override;
    float inverseTransform(float y) override { return transform(y); }

    /// min for 0, max for 1, empty otherwise.
    std::shared_ptr<Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return 2; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::shared_ptr<Parameter> m_min;
    std::shared_ptr<Parameter> m_max;
};

}  // namespace processing::parameter
