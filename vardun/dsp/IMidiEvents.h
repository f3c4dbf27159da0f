#pragma once
// A shared, read-only list of MIDI events: what travels from the host into the graph, from node to
// node, to hosted plug-ins, to scripts and across the process bridge. Lists are always held by
// shared pointers; a list is built by one thread and then only read (no locks).

#include <cstdint>
#include <memory>
#include <vector>

#include "vardun/dsp/MidiEvent.h"

namespace vardun::dsp {

class MidiIterator;

class IMidiEvents : public std::enable_shared_from_this<IMidiEvents> {
public:
    virtual int getNumEvents() const = 0;
    /// The event at `index`; the caller keeps the index below getNumEvents.
    virtual MidiEvent getMidiEvent(int index) const = 0;
    /// A list of clean messages. This list already is one: it returns itself.
    virtual std::shared_ptr<IMidiEvents> trim();
    virtual ~IMidiEvents() = default;

    /// Appends the bytes from the iterator's position up to and including the first 0xF7, reading
    /// across events. Throws MidiDataError "IMidiEvents::copySysex incomplete sysex" when the list
    /// ends first.
    static void copySysex(MidiIterator& iterator, std::vector<std::uint8_t>& bytes);

protected:
    /// The clean messages of this list: at most one per event, a system-exclusive message collected
    /// across events. Throws std::runtime_error "IMidiEvents::trim incomplete midi data" for a channel
    /// message cut off at the end of its event.
    std::shared_ptr<IMidiEvents> trimEvents();
};

}  // namespace vardun::dsp
