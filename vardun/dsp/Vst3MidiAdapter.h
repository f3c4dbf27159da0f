#pragma once
// The input events of one block for a VST 3 plug-in, made from the program's MIDI lists: notes,
// polyphonic pressure and system-exclusive data become events. Control changes, channel pressure and
// pitch bend have no VST 3 event: a plug-in's controller maps them onto its parameters (its MIDI
// mapping), and the adapter turns each one the mapping names into a change of that parameter at the
// message's sample offset, for the host to queue. Room for events, for the mapped changes and for the
// lists whose bytes the data events point into is reserved when the adapter is made; what does not
// fit is dropped, so the audio thread never allocates here.
//
// Threads: filled, read by the plug-in and emptied on the audio thread. The mapping is written off
// the audio thread (entry by entry, each atomic) while blocks may run.

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IEditController.h"
#include "vardun/dsp/IMidiEvents.h"

namespace vardun::dsp {

class Vst3MidiAdapter : public platform::vst3::IEventList {
public:
    static constexpr int kDefaultMaxEvents = 1024;
    static constexpr int kDefaultMaxLists = 64;
    static constexpr int kChannels = 16;

    /// A mapped controller's move: the parameter, where in the block, the normalised value.
    struct ParameterChange {
        platform::vst3::ParamID id = 0;
        platform::vst3::int32 sampleOffset = 0;
        platform::vst3::ParamValue value = 0.0;
    };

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
    /// For a control change, channel pressure or pitch bend: its channel, its controller number
    /// (0-127, kAfterTouch, kPitchBend) and its normalised value (a pitch bend's 14 bits over 16383,
    /// the others' 7 bits over 127). False for any other message.
    static bool toController(const MidiEvent& message, std::int16_t& channel, platform::vst3::CtrlNumber& controller,
                             platform::vst3::ParamValue& value) noexcept;

    /// Appends the events of `events` and the mapped changes of its controller messages; with none,
    /// empties the adapter. Data events keep their list alive until the adapter is emptied.
    /// Allocates nothing.
    void addEvents(const std::shared_ptr<IMidiEvents>& events) noexcept;
    void clear() noexcept;
    /// This block's mapped changes in the order of their messages.
    const std::vector<ParameterChange>& getParameterChanges() const noexcept { return m_changes; }

    // --- The controller's MIDI mapping (any thread but the audio thread) --------------------------
    /// `controller` of `channel` moves parameter `id` from now on; none: it moves nothing.
    void setAssignment(int channel, platform::vst3::CtrlNumber controller, std::optional<platform::vst3::ParamID> id) noexcept;
    std::optional<platform::vst3::ParamID> getAssignment(int channel, platform::vst3::CtrlNumber controller) const noexcept;
    void clearAssignments() noexcept;

private:
    static constexpr std::int64_t kUnassigned = -1;

    std::vector<platform::vst3::Event> m_events;
    std::vector<ParameterChange> m_changes;
    std::vector<std::shared_ptr<IMidiEvents>> m_heldLists;
    std::size_t m_maxEvents;
    std::size_t m_maxLists;
    std::array<std::atomic<std::int64_t>, kChannels * platform::vst3::kMappedControllers> m_assignments;
};

}  // namespace vardun::dsp
