#pragma once
// The MIDI side of a graph member (the MIDI receiver, hosted plug-ins): a channel filter on what it
// receives ("midi channel": one of the 16 channels or all) and a switch on what it sends ("send
// midi"). The node's own treatment of the events that pass is handleMidiEvents.
//
// Threads: processMidiEvents and sendMidiEvents run on the thread that delivers MIDI (the audio
// thread for host events) and allocate nothing: the filtered copy lives in a list reserved when the
// node is made, so one node must not be handed two lists at the same time. Listeners run
// synchronously on the sending thread. The two parameters may be set from any thread.

#include <memory>

#include <boost/serialization/access.hpp>
#include <boost/serialization/version.hpp>
#include <boost/signals2/connection.hpp>

#include "processing/node/IMidiEventProcessor.h"
#include "vardun/com/events/EventSender.h"

namespace vardun::dsp {
class IMidiEvents;
class ReservedMidiEvents;
}  // namespace vardun::dsp

namespace processing::parameter {
class Parameter;
}

namespace processing {

class MidiEventProcessor : public IMidiEventProcessor,
                           public vardun::com::events::EventSender<std::shared_ptr<vardun::dsp::IMidiEvents>> {
public:
    /// The channel choice that lets every channel through.
    static constexpr int kAllChannels = 16;

    /// "midi channel" and "send midi" at 1.0 (all channels, sending).
    MidiEventProcessor();
    ~MidiEventProcessor() override;

    // --- IMidiEventProcessor ---------------------------------------------------------------------
    /// With all channels the list itself, else its messages of the chosen channel, to handleMidiEvents.
    void processMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) override;
    boost::signals2::connection addMidiListener(MidiListener listener) override;
    boost::signals2::connection addTrackedMidiListener(MidiListener listener, const std::weak_ptr<void>& tracked) override;

    // --- Own MIDI --------------------------------------------------------------------------------
    /// Passes the list to every listener (sender: midiSenderId()) when "send midi" is on.
    virtual void sendMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events);
    /// The node's treatment of the events that passed the filter.
    virtual void handleMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) = 0;

    /// valueToIndex ("midi channel", 17): 0..15 one channel, 16 all.
    int getChannelChoice() const noexcept;
    bool isSending() const noexcept;
    const std::shared_ptr<parameter::Parameter>& getMidiChannelParameter() const noexcept { return m_channel; }
    const std::shared_ptr<parameter::Parameter>& getSendMidiParameter() const noexcept { return m_send; }

    /// Class version 1: "midi channel", then (from version 1) "send midi"; the handlers are
    /// connected again after reading.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

protected:
    /// Display text of "midi channel": "all" or the channel number from 1.
    virtual void onMidiChannelChanged(void* sender, float value);
    /// Display text of "send midi": "yes" or "no".
    virtual void onSendMidiChanged(void* sender, float value);

private:
    void connectChannel();
    void connectSend();

    std::shared_ptr<parameter::Parameter> m_channel;
    std::shared_ptr<parameter::Parameter> m_send;
    std::shared_ptr<vardun::dsp::ReservedMidiEvents> m_filtered;
    boost::signals2::scoped_connection m_channelConnection;
    boost::signals2::scoped_connection m_sendConnection;
};

}  // namespace processing

BOOST_CLASS_VERSION(processing::MidiEventProcessor, 1)
