#pragma once
// The operator that scales a value by 10 × m (m the "multiplier" parameter, 0.0001..1, so the factor
// spans 0.001..10 and 0.1 is neutral). The parameter's display text shows the factor.

#include <memory>
#include <string>

#include <boost/signals2/connection.hpp>

#include "processing/parameter/ConnectionOperator.h"
#include "processing/parameter/HasParameter.h"

namespace processing::parameter {

class MultiplierConnection : public ConnectionOperator, public HasParameter {
public:
    MultiplierConnection();
    static std::string getName() { return "Multiplier Operator"; }

    float transform(float x) override;
    /// y / (10 × m); the largest float for m = 0 (the receiving parameter clamps it).
    float inverseTransform(float y) override;

    /// The multiplier parameter, for any index.
    std::shared_ptr<Parameter> getParameter(int) const override { return m_multiplier; }
    int getNumParameters() const override { return 1; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    void followMultiplier();

    std::shared_ptr<Parameter> m_multiplier;
    // Ends with the operator, so a parameter that outlives it never calls back into it.
    boost::signals2::scoped_connection m_multiplierListener;
};

}  // namespace processing::parameter
