#pragma once
// The curve policy of a value fade: six ease-in curves from a start value over a duration, evaluated
// in single precision. Type 0 is linear; 1 to 4 raise the normalised time to the power 2 to 5; 5 is
// exponential. Any other type evaluates as linear. A plain value type: no lock, no allocation.

#include <boost/serialization/access.hpp>

namespace processing {

class Tweens {
public:
    static constexpr int kNumCurves = 6;

    /// The curve `type` at time t of duration d, from start b by change c. Types 1 to 5 store the
    /// normalised time t / d as the last ratio. Audio thread or any thread owning the fade.
    float evaluate(int type, float b, float d, float c, float t) noexcept;
    /// evaluate with the policy's own curve type.
    float tween(float b, float d, float c, float t) noexcept { return evaluate(m_curveType, b, d, c, t); }

    int getCurveType() const noexcept { return m_curveType; }
    void setCurveType(int type) noexcept { m_curveType = type; }
    float getLastRatio() const noexcept { return m_lastRatio; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    int m_curveType = 0;
    float m_lastRatio = 0.f;  // stored for the archive only; nothing reads it
};

}  // namespace processing
