#include "processing/concreteAdapter/switches/ValueTranslator.h"

#include <cmath>
#include <limits>

namespace processing {

std::int32_t ValueTranslator::clampSamples(double samples) noexcept
{
    // Converting a value outside the integer range (an infinity from a zero tempo, say) is undefined.
    if (std::isnan(samples))
        return 0;
    if (samples >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (samples <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(samples);
}

}  // namespace processing
