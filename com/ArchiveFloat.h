#pragma once
// Boost text archives write an infinity or NaN but cannot read it back. archiveFinite writes such a
// value as the nearest finite one (±the largest float; NaN as `nanAs`), which reads back and behaves
// the same wherever the value serves as a bound.

#include <cmath>
#include <limits>

namespace com {

template <class Archive, class F>
void archiveFinite(Archive& ar, F& value, F nanAs = F(0))
{
    if constexpr (Archive::is_saving::value) {
        F stored = value;
        if (std::isnan(stored))
            stored = nanAs;
        else if (std::isinf(stored))
            stored = stored > 0 ? std::numeric_limits<F>::max() : std::numeric_limits<F>::lowest();
        ar & stored;
    } else {
        ar & value;
    }
}

}  // namespace com
