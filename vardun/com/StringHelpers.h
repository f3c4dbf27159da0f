#pragma once
// Small text helpers of the in-house library.

#include <string>

namespace vardun::com {

/// `text` repeated `count` times; empty when `count` <= 0.
std::string repeatString(const std::string& text, int count);

/// Where abbreviate puts the ellipsis.
enum AbbreviateMode { kAbbreviateMiddle = 0, kAbbreviateStart = 1, kAbbreviateEnd = 2 };

/// `text` shortened to about `limit` characters with `ellipsis` in place of what was cut: in the
/// middle (the result has limit - 1 or limit characters), at the start or at the end (limit
/// characters). A text shorter than the limit, or one that the limit leaves no room to shorten,
/// comes back unchanged; a text exactly as long as the limit is shortened.
std::string abbreviate(const std::string& text, int limit, int mode, const std::string& ellipsis);

}  // namespace vardun::com
