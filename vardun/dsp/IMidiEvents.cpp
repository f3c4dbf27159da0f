/*
 * Reduces a raw event list to one message per event. trimEvents scans each event for its first
 * status byte, copies channel messages by their fixed length, and hands a system-exclusive start
 * to copySysex, which pulls bytes through a MidiIterator until 0xF7. The scan then resumes after
 * the last event the iterator entered.
 */
#include "vardun/dsp/IMidiEvents.h"

#include <stdexcept>

#include "vardun/dsp/DefaultMidiEvents.h"
#include "vardun/dsp/MidiIterator.h"

namespace vardun::dsp {

std::shared_ptr<IMidiEvents> IMidiEvents::trim()
{
    return shared_from_this();
}

void IMidiEvents::copySysex(MidiIterator& iterator, std::vector<std::uint8_t>& bytes)
{
    std::uint8_t byte = 0;
    while (iterator.next(byte)) {
        bytes.push_back(byte);
        if (byte == 0xF7)
            return;
    }
    VARDUN_THROW(MidiDataError, "IMidiEvents::copySysex incomplete sysex");
}

std::shared_ptr<IMidiEvents> IMidiEvents::trimEvents()
{
    auto result = DefaultMidiEvents::create();
    const int count = getNumEvents();
    // No increment here, because a system-exclusive message may use up several events: one that
    // starts in event 2 and ends in event 4 makes the next index 5.
    for (int i = 0; i < count;) {
        const auto event = getMidiEvent(i);
        int next = i + 1;
        for (int b = 0; b < event.length; ++b) {
            const std::uint8_t status = event.data[b];
            // Stray data bytes ahead of the first status byte are dropped.
            if (status < 0x80)
                continue;
            if (status >= 0xC0 && status <= 0xDF) {
                if (event.length - b < 2)
                    throw std::runtime_error("IMidiEvents::trim incomplete midi data");
                result->add(event.data + b, 2, event.deltaFrames);
            } else if (status <= 0xEF) {
                if (event.length - b < 3)
                    throw std::runtime_error("IMidiEvents::trim incomplete midi data");
                result->add(event.data + b, 3, event.deltaFrames);
            } else if (status == 0xF0) {
                MidiIterator iterator(shared_from_this());
                iterator.setPosition(i, b);
                std::vector<std::uint8_t> sysex;
                copySysex(iterator, sysex);
                // The collected message keeps the offset of the event it started in.
                result->add(sysex.data(), static_cast<std::int32_t>(sysex.size()), event.deltaFrames);
                next = iterator.getNextEventIndex();
            }
            break;  // one message per event; 0xF1..0xFF end the event's scan
        }
        i = next;
    }
    return result;
}

}  // namespace vardun::dsp
