/*
 * Maps a path letter to its instruction code through one process-wide table that is filled on the
 * first lookup.
 */
#include "vardun/tavik/svg/values/PathCommandCodes.h"

#include <mutex>

namespace vardun::tavik::svg {

std::map<std::string, std::int32_t>& pathCommandCodes()
{
    static std::map<std::string, std::int32_t> table;
    return table;
}

void initPathCommandCodes()
{
    auto& table = pathCommandCodes();
    static const std::pair<const char*, std::int32_t> kRows[] = {
        {"z", 1},  {"Z", 1},  {"M", 2},  {"m", 3},  {"L", 4},  {"l", 5},  {"C", 6},
        {"c", 7},  {"Q", 8},  {"q", 9},  {"A", 10}, {"a", 11}, {"H", 12}, {"h", 13},
        {"V", 14}, {"v", 15}, {"S", 16}, {"s", 17}, {"T", 18}, {"t", 19},
    };
    // A second run writes the same codes to the same keys.
    for (const auto& [letter, code] : kRows)
        table[letter] = code;
}

std::int32_t getPathCommandCode(const std::string& letter)
{
    // Several threads may parse paths at once: the table is filled exactly once, before any lookup.
    static std::once_flag filled;
    std::call_once(filled, [] {
        // A table already filled by a direct call of initPathCommandCodes is left as it is.
        if (pathCommandCodes().empty())
            initPathCommandCodes();
    });
    const auto& table = pathCommandCodes();
    // The whole text is the key, so "mz" finds nothing and gives 0.
    const auto found = table.find(letter);
    return found == table.end() ? 0 : found->second;
}

}  // namespace vardun::tavik::svg
