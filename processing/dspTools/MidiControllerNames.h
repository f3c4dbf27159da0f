#pragma once
// The names of the MIDI controller numbers the MIDI receiver shows beside its "cc(n)" parameters.

#include <string_view>

namespace processing {

/// The controller's name, or "unnamed" for a number without one. Any thread.
std::string_view midiControllerName(int number) noexcept;

}  // namespace processing
