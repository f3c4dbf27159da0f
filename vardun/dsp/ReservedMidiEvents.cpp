#include "vardun/dsp/ReservedMidiEvents.h"

#include <algorithm>

#include "vardun/dsp/ChannelFilter.h"

namespace vardun::dsp {

ReservedMidiEvents::ReservedMidiEvents(int maxEvents, int maxBytes)
    : m_bytes(static_cast<std::size_t>(std::max(maxBytes, 0))), m_maxEvents(static_cast<std::size_t>(std::max(maxEvents, 0)))
{
    m_events.reserve(m_maxEvents);
}

bool ReservedMidiEvents::assignChannel(const IMidiEvents& source, int channel) noexcept
{
    if (&source == this)
        return true;  // filtering a filtered list again changes nothing for the same channel
    m_events.clear();
    const int count = source.getNumEvents();
    std::size_t used = 0;
    bool complete = true;
    for (int i = 0; i < count; ++i) {
        const MidiEvent event = source.getMidiEvent(i);
        const auto length = static_cast<std::size_t>(std::max(event.length, 0));
        // Filtering never lengthens an event, so its own length is all the room it can need.
        if (m_events.size() == m_maxEvents || length > m_bytes.size() - used) {
            complete = false;
            continue;
        }
        std::uint8_t* out = m_bytes.data() + used;
        const std::size_t copied = length ? filterChannel(event.data, length, channel, out) : 0;
        m_events.push_back({static_cast<std::int32_t>(copied), event.deltaFrames, out});
        used += copied;
    }
    return complete;
}

}  // namespace vardun::dsp
