/*
 * Builds a fixed list of parameters and drives it from incoming MIDI. The constructor fills the
 * list, handleMidiEvents scans each event's bytes and sets entries in place, and getParameter
 * hands the same shared objects out, so whoever holds one sees the new values. The scan indexes
 * the list without checking it, which is why loading refuses a list of another size or with an
 * empty entry.
 */
#include "processing/concreteAdapter/MidiProcessor.h"

#include <algorithm>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/dspTools/MidiControllerNames.h"
#include "processing/parameter/Parameter.h"
#include "vardun/dsp/IMidiEvents.h"

namespace processing {

using parameter::Parameter;

// Leaves the list empty; serialize has to fill it before any MIDI is handled.
MidiProcessor::MidiProcessor() = default;

MidiProcessor::MidiProcessor(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo)
    : ProcessAdapter(hostInfo, 0, 0), m_parameters(kNumParameters)
{
    setName("midi_receiver");
    m_parameters[0] = Parameter::create(0);
    m_parameters[0]->setName("pitchbend");
    m_parameters[0]->setValue(0.5f);
    for (int i = 1; i < kNumParameters; ++i) {
        // Entry 0 is taken by pitch bend, so controllers sit one place higher: controller 7 is
        // entry 8, its name starting with "cc(7)".
        const int controller = i - 1;
        auto p = Parameter::create(i);
        p->setName("cc(" + std::to_string(controller) + ")" + std::string(midiControllerName(controller)));
        m_parameters[static_cast<std::size_t>(i)] = p;
    }
}

MidiProcessor::~MidiProcessor() = default;

std::shared_ptr<Parameter> MidiProcessor::getParameter(int index) const
{
    // The bound is the list's real size, so an object still waiting for its archive returns null
    // for every index.
    if (index < 0 || index >= getNumParameters())
        return nullptr;
    return m_parameters[static_cast<std::size_t>(index)];
}

void MidiProcessor::handleMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events)
{
    if (!events)
        return;
    const int count = events->getNumEvents();
    for (int e = 0; e < count; ++e) {
        const vardun::dsp::MidiEvent event = events->getMidiEvent(e);
        // A control change or bend needs a status and two data bytes, so shorter events cannot
        // hold one.
        if (event.length < 3 || !event.data)
            continue;
        const std::uint8_t* bytes = event.data;
        // Stopping two bytes early keeps j + 1 and j + 2 inside the event; with length 3 only j =
        // 0 is examined.
        for (int j = 0; j < event.length - 2;) {
            // The shift drops the low four bits, the MIDI channel, so the scan treats all channels
            // alike.
            const int kind = bytes[j] >> 4;
            if (kind == 0xB) {
                const int controller = bytes[j + 1];
                // From 128 up the index would run past the 129 entries; such a message changes
                // nothing.
                if (controller < 128)
                    m_parameters[static_cast<std::size_t>(controller) + 1]->setValue(
                        static_cast<float>(static_cast<long double>(bytes[j + 2]) / 127.0L));
                // This lands on the value byte. Below 128 its upper half is under 8, so the last
                // branch steps over it.
                j += 2;
            } else if (kind == 0xE) {
                // The low seven bits come first: E0 00 40 gives 128 * 64 = 8192, or about 0.50003,
                // and E0 7F 7F gives exactly 1.
                const long double bend = bytes[j + 1] + 128.0L * bytes[j + 2];
                m_parameters[0]->setValue(static_cast<float>(bend / 16383.0L));
                j += 2;
            } else {
                ++j;
            }
        }
    }
}

template <class Archive>
void MidiProcessor::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    ar & boost::serialization::base_object<MidiEventProcessor>(*this);
    ar & m_parameters;
    ar & m_extra;
    if constexpr (Archive::is_loading::value) {
        // The event handling indexes the list by controller number.
        if (m_parameters.size() != static_cast<std::size_t>(kNumParameters) ||
            std::any_of(m_parameters.begin(), m_parameters.end(), [](const auto& p) { return !p; }))
            QEB_THROW(com::qebError::SerializationError, "MIDI receiver without its 129 parameters");
    }
}

template void MidiProcessor::serialize(boost::archive::text_oarchive&, const unsigned int);
template void MidiProcessor::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
