#pragma once
// The channel filter of MIDI byte runs: keeps the channel messages of one channel, system-exclusive
// messages and stray bytes, and leaves out the channel messages of other channels.

#include <cstddef>
#include <cstdint>

namespace vardun::dsp {

/// Writes into `out` (room for `length` bytes) what passes of one event's bytes for `channel`
/// (0..15) and returns the number written. A status byte 0x80..0xEF starts a three-byte message
/// that passes whole when its low nibble is the channel and is skipped whole otherwise; a passing
/// message cut short ends the scan. A system-exclusive message (0xF0 up to 0xF7 or the end) passes
/// whole; any other byte passes as it is. Any thread; allocates nothing.
std::size_t filterChannel(const std::uint8_t* bytes, std::size_t length, int channel, std::uint8_t* out) noexcept;

}  // namespace vardun::dsp
