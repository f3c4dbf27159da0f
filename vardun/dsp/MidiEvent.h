#pragma once
// One MIDI event as the lists hand it out, and the error for malformed MIDI data.

#include <cstdint>

#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/SourceName.h"

namespace vardun::dsp {

/// A view of one event's MIDI bytes; `data` belongs to the list (or to what the list refers to).
struct MidiEvent {
    std::int32_t length = 0;       // number of MIDI bytes
    std::int32_t deltaFrames = 0;  // sample offset inside the current block
    const std::uint8_t* data = nullptr;
};

/// Malformed MIDI data: a message too short for a field, a broken system-exclusive message, an
/// iterator outside its list, a byte form that does not hold together.
class MidiDataError : public vardun::com::Exception {
public:
    using Exception::Exception;
    explicit MidiDataError(const std::string& message) : Exception(message, "unknown location", "unknown line number") {}
};

}  // namespace vardun::dsp
