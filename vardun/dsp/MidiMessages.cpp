/*
 * Reads fields out of single messages and compares, serialises and prints whole lists. The field
 * getters go through require, which checks length and pointer before a byte is touched. toBytes
 * and fromBytes are a pair and must change together: each record is an eight-byte header followed
 * by the MIDI bytes, so a three-byte note takes 11 bytes. The describe functions only build text.
 */
#include "vardun/dsp/MidiMessages.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "vardun/dsp/DefaultMidiEvents.h"
#include "vardun/dsp/IMidiEvents.h"
#include "vardun/dsp/VstMidiEventAdapter.h"

namespace vardun::dsp {

namespace {

const MidiEvent& require(const MidiEvent& event, int length)
{
    if (event.length < length || event.data == nullptr)
        throw MidiDataError("invalid midi data");
    return event;
}

void putInt32(std::vector<std::uint8_t>& bytes, std::int32_t value)
{
    // Shifting the unsigned form gives the same bytes for negative values: -2 is written as FE FF
    // FF FF, and getInt32 restores it.
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(u >> shift));
}

std::int32_t getInt32(const std::uint8_t* p)
{
    const std::uint32_t u = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(u);
}

}  // namespace

int getMidiChannel(const MidiEvent& event)
{
    return require(event, 1).data[0] & 0x0F;
}

int getMidiData1(const MidiEvent& event)
{
    return require(event, 2).data[1];
}

int getMidiNote(const MidiEvent& event)
{
    return require(event, 3).data[1];
}

int getMidiData2(const MidiEvent& event)
{
    return require(event, 3).data[2];
}

int getPitchBendValue(const MidiEvent& event)
{
    const auto& e = require(event, 3);
    // The low seven bits come first: data bytes 0x00 and 0x40 give 0 + 128 * 64 = 8192, the centre
    // of the range.
    return e.data[1] + 128 * e.data[2];
}

int getMidiMessageKind(const MidiEvent& event)
{
    if (event.length < 3 || event.data == nullptr || event.data[0] < 0x80)
        return 0;
    // The channel bits are shifted out, so 0x93 and 0x90 both give 1. The velocity is not looked
    // at: a note on with velocity 0 is still reported as 1.
    switch (event.data[0] >> 4) {
    case 0x8: return 2;
    case 0x9: return 1;
    case 0xA: return 4;
    case 0xB: return 5;
    case 0xC: return 6;
    case 0xD: return 4;
    case 0xE: return 7;
    default: return 3;
    }
}

bool eventsEqual(const IMidiEvents& a, const IMidiEvents& b)
{
    if (a.getNumEvents() != b.getNumEvents())
        return false;
    for (int i = 0; i < a.getNumEvents(); ++i) {
        const auto x = a.getMidiEvent(i);
        const auto y = b.getMidiEvent(i);
        if (x.length != y.length || x.deltaFrames != y.deltaFrames)
            return false;
        // Empty events skip memcmp, since their data pointers may be null.
        if (x.length > 0 && std::memcmp(x.data, y.data, static_cast<std::size_t>(x.length)) != 0)
            return false;
    }
    return true;
}

int copySysexBytes(const std::uint8_t* source, std::uint8_t* target, int maxCount)
{
    // The count is tested first, so with no room the source is not read at all.
    if (maxCount <= 0 || source[0] != 0xF0)
        return 0;
    int count = 0;
    while (count < maxCount) {
        target[count] = source[count];
        // The end byte is copied before the loop stops. A result whose last byte is not 0xF7
        // therefore means that maxCount cut the message off.
        if (source[count++] == 0xF7)
            break;
    }
    return count;
}

void toBytes(const IMidiEvents& events, std::vector<std::uint8_t>& bytes)
{
    for (int i = 0; i < events.getNumEvents(); ++i) {
        const auto event = events.getMidiEvent(i);
        // A negative length is written as 0, which keeps the record readable: fromBytes rejects
        // negative lengths.
        const auto length = std::max(event.length, 0);
        putInt32(bytes, length);
        putInt32(bytes, event.deltaFrames);
        bytes.insert(bytes.end(), event.data, event.data + length);
    }
}

std::shared_ptr<DefaultMidiEvents> fromBytes(const std::uint8_t* bytes, std::size_t size)
{
    auto events = DefaultMidiEvents::create();
    std::size_t position = 0;
    while (position < size) {
        // Position never passes size, so this subtraction cannot wrap around.
        if (size - position < 8)
            throw MidiDataError("midi byte form: record header cut off");
        const auto length = getInt32(bytes + position);
        const auto deltaFrames = getInt32(bytes + position + 4);
        position += 8;
        // Must come before the cast below, which would turn a negative length into a huge unsigned
        // one.
        if (length < 0)
            throw MidiDataError("midi byte form: negative length");
        // Compared with what is left rather than by adding to position, so that a large length
        // cannot overflow the sum.
        if (static_cast<std::size_t>(length) > size - position)
            throw MidiDataError("midi byte form: record runs past the end");
        events->add(bytes + position, length, deltaFrames);
        position += static_cast<std::size_t>(length);
    }
    return events;
}

std::string describeVstEvents(const platform::vst2::VstEvents* block)
{
    std::ostringstream text;
    if (block == nullptr)
        return {};
    auto adapter = VstMidiEventAdapter::wrap(const_cast<platform::vst2::VstEvents*>(block));
    for (int i = 0; i < adapter->getNumEvents(); ++i) {
        const auto event = adapter->getMidiEvent(i);
        if (event.data == nullptr)
            continue;
        text << '[' << std::dec << event.deltaFrames << "]: ";
        // The base is sticky on a stream, so each byte switches back to decimal for the next
        // offset.
        for (int b = 0; b < event.length; ++b)
            text << "0x" << std::hex << int(event.data[b]) << ", " << std::dec;
    }
    return text.str();
}

std::string describeMidiEvents(const IMidiEvents& events)
{
    std::ostringstream text;
    for (int i = 0; i < events.getNumEvents(); ++i) {
        const auto event = events.getMidiEvent(i);
        for (int b = 0; b < event.length; ++b)
            text << std::dec << event.deltaFrames << ':' << std::hex << int(event.data[b]) << ' ';
    }
    return text.str();
}

}  // namespace vardun::dsp
