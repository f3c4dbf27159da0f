/*
 * Copies host events into storage sized once in the constructor, so append and clear never
 * allocate. Each accepted event fills a Record, and the block's pointer array refers to those
 * records. The block's own numEvents is both the list length and the next write index. Every
 * reader shares the one view, so clear empties the list for all of its holders.
 */
#include "processing/graph/HostMidiBuffer.h"

#include <cstddef>
#include <cstring>

#include "vardun/dsp/VstMidiEventAdapter.h"

namespace kel::processing {

namespace vst2 = platform::vst2;

HostMidiBuffer::HostMidiBuffer(int capacity, std::size_t sysexBytes)
    : m_capacity(capacity < 1 ? 1 : capacity), m_sysexBytes(sysexBytes)
{
    const std::size_t bytes = offsetof(vst2::VstEvents, events) + sizeof(vst2::VstEvent*) * static_cast<std::size_t>(m_capacity);
    // Whole 64-bit words keep the block aligned for its pointers; the size rounds up, so 20 bytes
    // take (20 + 7) / 8 = 3 words.
    m_blockStorage.reset(new std::uint64_t[(bytes + 7) / 8]());
    m_records.reset(new Record[static_cast<std::size_t>(m_capacity)]());
    m_sysex.reset(new char[m_sysexBytes > 0 ? m_sysexBytes : 1]);
    // The adapter reads the block where it stands, so the one list stays valid while it is refilled.
    m_view = vardun::dsp::VstMidiEventAdapter::wrap(&block());
}

HostMidiBuffer::~HostMidiBuffer() = default;

vst2::VstEvents& HostMidiBuffer::block() const noexcept
{
    return *reinterpret_cast<vst2::VstEvents*>(m_blockStorage.get());
}

vst2::VstEvent** HostMidiBuffer::slots() const noexcept
{
    return reinterpret_cast<vst2::VstEvent**>(reinterpret_cast<char*>(m_blockStorage.get()) +
                                              offsetof(vst2::VstEvents, events));
}

void HostMidiBuffer::clear() noexcept
{
    block().numEvents = 0;
    m_count = 0;
    m_sysexUsed = 0;
}

void HostMidiBuffer::append(const vst2::VstEvents& events) noexcept
{
    // The host's pointer array runs past the two entries the declaration shows.
    const auto* hostSlots = reinterpret_cast<vst2::VstEvent* const*>(reinterpret_cast<const char*>(&events) +
                                                                    offsetof(vst2::VstEvents, events));
    auto& own = block();
    // Writing continues after events from earlier calls, so several appends between clears add up.
    for (int i = 0; i < events.numEvents && own.numEvents < m_capacity; ++i) {
        const vst2::VstEvent* event = hostSlots[i];
        if (event == nullptr)
            continue;
        Record& record = m_records[static_cast<std::size_t>(own.numEvents)];
        if (event->type == vst2::kVstMidiType) {
            std::memcpy(&record.midi, event, sizeof(vst2::VstMidiEvent));
        } else if (event->type == vst2::kVstSysExType) {
            const auto* sysex = reinterpret_cast<const vst2::VstMidiSysexEvent*>(event);
            const auto length = sysex->dumpBytes > 0 ? static_cast<std::size_t>(sysex->dumpBytes) : 0;
            // m_sysexUsed never exceeds m_sysexBytes, so the unsigned subtraction cannot wrap.
            // With 65536 bytes and 65000 used, a 600-byte dump is skipped but a later 500-byte one
            // still fits.
            if (length == 0 || sysex->sysexDump == nullptr || length > m_sysexBytes - m_sysexUsed)
                continue;
            std::memcpy(&record.sysex, sysex, sizeof(vst2::VstMidiSysexEvent));
            char* dump = m_sysex.get() + m_sysexUsed;
            std::memcpy(dump, sysex->sysexDump, length);
            m_sysexUsed += length;
            // The copied record still points at the host's dump, which may be gone by the next
            // block.
            record.sysex.sysexDump = dump;
        } else {
            continue;
        }
        // Skipped events never get here, so the list has no gaps and their record is reused.
        slots()[own.numEvents] = &record.event;
        ++own.numEvents;
    }
    m_count = own.numEvents;
}

}  // namespace kel::processing
