#pragma once
// Walks the MIDI bytes of a list event after event (a system-exclusive message may span events).

#include <cstdint>
#include <memory>

#include "vardun/dsp/MidiEvent.h"

namespace vardun::dsp {

class IMidiEvents;

class MidiIterator {
public:
    explicit MidiIterator(std::shared_ptr<const IMidiEvents> list);

    /// Moves to byte `byte` of event `event`. Throws MidiDataError "midi iterator out of bounds" when
    /// the event or the byte does not exist.
    void setPosition(int event, int byte);
    /// The byte at the position, then advances (into the next event at the end of this one).
    /// False when the list has no more bytes.
    bool next(std::uint8_t& byte);
    /// The index of the event after the one the iterator is in.
    int getNextEventIndex() const { return m_nextEvent; }

private:
    MidiEvent m_event;
    int m_length = 0;
    int m_position = 0;
    int m_nextEvent = 0;
    std::shared_ptr<const IMidiEvents> m_list;
};

}  // namespace vardun::dsp
