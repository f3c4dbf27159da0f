#pragma once
// The letters of SVG path data and their instruction codes (the SVG 1.1 DOM path segment types):
// "z" and "Z" 1, "M" 2, "m" 3 ... "t" 19; 0 for a letter that is no command.
// Any thread: the first lookup fills the table once (guarded); it is only read after that.

#include <cstdint>
#include <map>
#include <string>

namespace vardun::tavik::svg {

/// The process-wide table, empty until initPathCommandCodes runs.
std::map<std::string, std::int32_t>& pathCommandCodes();
/// Inserts the twenty letters into the table.
void initPathCommandCodes();
/// The code of a one-letter text, 0 when it is not a command; fills the table on first use.
std::int32_t getPathCommandCode(const std::string& letter);

}  // namespace vardun::tavik::svg
