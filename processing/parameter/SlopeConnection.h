#pragma once
// What the exponential and the logarithmic operator share: the slope parameter s and the slope
// factor k that follows it through a value-changed listener (k = sign × ln s, kept as a float). The
// transforms use k; an archive restores k as stored, and the listener then follows the parameter
// that was read.

#include <atomic>
#include <memory>
#include <string>

#include <boost/signals2/connection.hpp>

#include "processing/parameter/ConnectionOperator.h"
#include "processing/parameter/HasParameter.h"

namespace processing::parameter {

class SlopeConnection : public ConnectionOperator, public HasParameter {
public:
    /// The slope parameter, for any index.
    std::shared_ptr<Parameter> getParameter(int) const override { return m_slope; }
    int getNumParameters() const override { return 1; }

    float getSlopeFactor() const noexcept { return m_k.load(std::memory_order_relaxed); }

protected:
    /// A slope parameter named `slopeName` at 0.01 within 0.0001..0.9999; k = sign × ln s.
    SlopeConnection(std::string displayName, const std::string& slopeName, float sign);

    float slope() const;

    /// The slope factor, then the slope parameter; reading reconnects the listener.
    template <class Archive>
    void serializeSlope(Archive& ar);

private:
    void followSlope();
    float factorFor(float slope) const;

    float m_sign;
    std::shared_ptr<Parameter> m_slope;
    std::atomic<float> m_k{0.f};
    // Ends with the operator, so a parameter that outlives it never calls back into it.
    boost::signals2::scoped_connection m_slopeListener;
};

}  // namespace processing::parameter
