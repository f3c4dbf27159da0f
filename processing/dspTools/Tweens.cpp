/*
 * Computes fade values from the normalised time and archives the curve type with the last ratio;
 * tween feeds the stored type to evaluate, which works for an explicit type too.
 */
#include "processing/dspTools/Tweens.h"

#include <cmath>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

#include "com/ArchiveFloat.h"

namespace processing {

float Tweens::evaluate(int type, float b, float d, float c, float t) noexcept
{
    if (type < 1 || type >= kNumCurves)
        return b + (c * t) / d;
    const float e = t / d;
    m_lastRatio = e;
    float shaped = 0.f;
    switch (type) {
    case 1: shaped = e * e; break;
    case 2: shaped = e * e * e; break;
    case 3: shaped = (e * e) * (e * e); break;
    case 4: shaped = (e * e) * (e * e) * e; break;
    // At t = 0 the factor is 2^-10, so the value starts c / 1024 away from b; at t = d it is
    // exactly b + c.
    default: shaped = static_cast<float>(std::pow(2.0, 10.0 * (static_cast<double>(e) - 1.0))); break;
    }
    return b + c * shaped;
}

template <class Archive>
void Tweens::serialize(Archive& ar, const unsigned int)
{
    com::archiveFinite(ar, m_lastRatio);
    ar & m_curveType;
}

template void Tweens::serialize(boost::archive::text_oarchive&, const unsigned int);
template void Tweens::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
