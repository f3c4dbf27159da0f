#pragma once
// A plain list of MIDI events. It owns the bytes it copied (add, assignCopy, assignChannel) and
// refers to the source's bytes after assign, in which case the source must outlive its use.

#include <cstdint>
#include <memory>
#include <vector>

#include "vardun/dsp/IMidiEvents.h"

namespace vardun::dsp {

class DefaultMidiEvents : public IMidiEvents {
public:
    /// An empty list, or one referring to `source`'s events without copying them.
    static std::shared_ptr<DefaultMidiEvents> create(const std::shared_ptr<IMidiEvents>& source = nullptr);

    int getNumEvents() const override { return static_cast<int>(m_events.size()); }
    MidiEvent getMidiEvent(int index) const override { return m_events[static_cast<std::size_t>(index)]; }

    /// Replaces the events by `source`'s records; the bytes stay the source's.
    void assign(const IMidiEvents& source);
    /// Replaces the events by copies of `source`'s events.
    void assignCopy(const IMidiEvents& source);
    /// Appends a copy of `event`.
    void add(const MidiEvent& event);
    void add(const std::uint8_t* bytes, std::int32_t length, std::int32_t deltaFrames);
    /// Replaces the events by `source`'s events with the channel messages of other channels left
    /// out: one record per source event (possibly empty). `channel` is 0..15.
    void assignChannel(const IMidiEvents& source, int channel);

private:
    std::vector<MidiEvent> m_events;
    std::vector<std::shared_ptr<std::uint8_t[]>> m_buffers;
};

}  // namespace vardun::dsp
