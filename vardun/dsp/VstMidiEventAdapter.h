#pragma once
// A MIDI list on a VST 2 event block: either the host's block, wrapped without copying while the
// host's call lasts, or a block of its own built from another list, which is what a hosted VST 2
// plug-in receives. Own blocks hold standard MIDI event records with the bytes where VST 2 puts
// them (after note length and note offset); a message longer than four bytes goes as a sysex event.
// Reading a host's block takes the bytes from the same places.
//
// Threads: built and read on the audio thread; once the block is large enough, assigning a list of
// no more events (and no longer sysex messages) allocates nothing.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/vst2/Vst2.h"
#include "vardun/dsp/IMidiEvents.h"

namespace vardun::dsp {

class VstMidiEventAdapter : public IMidiEvents {
public:
    /// An adapter over the host's event block, valid during the host's call.
    static std::shared_ptr<VstMidiEventAdapter> wrap(platform::vst2::VstEvents* hostBlock);
    /// An adapter with a block of its own holding `source`'s events.
    static std::shared_ptr<VstMidiEventAdapter> createFrom(const std::shared_ptr<IMidiEvents>& source);

    VstMidiEventAdapter();
    ~VstMidiEventAdapter() override;
    VstMidiEventAdapter(const VstMidiEventAdapter&) = delete;
    VstMidiEventAdapter& operator=(const VstMidiEventAdapter&) = delete;

    /// Another adapter's block is taken over (and that adapter kept alive); any other list is
    /// copied into a block of its own, reusing the block and its events where they are large enough.
    void assign(const std::shared_ptr<IMidiEvents>& source);

    int getNumEvents() const override;
    /// MIDI events give their bytes, sysex events their dump; any other event (0, 0, none).
    MidiEvent getMidiEvent(int index) const override;
    std::shared_ptr<IMidiEvents> trim() override;

    /// Points an adapter made by wrap at another host block, so that a sender that wraps every block
    /// it receives allocates nothing after the first. Does nothing on an adapter with its own block.
    void rewrap(platform::vst2::VstEvents* hostBlock) noexcept
    {
        if (!m_ownsBlock && !m_source)
            m_block = hostBlock;
    }
    /// Gives the own block room for `count` events now, so that assigning a list of no more events
    /// later allocates nothing.
    void reserveEvents(int count) { reserve(count); }

    /// The record to hand to a plug-in's processEvents, or null.
    platform::vst2::VstEvents* getVstEvents() const { return m_block; }
    /// Number of event slots of the own block (0 when it has none).
    int getCapacity() const { return m_capacity; }

private:
    struct Slot;
    void freeStorage();
    void reserve(int count);

    platform::vst2::VstEvents* m_block = nullptr;
    int m_capacity = 0;
    bool m_ownsBlock = false;
    std::unique_ptr<std::uint64_t[]> m_blockStorage;
    std::unique_ptr<Slot[]> m_slots;
    std::shared_ptr<IMidiEvents> m_source;  // the adapter whose block was taken over
};

}  // namespace vardun::dsp
