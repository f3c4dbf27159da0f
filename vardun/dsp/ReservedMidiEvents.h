#pragma once
// A MIDI event list whose room is reserved when it is made, so that it can be refilled on the audio
// thread without allocating: the filtered copy a MIDI node keeps of the lists it is handed. What
// does not fit the reserved room is left out.

#include <cstdint>
#include <memory>
#include <vector>

#include "vardun/dsp/IMidiEvents.h"

namespace vardun::dsp {

class ReservedMidiEvents : public IMidiEvents {
public:
    static constexpr int kDefaultMaxEvents = 1024;
    static constexpr int kDefaultMaxBytes = 64 * 1024;

    /// Room for `maxEvents` events holding `maxBytes` bytes in all.
    explicit ReservedMidiEvents(int maxEvents = kDefaultMaxEvents, int maxBytes = kDefaultMaxBytes);

    int getNumEvents() const override { return static_cast<int>(m_events.size()); }
    MidiEvent getMidiEvent(int index) const override { return m_events[static_cast<std::size_t>(index)]; }

    /// Replaces the events by `source`'s with the channel messages of other channels left out (see
    /// filterChannel), one record per source event, keeping its delta frames. Events beyond the
    /// reserved room are left out; false when that happened. Audio thread; allocates nothing.
    bool assignChannel(const IMidiEvents& source, int channel) noexcept;
    void clear() noexcept { m_events.clear(); }

private:
    std::vector<MidiEvent> m_events;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_maxEvents;
};

}  // namespace vardun::dsp
