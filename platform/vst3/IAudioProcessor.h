/*
 * Fixes the binary form in which a host hands one block of work to a plug-in. ProcessData gathers
 * pointers to the bus buffers, parameter queues, event lists and transport, and
 * IAudioProcessor::process receives it by reference. Apart from channelCountOf there is no logic
 * here: field order, field widths and the order of virtual methods are themselves the contract, so
 * reordering or inserting any of them breaks binaries built against it. The assertions at the end
 * catch many such record changes at compile time, but not a change in method order.
 */
#pragma once
// The processing side of a plug-in and what one process call carries: set-up, bus arrangements,
// audio buffers, the parameter changes of a block (per-parameter queues) and its events.
// Layouts as x86-64 Linux builds have them (natural alignment), pinned below.

#include <cstddef>

#include "platform/vst3/IComponent.h"

namespace platform::vst3 {

using ParamID = uint32;
using ParamValue = double;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using SpeakerArrangement = std::uint64_t;
using TQuarterNotes = double;

enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };

namespace speaker {
inline constexpr SpeakerArrangement kEmpty = 0;
// A single set bit, so channelCountOf gives 1; kStereo has two bits and gives 2.
inline constexpr SpeakerArrangement kMono = 1ull << 19;  // the centre speaker
inline constexpr SpeakerArrangement kStereo = 0x3;       // left and right
}  // namespace speaker

/// Number of channels of an arrangement: one per speaker bit.
constexpr int32 channelCountOf(SpeakerArrangement arrangement)
{
    int32 count = 0;
    // Each pass clears the lowest set bit, so the loop runs once per speaker: 0x3 becomes 0x2,
    // then 0, and the count is 2. An empty arrangement makes no pass and gives 0.
    for (; arrangement != 0; arrangement &= arrangement - 1)
        ++count;
    return count;
}

struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers {
    int32 numChannels;
    // One bit per channel, bit 0 for the first; a set bit marks that channel as silent.
    std::uint64_t silenceFlags;
    // Both members occupy the same pointer. The symbolicSampleSize of the block decides which one
    // to read: kSample32 for channelBuffers32, kSample64 for channelBuffers64.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    // The offset counts samples from the start of the block, not from the previous point.
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

    static constexpr InterfaceId iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};

protected:
    // Protected, so that nobody deletes through the interface instead of calling release, and not
    // virtual, because a virtual destructor would add entries to the method table.
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
public:
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;

    static constexpr InterfaceId iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};

protected:
    ~IParameterChanges() = default;
};

struct NoteOnEvent {
    std::int16_t channel;
    std::int16_t pitch;
    float tuning;
    float velocity;
    int32 length;
    int32 noteId;
};

// The fields after pitch are not in NoteOnEvent's order: tuning comes last here but first there,
// so neither record can be read as the other.
struct NoteOffEvent {
    std::int16_t channel;
    std::int16_t pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

struct DataEvent {
    enum DataTypes : uint32 { kMidiSysEx = 0 };
    uint32 size;
    uint32 type;
    // Only the pointer travels in the event, so the bytes must outlive every reader of it.
    const std::uint8_t* bytes;
};

struct PolyPressureEvent {
    std::int16_t channel;
    std::int16_t pitch;
    float pressure;
    int32 noteId;
};

struct NoteExpressionValueEvent {
    uint32 typeId;
    int32 noteId;
    double value;
};

// The largest member of Event's union on 64-bit builds: 12 bytes of integers, 4 of padding and an
// 8-byte pointer make 24.
struct NoteExpressionTextEvent {
    uint32 typeId;
    int32 noteId;
    uint32 textLen;
    const char16* text;
};

struct ChordEvent {
    std::int16_t root;
    std::int16_t bassNote;
    std::int16_t mask;
    std::uint16_t textLen;
    const char16* text;
};

struct ScaleEvent {
    std::int16_t root;
    std::int16_t mask;
    std::uint16_t textLen;
    const char16* text;
};

struct LegacyMIDICCOutEvent {
    std::uint8_t controlNumber;
    std::int8_t channel;
    std::int8_t value;
    std::int8_t value2;
};

struct Event {
    enum EventFlags : std::uint16_t { kIsLive = 1 << 0 };
    enum EventTypes : std::uint16_t {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        kLegacyMIDICCOutEvent = 65535,
    };
    int32 busIndex;
    int32 sampleOffset;
    TQuarterNotes ppqPosition;
    std::uint16_t flags;
    std::uint16_t type;
    // The type field tells which member is filled; with kNoteOffEvent, for instance, only noteOff
    // may be read.
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

class IEventList : public FUnknown {
public:
    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Event& event) = 0;
    virtual tresult addEvent(Event& event) = 0;

    static constexpr InterfaceId iid{0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44};

protected:
    ~IEventList() = default;
};

using TSamples = int64;

struct Chord {
    std::uint8_t keyNote;
    std::uint8_t rootNote;
    std::int16_t chordMask;
};

struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};

/// The host's transport and tempo for one block. `state` says which fields hold values.
struct ProcessContext {
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };
    // Combines transport states with validity bits: playing with a known tempo is 0x2 | 0x400 =
    // 0x402. A field whose validity bit is clear must not be used. sampleRate and
    // projectTimeSamples have no such bit.
    uint32 state;
    SampleRate sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;  // nanoseconds
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    // At most the maxSamplesPerBlock given to setupProcessing. It can be 0 when the host only
    // passes on parameter changes, and then there is no audio to touch.
    int32 numSamples;
    int32 numInputs;   // number of audio input buses
    int32 numOutputs;  // number of audio output buses
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    // May be null when the host supplies no transport, so test it before reading state.
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    // The direction is kInput or kOutput of BusDirections, and the index counts buses within that
    // direction.
    virtual tresult getBusArrangement(int32 direction, int32 index, SpeakerArrangement& arrangement) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    // Comes before the component is activated through setActive, so that buffers can be sized for
    // maxSamplesPerBlock outside process.
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    // Runs on the audio thread under a deadline, so an implementation should not allocate, lock or
    // wait here.
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;

    static constexpr InterfaceId iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};

protected:
    ~IAudioProcessor() = default;
};

// Pointers make these records differ between x86-64 and i386 (where a double or 64-bit integer
// inside a record is aligned to 4 bytes).
static_assert(sizeof(NoteOnEvent) == 20);
static_assert(sizeof(NoteOffEvent) == 16);
static_assert(sizeof(PolyPressureEvent) == 12);
// The same on each platform, since the 8-byte ppqPosition starts at offset 8 under either
// alignment.
static_assert(offsetof(Event, type) == 18);
#if defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(ProcessSetup) == 24);
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(sizeof(DataEvent) == 16);
// A 24-byte head, 4 of them padding after type, plus the 24 bytes of NoteExpressionTextEvent.
static_assert(sizeof(Event) == 48);
static_assert(offsetof(Event, noteOn) == 24);
static_assert(sizeof(ProcessData) == 80);
static_assert(sizeof(ProcessContext) == 112);
static_assert(offsetof(ProcessContext, tempo) == 72);
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104);
static_assert(offsetof(ProcessData, inputs) == 24);
// Six 8-byte pointers after inputs' offset: 24 + 48 = 72.
static_assert(offsetof(ProcessData, processContext) == 72);
#elif defined(__i386__)
static_assert(sizeof(ProcessSetup) == 20);
static_assert(sizeof(AudioBusBuffers) == 16);
static_assert(sizeof(DataEvent) == 12);
// No padding before the union here, and with 4-byte pointers NoteOnEvent is its largest member: 20
// + 20 = 40.
static_assert(sizeof(Event) == 40);
static_assert(offsetof(Event, noteOn) == 20);
static_assert(sizeof(ProcessData) == 48);
static_assert(offsetof(ProcessData, inputs) == 20);
static_assert(offsetof(ProcessData, processContext) == 44);
#else
#error "the VST 3 record layouts are known for x86-64 and i386"
#endif

}  // namespace platform::vst3
