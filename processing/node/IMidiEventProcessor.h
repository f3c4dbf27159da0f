#pragma once
// What a member of the graph offers to take part in MIDI, which travels beside the audio edges:
// the graph hands every such member the host's events and every list another member sends.
// A sender identifies itself by its IMidiEventProcessor address (passed as the void* sender).

#include <functional>
#include <memory>

#include <boost/signals2/connection.hpp>

namespace vardun::dsp {
class IMidiEvents;
}

namespace processing {

class IMidiEventProcessor {
public:
    using MidiListener = std::function<void(void* sender, const std::shared_ptr<vardun::dsp::IMidiEvents>& events)>;

    /// Takes a list of incoming events (possibly empty). The thread that delivers MIDI.
    virtual void processMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) = 0;
    /// Connects a listener for every list this member sends.
    virtual boost::signals2::connection addMidiListener(MidiListener listener) = 0;
    /// The same; the connection ends when `tracked` is gone.
    virtual boost::signals2::connection addTrackedMidiListener(MidiListener listener,
                                                               const std::weak_ptr<void>& tracked) = 0;

    /// The sender value this member passes to its listeners.
    void* midiSenderId() noexcept { return static_cast<void*>(this); }

protected:
    ~IMidiEventProcessor() = default;
};

}  // namespace processing
