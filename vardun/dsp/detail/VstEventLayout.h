#pragma once
// The VST 2 event records as they lie in memory on x86-64: what a host hands to processEvents and
// what we hand to a hosted VST 2 plug-in. Written from the public binary interface.

#include <cstddef>
#include <cstdint>

namespace vardun::dsp::detail {

inline constexpr std::int32_t kVstMidiType = 1;
inline constexpr std::int32_t kVstSysExType = 6;

struct VstEventRecord {
    std::int32_t type;
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::uint8_t data[16];
};

struct VstMidiEventRecord {
    std::int32_t type;  // kVstMidiType
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    std::uint8_t midiData[4];
    std::int8_t detune;
    std::uint8_t noteOffVelocity;
    std::uint8_t reserved1;
    std::uint8_t reserved2;
};

struct VstMidiSysexEventRecord {
    std::int32_t type;  // kVstSysExType
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t dumpBytes;
    std::intptr_t reserved1;
    std::uint8_t* sysexDump;
    std::intptr_t reserved2;
};

struct VstEventBlock {
    std::int32_t numEvents;
    std::intptr_t reserved;
    VstEventRecord* events[2];  // numEvents entries in truth
};

static_assert(sizeof(VstEventRecord) == 32);
static_assert(sizeof(VstMidiEventRecord) == 32 && offsetof(VstMidiEventRecord, midiData) == 24);
static_assert(sizeof(VstMidiSysexEventRecord) == 48 && offsetof(VstMidiSysexEventRecord, sysexDump) == 32);
static_assert(offsetof(VstEventBlock, events) == 16);

}  // namespace vardun::dsp::detail
