#pragma once
// The operator that maps 0..1 onto s..1 along s^(1 − x) (s the slope parameter; 1 stays 1); its inverse is the logarithmic operator's forward transform. The slope factor k follows the slope parameter through a value-changed
// listener and is what the transforms use; an archive restores k as stored.

#include <atomic>
#include <memory>
#include <string>

#include <boost/signals2/connection.hpp>

#include "processing/parameter/ConnectionOperator.h"
#include "processing/parameter/HasParameter.h"

namespace processing::parameter {

class ExpConnection : public ConnectionOperator, public HasParameter {
public:
    ExpConnection();
    static std::string getName() { return "EXP Operator"; }

    float transform(float x) override;
    float inverseTransform(float y) override;

    /// The slope parameter, for any index.
    std::shared_ptr<Parameter> getParameter(int) const override { return m_slope; }
    int getNumParameters() const override { return 1; }

    float getSlopeFactor() const noexcept { return m_k.load(std::memory_order_relaxed); }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    void followSlope();

    std::shared_ptr<Parameter> m_slope;
    std::atomic<float> m_k{0.f};
    // Ends with the operator, so a parameter that outlives it never calls back into it.
    boost::signals2::scoped_connection m_slopeListener;
};

}  // namespace processing::parameter
