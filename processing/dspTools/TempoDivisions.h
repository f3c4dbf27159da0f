#pragma once
// The note values a tempo-synchronised time can take: 22 rows from 1/128 to a whole note, each plain,
// triplet ("T", two thirds) and dotted ("D", one and a half), with its length in whole notes.

#include <array>
#include <string_view>

namespace processing {

struct TempoDivision {
    std::string_view name;
    double wholeNotes;  // length in whole notes (four beats)
};

inline constexpr int kNumTempoDivisions = 22;

/// The table, shortest first. Any thread.
const std::array<TempoDivision, kNumTempoDivisions>& tempoDivisions() noexcept;

}  // namespace processing
