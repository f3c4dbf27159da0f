/*
 * Filters incoming MIDI by channel and gates outgoing MIDI, with both choices held in parameters
 * that are read afresh for each list. Incoming lists reach handleMidiEvents either untouched or as
 * a filtered copy, while outgoing ones go through sendMidiEvents to the connected listeners. The
 * parameter listeners only keep the display texts in step, so the filter and the switch work
 * without them.
 */
#include "processing/node/MidiEventProcessor.h"

#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/parameter/Parameter.h"
#include "vardun/dsp/ReservedMidiEvents.h"

namespace processing {

using parameter::Parameter;

MidiEventProcessor::MidiEventProcessor()
    : m_channel(Parameter::create(0)), m_send(Parameter::create(0)),
      m_filtered(std::make_shared<vardun::dsp::ReservedMidiEvents>())
{
    // Connected before setValue so that the change to 1.0 reaches the handler and fills in the
    // display text.
    connectChannel();
    m_channel->setValue(1.f);
    m_channel->setName("midi channel");
    connectSend();
    m_send->setValue(1.f);
    m_send->setName("send midi");
}

MidiEventProcessor::~MidiEventProcessor() = default;

void MidiEventProcessor::connectChannel()
{
    // Scoped: the parameter may outlive this node (model adapters share it).
    m_channelConnection = m_channel->addValueChangedListener(
        [this](void* sender, float value) { onMidiChannelChanged(sender, value); });
}

void MidiEventProcessor::connectSend()
{
    m_sendConnection =
        m_send->addValueChangedListener([this](void* sender, float value) { onSendMidiChanged(sender, value); });
}

int MidiEventProcessor::getChannelChoice() const noexcept
{
    // kAllChannels + 1 gives 17 choices, indices 0 to 16, so the top index means all channels.
    return parameter::valueToIndex(m_channel->getValue(), kAllChannels + 1);
}

bool MidiEventProcessor::isSending() const noexcept
{
    return parameter::valueToIndex(m_send->getValue(), 2) == 1;
}

void MidiEventProcessor::processMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events)
{
    if (!events)
        return;
    const int choice = getChannelChoice();
    if (choice == kAllChannels) {
        handleMidiEvents(events);
        return;
    }
    // Every call refills the same m_filtered object, so a handler that keeps the pointer finds the
    // next list's messages in it.
    m_filtered->assignChannel(*events, choice);
    handleMidiEvents(m_filtered);
}

boost::signals2::connection MidiEventProcessor::addMidiListener(MidiListener listener)
{
    return addEventListener(std::move(listener));
}

boost::signals2::connection MidiEventProcessor::addTrackedMidiListener(MidiListener listener,
                                                                       const std::weak_ptr<void>& tracked)
{
    return addTrackedEventListener(std::move(listener), tracked);
}

void MidiEventProcessor::sendMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events)
{
    // With the switch off the list is dropped, not held back for later.
    if (isSending())
        fireEvent(midiSenderId(), events);
}

void MidiEventProcessor::onMidiChannelChanged(void*, float)
{
    const int choice = getChannelChoice();
    // Choices count from 0 but the text counts from 1: choice 0 shows "1", choice 15 shows "16"
    // and choice 16 shows "all".
    m_channel->setDisplayText(choice == kAllChannels ? std::string("all") : std::to_string(choice + 1));
}

void MidiEventProcessor::onSendMidiChanged(void*, float)
{
    m_send->setDisplayText(isSending() ? "yes" : "no");
}

template <class Archive>
void MidiEventProcessor::serialize(Archive& ar, const unsigned int version)
{
    ar & m_channel;
    if (version >= 1)
        ar & m_send;
    if constexpr (Archive::is_loading::value) {
        if (!m_channel || !m_send)
            QEB_THROW(com::qebError::SerializationError, "MIDI part without its parameters");
        // Reading puts other parameter objects in place of the constructor's, and assigning the
        // scoped connection drops the old listener. A version 0 record holds no m_send, so that
        // parameter and its connection stay as the constructor made them.
        connectChannel();
        if (version >= 1)
            connectSend();
    }
}

template void MidiEventProcessor::serialize(boost::archive::text_oarchive&, const unsigned int);
template void MidiEventProcessor::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
