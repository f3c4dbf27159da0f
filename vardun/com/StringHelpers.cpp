#include "vardun/com/StringHelpers.h"

namespace vardun::com {

std::string repeatString(const std::string& text, int count)
{
    std::string result;
    if (count <= 0)
        return result;
    result.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

std::string abbreviate(const std::string& text, int limit, int mode, const std::string& ellipsis)
{
    const long n = static_cast<long>(text.size());
    const long e = static_cast<long>(ellipsis.size());
    if (n < limit || e - 1 >= limit)
        return text;
    const long excess = e + n - limit;  // characters that must go for the ellipsis to fit
    switch (mode) {
    case kAbbreviateMiddle: {
        if (limit - 2 < e)
            return text;
        const long k = excess + 1;
        return text.substr(0, static_cast<std::size_t>(n / 2 - k / 2)) + ellipsis
            + text.substr(static_cast<std::size_t>(n / 2 + k / 2));
    }
    case kAbbreviateStart:
        if (excess <= 0)
            return text;
        return ellipsis + text.substr(static_cast<std::size_t>(excess));
    case kAbbreviateEnd:
        if (excess <= 0)
            return text;
        return text.substr(0, static_cast<std::size_t>(limit - e)) + ellipsis;
    default:
        return text;
    }
}

}  // namespace vardun::com
