/*
 * Keeps a copy of the current event's view plus the index of the event to load next, so next can
 * cross event borders.
 */
#include "vardun/dsp/MidiIterator.h"

#include "vardun/dsp/IMidiEvents.h"

namespace vardun::dsp {

MidiIterator::MidiIterator(std::shared_ptr<const IMidiEvents> list) : m_list(std::move(list)) {}

void MidiIterator::setPosition(int event, int byte)
{
    if (event < 0 || event >= m_list->getNumEvents())
        throw MidiDataError("midi iterator out of bounds");
    const auto current = m_list->getMidiEvent(event);
    if (byte < 0 || byte >= current.length)
        throw MidiDataError("midi iterator out of bounds");
    // Assigned only after both checks, so a throw leaves the old position intact.
    m_event = current;
    m_length = current.length;
    m_position = byte;
    m_nextEvent = event + 1;
}

bool MidiIterator::next(std::uint8_t& byte)
{
    // A loop, not a single test, so that empty events are passed over.
    while (m_position >= m_length) {
        if (!m_list || m_nextEvent >= m_list->getNumEvents())
            return false;
        m_event = m_list->getMidiEvent(m_nextEvent++);
        m_length = m_event.length;
        m_position = 0;
    }
    byte = m_event.data[m_position++];
    return true;
}

}  // namespace vardun::dsp
