// A bundle that behaves as most independent plug-ins do, and holds the host to what they take for
// granted. Two audio classes and a controller class:
//   "Corvane Strict Synth" (Instrument|Synth): its component adds its buses only in initialize (an
//     event input, a stereo output); it reads the last point of every parameter queue it is given,
//     trusting getPoint for it (a queue without points is legal and skipped; a point it cannot read
//     ends the program, as a read before its array would end a real plug-in); a held note sounds as
//     a sine at the "Volume" parameter's amplitude. At
//     setActive(true) it sends its sample rate to its controller in a message the host made, and
//     the controller's read-only "Rate" parameter shows it.
//   "Corvane Tempo Delay" (Fx|Delay): a stereo delay of one bar at the host's tempo (4/4 at 120 BPM,
//     2 s, when the host gives no tempo), its own controller.
// Both process with no audio buffers and numSamples 0 (a parameter flush), answer getBusInfo for
// every bus they count and keep their arrangements as they were set.
// Variants: STRICT_REFUSES_STATE (the synth refuses every stored state), VST3TEST_UNICODE_ONLY (the
// factory describes its classes in UTF-16 only, under non-Latin names).
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/plugins/vst3/Vst3TestKit.h"

namespace corvane::vst3test {

namespace {

constexpr InterfaceId kSynthId{0x436F7276, 0x53747269, 0x63740000, 0x00000001};
// classTable registers the controller under this id and SynthComponent::getControllerClassId
// returns it; that match is the only link a host has from the component to its controller.
constexpr InterfaceId kSynthControllerId{0x436F7276, 0x53747269, 0x63740000, 0x00000002};
constexpr InterfaceId kDelayId{0x436F7276, 0x53747269, 0x63740000, 0x00000003};
// The synth's component and controller share these ids: the controller publishes both, and the
// component's process matches queues against kVolume. A changed id must therefore reach both
// classes.
constexpr ParamID kVolume = 2;
constexpr ParamID kRate = 3;
constexpr ParamID kLevel = 10;
// Sizes the delay lines, caps the delay that process works out and sets the reported tail, so the
// three stay in step when it changes.
constexpr double kMostDelaySeconds = 8.0;

#ifdef VST3TEST_UNICODE_ONLY
// Only the two audio classes take these names; the controller's entry in classTable keeps its
// Latin name in both variants.
constexpr const char* kSynthName = "Синтезатор Ω 合成器";
constexpr const char* kDelayName = "Задержка Δ 延迟";
#else
constexpr const char* kSynthName = "Corvane Strict Synth";
constexpr const char* kDelayName = "Corvane Tempo Delay";
#endif

/// What real plug-ins do with a queue: read its last point when it has any, trusting the count.
bool lastPoint(IParamValueQueue* queue, ParamValue& value)
{
    // With 3 points, index 2 is read. An empty queue gives false and leaves value untouched, so a
    // caller must skip the queue instead of using value.
    const int32 points = queue->getPointCount();
    if (points == 0)
        return false;  // a flush may hand queues without points
    // getPoint has to fill an offset, but it is dropped: callers apply the value to the whole
    // block, not from that sample on.
    int32 offset = 0;
    if (points < 0 || queue->getPoint(points - 1, offset, value) != kResultOk) {
        // The id is logged first because nothing after std::abort runs.
        log("unreadable queue " + std::to_string(queue->getParameterId()));
        std::abort();  // a real plug-in reads outside its array here
    }
    return true;
}

// ---- The synth's component --------------------------------------------------------------------

class SynthComponent final : public IComponent, public IAudioProcessor, public IConnectionPoint, public Counted {
public:
    VST3TEST_COUNTED
    FUnknown* asUnknown() { return static_cast<IComponent*>(this); }
    tresult queryInterface(const TUID iid, void** object) override
    {
        // More than one base derives from FUnknown, so a direct conversion would be ambiguous.
        // Going through IComponent settles it and gives the same FUnknown pointer on every
        // request, which is how a host tells whether two interfaces belong to one object.
        if (answer<IComponent>(iid, this, object) || answer<IPluginBase>(iid, static_cast<IComponent*>(this), object) ||
            answer<FUnknown>(iid, static_cast<IComponent*>(this), object) || answer<IAudioProcessor>(iid, this, object) ||
            answer<IConnectionPoint>(iid, this, object)) {
            // A successful answer carries a reference that the caller must release; a refused one
            // takes none and sets the pointer to null.
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    tresult initialize(FUnknown* context) override
    {
        // Cleared first, so that a null context or one without IHostApplication leaves no host
        // behind; sendRate then returns without sending.
        m_host = nullptr;
        void* host = nullptr;
        // A successful query hands over a reference. It is kept in m_host for sendRate and given
        // back in terminate.
        if (context != nullptr && context->queryInterface(IHostApplication::iid.bytes, &host) == kResultOk)
            m_host = static_cast<IHostApplication*>(host);
        // Until these lines run, and again after terminate, both counts are 0: getBusCount reports
        // nothing, and getBusInfo, activateBus and getBusArrangement refuse index 0.
        m_eventInputs = 1;
        m_audioOutputs = 1;
        count("synth-initialize");
        return kResultOk;
    }
    tresult terminate() override
    {
        m_eventInputs = 0;
        m_audioOutputs = 0;
        // Gives back the reference taken in initialize. Setting the pointer to null afterwards
        // keeps a second terminate from releasing it twice.
        if (m_host != nullptr)
            m_host->release();
        m_host = nullptr;
        return kResultOk;
    }
    tresult getControllerClassId(TUID classId) override
    {
        std::memcpy(classId, kSynthControllerId.bytes, sizeof(TUID));
        return kResultOk;
    }
    tresult setIoMode(int32) override { return kResultOk; }
    int32 getBusCount(int32 type, int32 direction) override
    {
        // Any type other than kEvent is treated as audio. The two buses lie in opposite
        // directions: events come in, audio goes out.
        if (type == kEvent)
            return direction == kInput ? m_eventInputs : 0;
        return direction == kOutput ? m_audioOutputs : 0;
    }
    tresult getBusInfo(int32 type, int32 direction, int32 index, BusInfo& bus) override
    {
        // The direction is tested before fillBusInfo is called, because the count passed along
        // belongs to the one direction that has a bus. An audio input or an event output is
        // refused whatever its index.
        const bool found = type == kEvent ? direction == kInput && fillBusInfo(type, direction, index, m_eventInputs, 16, "Notes", bus)
                                          : direction == kOutput && fillBusInfo(type, direction, index, m_audioOutputs, 2, "Out", bus);
        return found ? kResultOk : kInvalidArgument;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(int32 type, int32 direction, int32 index, TBool) override
    {
        // Taking the limit from getBusCount accepts exactly the buses the host was told about. The
        // on/off flag is not stored, and process does not depend on it.
        return index >= 0 && index < getBusCount(type, direction) ? kResultOk : kInvalidArgument;
    }
    tresult setActive(TBool state) override
    {
        // The rate goes out on each activation, not on deactivation. setupProcessing has to come
        // first for it to be the host's rate; before that, m_sampleRate still holds 44100.
        if (state != 0)
            sendRate();
        return kResultOk;
    }
    tresult setState(IBStream* state) override
    {
        // Counted before the outcome is known, so refused and unreadable states are included.
        count("synth-setState");
#ifdef STRICT_REFUSES_STATE
        (void)state;
        return kResultFalse;
#else
        // The state is one raw double, just as getState writes it, and
        // SynthController::setComponentState reads the same layout. All three must change
        // together. Reading into a local first means a short stream leaves m_volume as it was.
        double value = 0;
        if (!readAll(state, &value, sizeof(value)))
            return kResultFalse;
        m_volume = value;
        return kResultOk;
#endif
    }
    tresult getState(IBStream* state) override
    {
        const double value = m_volume;
        return writeAll(state, &value, sizeof(value)) ? kResultOk : kResultFalse;
    }

    tresult setBusArrangements(SpeakerArrangement*, int32 numIns, SpeakerArrangement* outputs, int32 numOuts) override
    {
        // Only what it has: no input, one stereo output.
        return numIns == 0 && numOuts == 1 && outputs != nullptr && outputs[0] == speaker::kStereo ? kResultOk : kResultFalse;
    }
    tresult getBusArrangement(int32 direction, int32 index, SpeakerArrangement& arrangement) override
    {
        // Succeeds for the single audio output only, and only between initialize and terminate,
        // while m_audioOutputs is 1.
        if (direction != kOutput || index != 0 || m_audioOutputs == 0)
            return kInvalidArgument;
        arrangement = speaker::kStereo;
        return kResultOk;
    }
    tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 getLatencySamples() override { return 0; }
    tresult setupProcessing(ProcessSetup& setup) override
    {
        // process divides by this rate, so zero or a negative value is replaced by 44100.
        m_sampleRate = setup.sampleRate > 0 ? setup.sampleRate : 44100.0;
        return kResultOk;
    }
    tresult setProcessing(TBool) override { return kResultOk; }
    tresult process(ProcessData& data) override
    {
        // Parameters come before events and audio, so a new volume already holds for the first
        // sample of this block.
        if (auto* changes = data.inputParameterChanges) {
            for (int32 i = 0; i < changes->getParameterCount(); ++i) {
                auto* queue = changes->getParameterData(i);
                ParamValue value = 0;
                if (!lastPoint(queue, value))
                    continue;
                if (queue->getParameterId() == kVolume)
                    m_volume = value;
                // Counts each queue that had a point, whichever parameter it belongs to; empty
                // queues have already been skipped.
                count("synth-changes");
            }
        }
        // Events are applied in list order before any sample is written, and their sample offsets
        // are not used. A note that starts and ends within one block therefore leaves that block
        // silent.
        if (auto* events = data.inputEvents) {
            for (int32 i = 0; i < events->getEventCount(); ++i) {
                Event event{};
                if (events->getEvent(i, event) != kResultOk)
                    continue;
                if (event.type == Event::kNoteOnEvent) {
                    count("synth-notes");
                    // One voice only: a new note replaces the pitch. After note-on 60 and note-on
                    // 64, a note-off for 60 no longer matches and 64 keeps sounding.
                    m_pitch = event.noteOn.pitch;
                    // A note-on with velocity 0 silences the voice, following the MIDI custom of
                    // using it as a note-off.
                    m_on = event.noteOn.velocity > 0;
                } else if (event.type == Event::kNoteOffEvent && event.noteOff.pitch == m_pitch) {
                    m_on = false;
                }
            }
        }
        // This exit has to stay below the parameter and event loops, since a flush must still
        // change the volume and the held note.
        if (data.numSamples == 0 || data.numOutputs < 1 || data.outputs == nullptr)
            return kResultOk;  // a parameter flush
        // Phase advance per sample in radians, in equal temperament around pitch 69 = 440 Hz. At
        // 44100 Hz, pitch 69 gives about 0.0627; pitch 81, 12 semitones higher, gives 880 Hz and
        // twice that step.
        const double step = 2.0 * M_PI * 440.0 * std::pow(2.0, (m_pitch - 69) / 12.0) / m_sampleRate;
        const auto& bus = data.outputs[0];
        for (int32 s = 0; s < data.numSamples; ++s) {
            const float sample = m_on ? static_cast<float>(m_volume * std::sin(m_phase)) : 0.0f;
            // The phase lives in a member, so the sine runs on without a jump from block to block.
            // Silence resets it to 0, which makes the next note start at a zero crossing.
            m_phase = m_on ? m_phase + step : 0.0;
            for (int32 c = 0; c < bus.numChannels; ++c)
                bus.channelBuffers32[c][s] = sample;
        }
        return kResultOk;
    }
    uint32 getTailSamples() override { return 0; }

    tresult connect(IConnectionPoint* other) override
    {
        // Held as a plain pointer without a reference, so the peer has to stay alive until
        // disconnect clears it.
        m_peer = other;
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override
    {
        m_peer = nullptr;
        return kResultOk;
    }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    void sendRate()
    {
        // Both ends are needed: the host makes the message and the peer receives it. With either
        // one missing, activation still succeeds and nothing is sent.
        if (m_host == nullptr || m_peer == nullptr)
            return;
        void* made = nullptr;
        TUID cid;
        TUID iid;
        // createInstance takes its ids as non-const arrays, so it is given local copies instead of
        // the interface's own constant bytes.
        std::memcpy(cid, IMessage::iid.bytes, sizeof(TUID));
        std::memcpy(iid, IMessage::iid.bytes, sizeof(TUID));
        if (m_host->createInstance(cid, iid, &made) != kResultOk || made == nullptr) {
            log("no message from the host");
            return;
        }
        auto* message = static_cast<IMessage*>(made);
        message->setMessageID("rate");
        // The attribute list belongs to the message, so it is not released here. The key "rate"
        // must match the one SynthController::notify reads.
        if (auto* attributes = message->getAttributes())
            attributes->setFloat("rate", m_sampleRate);
        // The receiver gets no reference of its own, so it has to take what it needs during this
        // call; the controller copies the number out. The release then drops the reference that
        // createInstance gave.
        m_peer->notify(message);
        message->release();
        // Reached once the message has been handed over, whatever notify returned.
        count("rate-sent");
    }

    IHostApplication* m_host = nullptr;
    IConnectionPoint* m_peer = nullptr;
    int32 m_eventInputs = 0;
    int32 m_audioOutputs = 0;
    // Same starting value as m_volume in SynthController, so that the two halves agree before any
    // state or change arrives.
    double m_volume = 0.5;
    double m_sampleRate = 44100.0;
    double m_phase = 0.0;
    int m_pitch = 69;
    bool m_on = false;
};

// ---- The synth's controller -------------------------------------------------------------------

class SynthController final : public IEditController, public IConnectionPoint, public Counted {
public:
    VST3TEST_COUNTED
    FUnknown* asUnknown() { return static_cast<IEditController*>(this); }
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (answer<IEditController>(iid, this, object) || answer<IPluginBase>(iid, static_cast<IEditController*>(this), object) ||
            answer<FUnknown>(iid, static_cast<IEditController*>(this), object) || answer<IConnectionPoint>(iid, this, object)) {
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    tresult initialize(FUnknown* context) override
    {
        void* host = nullptr;
        // The host is needed only to log its name, so the reference is given back at once and
        // terminate has nothing to release.
        if (context != nullptr && context->queryInterface(IHostApplication::iid.bytes, &host) == kResultOk) {
            String128 name{};
            static_cast<IHostApplication*>(host)->getName(name);
            log("host " + toUtf8(name, 128));
            static_cast<IHostApplication*>(host)->release();
        }
        return kResultOk;
    }
    tresult terminate() override { return kResultOk; }
    tresult setComponentState(IBStream* state) override
    {
        // Reads what SynthComponent::getState wrote. A short stream keeps the current volume, and
        // the call reports success either way.
        double value = 0;
        if (readAll(state, &value, sizeof(value)))
            m_volume = value;
        return kResultOk;
    }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }
    int32 getParameterCount() override { return 2; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index < 0 || index > 1)
            return kInvalidArgument;
        // Zeroes the whole structure, so every field not assigned below reads as 0 or as an empty
        // string.
        std::memset(&info, 0, sizeof(info));
        info.id = index == 0 ? kVolume : kRate;
        toUtf16(index == 0 ? "Volume" : "Rate", info.title, 128);
        info.flags = index == 0 ? ParameterInfo::kCanAutomate : ParameterInfo::kIsReadOnly;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID id, ParamValue value, String128 string) override
    {
        // The rate text comes from the stored m_rate and ignores the value passed in: "48000 Hz"
        // after a message with 48000, "no rate" before one. Any other id is shown as a percentage,
        // so 0.5 becomes "50 %".
        if (id == kRate)
            toUtf16(m_rate > 0 ? std::to_string(std::lround(m_rate)) + " Hz" : std::string("no rate"), string, 128);
        else
            toUtf16(std::to_string(std::lround(value * 100)) + " %", string, 128);
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, char16*, ParamValue&) override { return kNotImplemented; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    // The rate does not fit the normalized range of 0 to 1, so its value stays 0 and only its text
    // carries the number.
    ParamValue getParamNormalized(ParamID id) override { return id == kVolume ? m_volume : 0.0; }
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        if (id == kVolume)
            m_volume = value;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override
    {
        // The handler is queried and exercised here but not kept, so the reference from the query
        // is released before returning.
        void* second = nullptr;
        if (handler != nullptr && handler->queryInterface(IComponentHandler2::iid.bytes, &second) == kResultOk && second != nullptr) {
            auto* handler2 = static_cast<IComponentHandler2*>(second);
            // One group is opened and closed twice. The second close has to return kResultFalse
            // because no group is open any more; only a host that tracks this gets the count.
            if (handler2->startGroupEdit() == kResultOk && handler2->finishGroupEdit() == kResultOk &&
                handler2->finishGroupEdit() == kResultFalse)
                count("grouped-edits");
            handler2->setDirty(1);
            handler2->release();
        }
        return kResultOk;
    }
    IPlugView* createView(FIDString) override { return nullptr; }

    tresult connect(IConnectionPoint*) override { return kResultOk; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage* message) override
    {
        // The null test on the id must come first, since building a std::string from a null
        // pointer is undefined. Messages with another id are answered with kResultFalse.
        if (message == nullptr || message->getMessageID() == nullptr || std::string(message->getMessageID()) != "rate")
            return kResultFalse;
        double rate = 0;
        // Without the attribute, the last known rate stays and the message still counts as
        // handled.
        if (auto* attributes = message->getAttributes(); attributes != nullptr && attributes->getFloat("rate", rate) == kResultOk) {
            m_rate = rate;
            setValue("controller-rate", std::lround(rate));
        }
        return kResultOk;
    }

private:
    double m_volume = 0.5;
    double m_rate = 0.0;
};

// ---- The tempo delay --------------------------------------------------------------------------

class TempoDelay final : public IComponent, public IAudioProcessor, public IEditController, public Counted {
public:
    VST3TEST_COUNTED
    FUnknown* asUnknown() { return static_cast<IComponent*>(this); }
    tresult queryInterface(const TUID iid, void** object) override
    {
        // IComponent and IEditController both derive from IPluginBase, so that base and FUnknown
        // are reached through IComponent to keep the conversion unambiguous.
        if (answer<IComponent>(iid, this, object) || answer<IPluginBase>(iid, static_cast<IComponent*>(this), object) ||
            answer<FUnknown>(iid, static_cast<IComponent*>(this), object) || answer<IAudioProcessor>(iid, this, object) ||
            answer<IEditController>(iid, this, object)) {
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    tresult initialize(FUnknown*) override
    {
        // One count serves the audio input and the audio output, which is why getBusCount ignores
        // the direction.
        m_buses = 1;
        return kResultOk;
    }
    tresult terminate() override
    {
        m_buses = 0;
        return kResultOk;
    }
    // There is no separate controller class to name: this same object answers IEditController in
    // queryInterface.
    tresult getControllerClassId(TUID) override { return kResultFalse; }
    tresult setIoMode(int32) override { return kResultOk; }
    int32 getBusCount(int32 type, int32) override { return type == kAudio ? m_buses : 0; }
    tresult getBusInfo(int32 type, int32 direction, int32 index, BusInfo& bus) override
    {
        return type == kAudio && fillBusInfo(type, direction, index, m_buses, 2, direction == kInput ? "In" : "Out", bus)
                   ? kResultOk
                   : kInvalidArgument;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(int32 type, int32 direction, int32 index, TBool) override
    {
        return index >= 0 && index < getBusCount(type, direction) ? kResultOk : kInvalidArgument;
    }
    tresult setActive(TBool) override { return kResultOk; }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }

    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts) override
    {
        return numIns == 1 && numOuts == 1 && inputs != nullptr && outputs != nullptr && inputs[0] == speaker::kStereo &&
                       outputs[0] == speaker::kStereo
                   ? kResultOk
                   : kResultFalse;
    }
    tresult getBusArrangement(int32, int32 index, SpeakerArrangement& arrangement) override
    {
        if (index != 0 || m_buses == 0)
            return kInvalidArgument;
        arrangement = speaker::kStereo;
        return kResultOk;
    }
    tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 getLatencySamples() override { return 0; }
    tresult setupProcessing(ProcessSetup& setup) override
    {
        m_sampleRate = setup.sampleRate > 0 ? setup.sampleRate : 44100.0;
        // One sample more than the longest delay, so that delay still fits: 8 s at 44100 Hz is
        // 352800 samples in a line of 352801. Assigning zeros also drops any sound from an earlier
        // setup.
        for (auto& line : m_lines)
            line.assign(static_cast<std::size_t>(m_sampleRate * kMostDelaySeconds) + 1, 0.0f);
        // The new lines may be shorter than the old ones, so a kept write position could lie
        // beyond their end.
        m_write = 0;
        return kResultOk;
    }
    tresult setProcessing(TBool) override { return kResultOk; }
    tresult process(ProcessData& data) override
    {
        if (auto* changes = data.inputParameterChanges)
            for (int32 i = 0; i < changes->getParameterCount(); ++i)
                if (auto* queue = changes->getParameterData(i); queue != nullptr && queue->getParameterId() == kLevel) {
                    ParamValue value = 0;
                    if (lastPoint(queue, value))
                        m_level = value;
                }
        // One bar: the host's time signature and tempo where it gives them, else 4/4 at 120.
        double tempo = 120.0;
        // Length of a bar in quarter notes: 6/8 gives 4 * 6 / 8 = 3. The state flags say which
        // context fields are filled in, and the tests for values above 0 keep zero out of both
        // divisions.
        double quarters = 4.0;
        if (const auto* context = data.processContext) {
            if ((context->state & ProcessContext::kTempoValid) != 0 && context->tempo > 0)
                tempo = context->tempo;
            if ((context->state & ProcessContext::kTimeSigValid) != 0 && context->timeSigNumerator > 0 &&
                context->timeSigDenominator > 0)
                quarters = 4.0 * context->timeSigNumerator / context->timeSigDenominator;
        }
        const auto length = m_lines[0].size();
        // 4/4 at 120 BPM is 4 * 60 / 120 = 2 s, or 96000 samples at 48000 Hz. At 20 BPM the bar
        // would last 12 s and is cut to the line's limit of 8 s.
        const auto delay = std::min<std::size_t>(static_cast<std::size_t>(std::lround(quarters * 60.0 / tempo * m_sampleRate)),
                                                 length - 1);
        // Recorded before the flush exit, so a call without audio also shows the delay for the
        // current tempo.
        setValue("delay-samples", static_cast<std::int64_t>(delay));
        if (data.numSamples == 0 || data.numInputs < 1 || data.numOutputs < 1 || data.inputs == nullptr ||
            data.outputs == nullptr || length < 2)
            return kResultOk;  // a parameter flush
        const auto& in = data.inputs[0];
        const auto& out = data.outputs[0];
        for (int32 s = 0; s < data.numSamples; ++s) {
            for (int32 c = 0; c < 2; ++c) {
                auto& line = m_lines[static_cast<std::size_t>(c)];
                // A missing input channel is stored as silence instead of being skipped, so old
                // sound in that line is overwritten too.
                const float input = c < in.numChannels ? in.channelBuffers32[c][s] : 0.0f;
                line[m_write] = input;
                // Adding length first keeps the unsigned subtraction from wrapping: with length
                // 10, position 3 and delay 5 it reads (3 + 10 - 5) % 10 = 8. The longest delay,
                // length - 1, reads the oldest sample, which is the next to be overwritten.
                const float output = line[(m_write + length - delay) % length];
                if (c < out.numChannels)
                    out.channelBuffers32[c][s] = static_cast<float>(m_level * output);
            }
            // Both channels share this position, so it moves only after both have been handled.
            m_write = (m_write + 1) % length;
        }
        return kResultOk;
    }
    // Reports the longest possible delay rather than the current one, because the tempo can change
    // the delay from block to block.
    uint32 getTailSamples() override { return static_cast<uint32>(m_sampleRate * kMostDelaySeconds); }

    tresult setComponentState(IBStream*) override { return kResultOk; }
    int32 getParameterCount() override { return 1; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        std::memset(&info, 0, sizeof(info));
        info.id = kLevel;
        toUtf16("Level", info.title, 128);
        info.defaultNormalizedValue = 1.0;
        info.flags = ParameterInfo::kCanAutomate;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID, ParamValue value, String128 string) override
    {
        toUtf16(std::to_string(std::lround(value * 100)) + " %", string, 128);
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, char16*, ParamValue&) override { return kNotImplemented; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue getParamNormalized(ParamID) override { return m_levelShown; }
    tresult setParamNormalized(ParamID, ParamValue value) override
    {
        // Changes only the value the controller side shows. The audible m_level moves only when
        // process receives a queue for kLevel, so a host has to deliver both.
        m_levelShown = value;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler*) override { return kResultOk; }
    IPlugView* createView(FIDString) override { return nullptr; }

private:
    // Two silent samples per line give process a valid length before setupProcessing has run; an
    // empty line would make length - 1 wrap and the modulo divide by zero.
    std::vector<float> m_lines[2] = {std::vector<float>(2, 0.0f), std::vector<float>(2, 0.0f)};
    std::size_t m_write = 0;
    int32 m_buses = 0;
    double m_sampleRate = 44100.0;
    double m_level = 1.0;
    double m_levelShown = 1.0;
};

}  // namespace

const std::vector<ClassEntry>& classTable()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The synth's controller has an entry of its own, while the delay needs one only.
    static const std::vector<ClassEntry> table{
        {kSynthId, kVstAudioEffectClass, kSynthName,
         [](const TUID iid, void** object) { return makeAnswering<SynthComponent>(iid, object); }, "Instrument|Synth"},
        {kSynthControllerId, kVstComponentControllerClass, "Corvane Strict Synth Controller",
         [](const TUID iid, void** object) { return makeAnswering<SynthController>(iid, object); }},
        {kDelayId, kVstAudioEffectClass, kDelayName,
         [](const TUID iid, void** object) { return makeAnswering<TempoDelay>(iid, object); }, "Fx|Delay"},
    };
    return table;
}

std::int64_t testCommand(const std::string&, std::int64_t, std::int64_t)
{
    // This bundle has no test commands, so each one gets -1.
    return -1;
}

}  // namespace corvane::vst3test

VST3TEST_EXPORTS
