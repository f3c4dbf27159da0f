#pragma once
// The host's MIDI events between processEvents and the next block. The events are copied out of the
// host's block (valid only during the host's call) into storage allocated in advance, and handed to
// the graph at the start of the next block as one shared list; copying allocates nothing. Events
// beyond the capacity, and system-exclusive dumps that no longer fit, are dropped.
//
// Threads: the host calls processEvents and processReplacing on its audio thread, one after the
// other; both ends run there.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/vst2/Vst2.h"

namespace vardun::dsp {
class IMidiEvents;
class VstMidiEventAdapter;
}

namespace kel::processing {

class HostMidiBuffer {
public:
    static constexpr int kDefaultCapacity = 1024;
    static constexpr std::size_t kDefaultSysexBytes = 64 * 1024;

    explicit HostMidiBuffer(int capacity = kDefaultCapacity, std::size_t sysexBytes = kDefaultSysexBytes);
    ~HostMidiBuffer();
    HostMidiBuffer(const HostMidiBuffer&) = delete;
    HostMidiBuffer& operator=(const HostMidiBuffer&) = delete;

    /// Appends copies of the host's MIDI and sysex events; other event types are skipped.
    void append(const platform::vst2::VstEvents& events) noexcept;
    /// The events collected since the last clear, as a list over the buffer's own block.
    const std::shared_ptr<vardun::dsp::IMidiEvents>& events() const noexcept { return m_view; }
    int size() const noexcept { return m_count; }
    bool empty() const noexcept { return m_count == 0; }
    void clear() noexcept;

private:
    union Record {
        platform::vst2::VstEvent event;
        platform::vst2::VstMidiEvent midi;
        platform::vst2::VstMidiSysexEvent sysex;
    };

    platform::vst2::VstEvents& block() const noexcept;
    platform::vst2::VstEvent** slots() const noexcept;

    int m_capacity;
    std::size_t m_sysexBytes;
    std::unique_ptr<std::uint64_t[]> m_blockStorage;
    std::unique_ptr<Record[]> m_records;
    std::unique_ptr<char[]> m_sysex;
    std::size_t m_sysexUsed = 0;
    int m_count = 0;  // the block's event count, kept beside the object so an empty block reads no more
    std::shared_ptr<vardun::dsp::IMidiEvents> m_view;
};

}  // namespace kel::processing
