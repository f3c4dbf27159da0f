/*
 * Presents a VST 2 event block as a list of MIDI events and builds such a block from another list.
 * Three states decide how a read is answered: a borrowed host block, an own block backed by slots,
 * or another adapter kept in m_source. Assigning moves between them, and freeStorage clears the
 * old state before a new one is set up. Reads return pointers into the records or dumps, not
 * copies, so an event's data is usable only while its block is alive and unchanged.
 */
#include "vardun/dsp/VstMidiEventAdapter.h"

#include <algorithm>
#include <cstring>

namespace vardun::dsp {

using platform::vst2::kVstMidiType;
using platform::vst2::kVstSysExType;
using platform::vst2::VstEvent;
using platform::vst2::VstEvents;
using platform::vst2::VstMidiEvent;
using platform::vst2::VstMidiSysexEvent;

namespace {

// The number of bytes a message with this first byte has in a standard MIDI event record.
std::int32_t standardMessageLength(std::uint8_t status)
{
    // 0x90 gives 3 and 0xC5 gives 2; the later tests sort out the system messages from 0xF0 up.
    if (status >= 0x80 && status <= 0xBF)
        return 3;
    if (status >= 0xC0 && status <= 0xDF)
        return 2;
    if (status >= 0xE0 && status <= 0xEF)
        return 3;
    if (status == 0xF1 || status == 0xF3)
        return 2;
    if (status == 0xF2)
        return 3;
    // 0xF1 to 0xF3 have returned by now, so this catches 0xF4 to 0xFF; 0xF0 falls through to the
    // last return.
    if (status >= 0xF4)
        return 1;
    return 4;  // 0xF0 or data bytes: everything the record holds
}

// The pointer array runs past the two entries the declaration shows.
VstEvent** eventsOf(VstEvents* block)
{
    return reinterpret_cast<VstEvent**>(reinterpret_cast<std::uint8_t*>(block) + offsetof(VstEvents, events));
}

const std::uint8_t* bytesOf(const char* data)
{
    return reinterpret_cast<const std::uint8_t*>(data);
}

MidiEvent readRecord(const VstEvent* record)
{
    // A null entry in the pointer array reads as an empty event.
    if (record == nullptr)
        return {};
    if (record->type == kVstMidiType) {
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(record);
        return {standardMessageLength(bytesOf(midi->midiData)[0]), midi->deltaFrames, bytesOf(midi->midiData)};
    }
    if (record->type == kVstSysExType) {
        const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(record);
        // A sysex record without a usable dump keeps its time position but reports no bytes, so no
        // caller follows a null pointer with a positive length.
        if (sysex->dumpBytes <= 0 || sysex->sysexDump == nullptr)
            return {0, sysex->deltaFrames, nullptr};
        return {sysex->dumpBytes, sysex->deltaFrames, bytesOf(sysex->sysexDump)};
    }
    return {};
}

}  // namespace

// One event of an own block: the record handed out, its exact length (a record of four MIDI bytes
// does not say how many of them count) and the buffer of a sysex dump, kept for reuse.
struct VstMidiEventAdapter::Slot {
    union {
        VstEvent event;
        VstMidiEvent midi;
        VstMidiSysexEvent sysex;
    } record{};
    std::int32_t length = 0;
    std::unique_ptr<char[]> dump;
    std::size_t dumpCapacity = 0;
};

std::shared_ptr<VstMidiEventAdapter> VstMidiEventAdapter::wrap(VstEvents* hostBlock)
{
    auto adapter = std::make_shared<VstMidiEventAdapter>();
    adapter->m_block = hostBlock;
    return adapter;
}

std::shared_ptr<VstMidiEventAdapter> VstMidiEventAdapter::createFrom(const std::shared_ptr<IMidiEvents>& source)
{
    auto adapter = std::make_shared<VstMidiEventAdapter>();
    adapter->assign(source);
    return adapter;
}

VstMidiEventAdapter::VstMidiEventAdapter() = default;

VstMidiEventAdapter::~VstMidiEventAdapter()
{
    freeStorage();
}

// Returns the adapter to its empty state. Only the own arrays are freed: a host's block is merely
// forgotten, and a taken-over one loses this adapter's share in its owner.
void VstMidiEventAdapter::freeStorage()
{
    m_slots.reset();
    m_blockStorage.reset();
    m_block = nullptr;
    m_capacity = 0;
    m_ownsBlock = false;
    m_source.reset();
}

void VstMidiEventAdapter::reserve(int count)
{
    // A borrowed block never counts as room, whatever its size: it is dropped and replaced by an
    // own one.
    if (m_ownsBlock && m_capacity >= count)
        return;
    freeStorage();
    // At least one slot, so that an empty list still yields a block to hand out.
    const int capacity = std::max(count, 1);
    const std::size_t bytes = offsetof(VstEvents, events) + sizeof(VstEvent*) * static_cast<std::size_t>(capacity);
    // Whole 64-bit words keep the pointer array aligned, and rounding up covers a partial word: 40
    // bytes take (40 + 7) / 8 = 5 words, 41 take 6. The trailing parentheses zero them.
    m_blockStorage.reset(new std::uint64_t[(bytes + 7) / 8]());
    m_slots.reset(new Slot[static_cast<std::size_t>(capacity)]);
    m_block = reinterpret_cast<VstEvents*>(m_blockStorage.get());
    m_capacity = capacity;
    m_ownsBlock = true;
}

void VstMidiEventAdapter::assign(const std::shared_ptr<IMidiEvents>& source)
{
    // A null source leaves the present events as they are; assigning the adapter to itself must
    // stop here, before freeStorage drops the events to be read.
    if (!source || source.get() == this)
        return;
    if (auto adapter = std::dynamic_pointer_cast<VstMidiEventAdapter>(source)) {
        freeStorage();
        m_block = adapter->m_block;
        m_source = adapter;  // its block stays valid while we use it
        return;
    }
    const int count = source->getNumEvents();
    reserve(count);
    m_block->numEvents = count;
    for (int i = 0; i < count; ++i) {
        const auto event = source->getMidiEvent(i);
        auto& slot = m_slots[static_cast<std::size_t>(i)];
        const std::int32_t length = std::max(event.length, 0);
        slot.length = length;
        slot.record = {};
        // Size decides the record type, not the status byte: four bytes still fit in the MIDI
        // record, five need a dump.
        if (length <= 4) {
            auto& midi = slot.record.midi;
            midi.type = kVstMidiType;
            midi.byteSize = sizeof(VstMidiEvent);
            midi.deltaFrames = event.deltaFrames;
            if (length > 0)
                std::memcpy(midi.midiData, event.data, static_cast<std::size_t>(length));
        } else {
            // The buffer only grows: after a 100-byte dump a 10-byte one reuses it, and dumpBytes
            // tells how much counts.
            if (slot.dumpCapacity < static_cast<std::size_t>(length)) {
                slot.dump.reset(new char[static_cast<std::size_t>(length)]);
                slot.dumpCapacity = static_cast<std::size_t>(length);
            }
            std::memcpy(slot.dump.get(), event.data, static_cast<std::size_t>(length));
            auto& sysex = slot.record.sysex;
            sysex.type = kVstSysExType;
            sysex.byteSize = sizeof(VstMidiSysexEvent);
            sysex.deltaFrames = event.deltaFrames;
            sysex.dumpBytes = length;
            sysex.sysexDump = slot.dump.get();
        }
        eventsOf(m_block)[i] = &slot.record.event;
    }
}

int VstMidiEventAdapter::getNumEvents() const
{
    // The other adapter must answer, since the exact lengths are in its slots and this one has
    // none.
    if (m_source)
        return m_source->getNumEvents();
    return m_block ? m_block->numEvents : 0;
}

MidiEvent VstMidiEventAdapter::getMidiEvent(int index) const
{
    if (m_source)
        return m_source->getMidiEvent(index);
    if (!m_block)
        return {};
    auto event = readRecord(eventsOf(m_block)[index]);
    // The status byte alone would mislead here: a message stored as the two bytes 0x90 0x40 would
    // read back as three, so the length noted by assign wins.
    if (m_ownsBlock && event.data != nullptr)
        event.length = m_slots[static_cast<std::size_t>(index)].length;
    return event;
}

std::shared_ptr<IMidiEvents> VstMidiEventAdapter::trim()
{
    return trimEvents();
}

}  // namespace vardun::dsp
