#pragma once
// The input events of one block for a VST 3 plug-in, made from the program's MIDI lists: notes,
// polyphonic pressure and system-exclusive data (control changes, program changes, channel pressure
// and pitch bend have no VST 3 event and are left out). Room for events and for the lists whose bytes
// the data events point into is reserved when the adapter is made; what does not fit is dropped, so
// the audio thread never allocates here.
//
// Threads: filled, read by the plug-in and emptied on the audio thread.

#include <memory>
#include <vector>

#include "platform/vst3/IAudioProcessor.h"
#include "vardun/dsp/IMidiEvents.h"

namespace vardun::dsp {

class Vst3MidiAdapter : public platform::vst3::IEventList {
public:
    static constexpr int kDefaultMaxEvents = 1024;
    static constexpr int kDefaultMaxLists = 64;

    explicit Vst3MidiAdapter(int maxEvents = kDefaultMaxEvents, int maxLists = kDefaultMaxLists);
    virtual ~Vst3MidiAdapter() = default;

    /// The own interface ids answer with the list (no reference is counted); others with none.
    platform::vst3::tresult queryInterface(const platform::vst3::TUID iid, void** object) override;
    /// The owner's shared pointer decides the lifetime: both answer 1.
    platform::vst3::uint32 addRef() override { return 1; }
    platform::vst3::uint32 release() override { return 1; }
    platform::vst3::int32 getEventCount() override { return static_cast<platform::vst3::int32>(m_events.size()); }
    platform::vst3::tresult getEvent(platform::vst3::int32 index, platform::vst3::Event& event) override;
    /// kResultFalse: the list takes no events from the plug-in.
    platform::vst3::tresult addEvent(platform::vst3::Event& event) override;

    /// The event of the list's message at `index`; false for a message without a VST 3 event.
    virtual bool toVst3Event(const IMidiEvents& events, int index, platform::vst3::Event& event);

    /// Appends the events of `events`; with none, empties the adapter. Data events keep their list
    /// alive until the adapter is emptied. Allocates nothing.
    void addEvents(const std::shared_ptr<IMidiEvents>& events) noexcept;
    void clear() noexcept;

private:
    std::vector<platform::vst3::Event> m_events;
    std::vector<std::shared_ptr<IMidiEvents>> m_heldLists;
    std::size_t m_maxEvents;
    std::size_t m_maxLists;
};

}  // namespace vardun::dsp
