#pragma once
// Operations on raw MIDI bytes: the fields of a message, its kind, comparing lists, copying a
// system-exclusive message, the byte form a list crosses the process bridge in, and diagnostic texts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst2/Vst2.h"
#include "vardun/dsp/MidiEvent.h"

namespace vardun::dsp {

class IMidiEvents;
class DefaultMidiEvents;

// Fields; each throws MidiDataError "invalid midi data" when the message is too short for it.
int getMidiChannel(const MidiEvent& event);   // first byte & 0x0F
int getMidiData1(const MidiEvent& event);     // second byte
int getMidiNote(const MidiEvent& event);      // second byte of a three-byte message
int getMidiData2(const MidiEvent& event);     // third byte
int getPitchBendValue(const MidiEvent& event);// second + 128 * third byte, 0..16383

/// 0 for fewer than 3 bytes or a data byte first; else by the upper four bits: note off 2, note on 1,
/// key or channel pressure 4, control change 5, program change 6, pitch bend 7, system 3.
int getMidiMessageKind(const MidiEvent& event);

/// Same number of events, and pairwise the same length, delta frames and bytes.
bool eventsEqual(const IMidiEvents& a, const IMidiEvents& b);

/// Copies a system-exclusive message from `source` (which must start with 0xF0, else 0 is returned)
/// up to and including the first 0xF7 or until `maxCount` bytes; returns the number copied.
int copySysexBytes(const std::uint8_t* source, std::uint8_t* target, int maxCount);

/// Appends the byte form: per event its length and delta frames (32-bit little-endian) and its bytes.
void toBytes(const IMidiEvents& events, std::vector<std::uint8_t>& bytes);
/// Reads the byte form into a list that owns its bytes. The bytes come from another process:
/// a negative length, or a record that runs past the end, throws MidiDataError and nothing is returned.
std::shared_ptr<DefaultMidiEvents> fromBytes(const std::uint8_t* bytes, std::size_t size);

/// "[delta]: 0x90, 0x3c, ..." per MIDI or sysex event of a VST 2 event block.
std::string describeVstEvents(const platform::vst2::VstEvents* block);
/// "delta:90 delta:3c ..." for every byte of every event.
std::string describeMidiEvents(const IMidiEvents& events);

}  // namespace vardun::dsp
