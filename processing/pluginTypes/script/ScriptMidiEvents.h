#pragma once
// The MIDI list a script plug-in sends with sendMidi: room for kMaxEvents events and kMaxBytes bytes
// reserved when it is made, refilled for each send, so that a script on the audio thread sends MIDI
// without allocating. Receivers use the list during the send only (APluginImpl's MIDI rule).
//
// Threads: filled and sent by the thread that holds the plug-in's script lock.

#include <array>
#include <cstdint>

#include "vardun/dsp/IMidiEvents.h"

namespace kel::processing {

class ScriptMidiEvents : public vardun::dsp::IMidiEvents {
public:
    static constexpr int kMaxEvents = 512;
    static constexpr int kMaxBytes = 16 * 1024;

    int getNumEvents() const override { return m_count; }
    vardun::dsp::MidiEvent getMidiEvent(int index) const override { return m_events[static_cast<std::size_t>(index)]; }

    void clear() noexcept
    {
        m_count = 0;
        m_used = 0;
    }
    /// Room for `length` more bytes in one event; null when the event or its bytes do not fit.
    std::uint8_t* add(std::int32_t length, std::int32_t deltaFrames) noexcept
    {
        if (m_count >= kMaxEvents || length < 0 || length > kMaxBytes - m_used)
            return nullptr;
        std::uint8_t* bytes = m_bytes.data() + m_used;
        m_events[static_cast<std::size_t>(m_count++)] = {length, deltaFrames, bytes};
        m_used += length;
        return bytes;
    }

private:
    std::array<vardun::dsp::MidiEvent, kMaxEvents> m_events{};
    std::array<std::uint8_t, kMaxBytes> m_bytes{};
    int m_count = 0;
    int m_used = 0;
};

}  // namespace kel::processing
