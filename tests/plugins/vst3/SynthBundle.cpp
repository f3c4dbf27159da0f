// The instrument test bundle, its own controller: an event input bus, no audio input, one stereo
// output. A held note sounds as a sine of its pitch at the "Volume" parameter's amplitude; each
// note-on is reported back as an output change of the "Note" parameter (pitch / 127).
#include <cmath>

#include "tests/plugins/vst3/Vst3TestKit.h"

namespace corvane::vst3test {

namespace {

constexpr InterfaceId kClassId{0x436F7276, 0x53796E74, 0x68000000, 0x00000001};
// kNote goes outward: process writes it to the output changes on a note-on, and the parameter is
// published as read-only.
constexpr ParamID kNote = 1;
constexpr ParamID kVolume = 2;

class Synth final : public IComponent, public IAudioProcessor, public IEditController, public Counted {
public:
    VST3TEST_COUNTED
    FUnknown* asUnknown() { return static_cast<IComponent*>(this); }
    tresult queryInterface(const TUID iid, void** object) override
    {
        // IComponent and IEditController share the bases IPluginBase and FUnknown, so both are
        // reached through IComponent; otherwise the conversion would be ambiguous.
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
        count("initialize");
        return kResultOk;
    }
    tresult terminate() override { return kResultOk; }
    // No separate controller class exists; the host finds IEditController on this same object.
    tresult getControllerClassId(TUID) override { return kResultFalse; }
    tresult setIoMode(int32) override { return kResultOk; }
    int32 getBusCount(int32 type, int32 direction) override
    {
        // The buses are fixed, so they are reported even before initialize. Any type other than
        // kEvent counts as audio.
        if (type == kEvent)
            return direction == kInput ? 1 : 0;
        return direction == kOutput ? 1 : 0;
    }
    tresult getBusInfo(int32 type, int32 direction, int32 index, BusInfo& bus) override
    {
        return fillBusInfo(type, direction, index, getBusCount(type, direction), type == kEvent ? 16 : 2,
                           type == kEvent ? "Notes" : "Out", bus)
                   ? kResultOk
                   : kInvalidArgument;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(int32, int32, int32, TBool) override { return kResultOk; }
    tresult setActive(TBool) override { return kResultOk; }
    tresult setState(IBStream* state) override
    {
        // The state is one raw double, as getState writes it. A short stream is refused and the
        // volume stays as it was.
        double value = 0;
        if (!readAll(state, &value, sizeof(value)))
            return kResultFalse;
        m_volume = value;
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        const double value = m_volume;
        return writeAll(state, &value, sizeof(value)) ? kResultOk : kResultFalse;
    }

    tresult setBusArrangements(SpeakerArrangement*, int32 numIns, SpeakerArrangement* outputs, int32 numOuts) override
    {
        return numIns == 0 && numOuts == 1 && outputs != nullptr && outputs[0] == speaker::kStereo ? kResultOk : kResultFalse;
    }
    tresult getBusArrangement(int32 direction, int32 index, SpeakerArrangement& arrangement) override
    {
        if (direction != kOutput || index != 0)
            return kInvalidArgument;
        arrangement = speaker::kStereo;
        return kResultOk;
    }
    tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 getLatencySamples() override { return 0; }
    tresult setupProcessing(ProcessSetup& setup) override
    {
        // Keeps the divisor used in process above zero.
        m_sampleRate = setup.sampleRate > 0 ? setup.sampleRate : 44100.0;
        return kResultOk;
    }
    tresult setProcessing(TBool) override { return kResultOk; }
    tresult process(ProcessData& data) override
    {
        if (auto* changes = data.inputParameterChanges) {
            for (int32 i = 0; i < changes->getParameterCount(); ++i) {
                auto* queue = changes->getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0;
                // An empty queue has no point 0, so the failing getPoint is what skips it.
                if (queue == nullptr || queue->getPoint(0, offset, value) != kResultOk)
                    continue;
                if (queue->getParameterId() == kVolume)
                    m_volume = value;
                else if (queue->getParameterId() == kNote)
                    setValue("note-queued-back-permille", std::lround(value * 1000.0));
            }
        }
        if (auto* events = data.inputEvents) {
            for (int32 i = 0; i < events->getEventCount(); ++i) {
                Event event{};
                if (events->getEvent(i, event) != kResultOk)
                    continue;
                // Counted before the type is looked at, so events of a kind not handled below are
                // included.
                count("events");
                setValue("last-event-type", event.type);
                setValue("last-event-offset", event.sampleOffset);
                if (event.type == Event::kNoteOnEvent) {
                    m_pitch = event.noteOn.pitch;
                    m_on = true;
                    setValue("last-velocity-permille", std::lround(event.noteOn.velocity * 1000.0f));
                    if (auto* out = data.outputParameterChanges) {
                        // addParameterData needs an index to fill, and addPoint then reuses the
                        // variable for its own; neither result is read.
                        int32 index = 0;
                        // The point carries the note's own sample offset, so the host can place
                        // the report within the block. Dividing by 127.0 keeps the fraction; an
                        // integer division would give 0 for each pitch below 127.
                        if (auto* queue = out->addParameterData(kNote, index))
                            queue->addPoint(event.sampleOffset, event.noteOn.pitch / 127.0, index);
                    }
                } else if (event.type == Event::kNoteOffEvent) {
                    // Only the latest pitch is held, so a note-off for a note that has since been
                    // replaced is ignored.
                    if (event.noteOff.pitch == m_pitch)
                        m_on = false;
                } else if (event.type == Event::kDataEvent) {
                    setValue("last-data-size", event.data.size);
                    // -1 stands for an event without bytes; a real byte is 0 to 255 and cannot be
                    // mistaken for it.
                    setValue("last-data-first", event.data.bytes != nullptr ? event.data.bytes[0] : -1);
                }
            }
        }
        // Stays below the loops above, so a call without audio still applies its parameters and
        // events.
        if (data.numSamples == 0 || data.numOutputs < 1 || data.outputs == nullptr)
            return kResultOk;  // a parameter flush
        // Radians per sample, 12 semitones to the octave: pitch 57 gives 440 * 2^-1 = 220 Hz.
        const double step = 2.0 * M_PI * 440.0 * std::pow(2.0, (m_pitch - 69) / 12.0) / m_sampleRate;
        for (int32 s = 0; s < data.numSamples; ++s) {
            const float sample = m_on ? static_cast<float>(m_volume * std::sin(m_phase)) : 0.0f;
            // The phase carries over between blocks while a note is held and returns to 0 in
            // silence, so each note after a silence starts at zero.
            m_phase = m_on ? m_phase + step : 0.0;
            for (int c = 0; c < data.outputs[0].numChannels; ++c)
                data.outputs[0].channelBuffers32[c][s] = sample;
        }
        return kResultOk;
    }
    uint32 getTailSamples() override { return 0; }

    tresult setComponentState(IBStream*) override { return kResultOk; }
    int32 getParameterCount() override { return 2; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index < 0 || index > 1)
            return kInvalidArgument;
        // Fields not set below stay 0 or empty.
        std::memset(&info, 0, sizeof(info));
        info.id = index == 0 ? kNote : kVolume;
        toUtf16(index == 0 ? "Note" : "Volume", info.title, 128);
        info.flags = index == 0 ? ParameterInfo::kIsReadOnly : ParameterInfo::kCanAutomate;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID, ParamValue value, String128 string) override
    {
        // Undoes the pitch / 127 scaling, so 60 / 127 is shown as "60". The id is ignored, so the
        // volume is shown on the same scale: 0.5 becomes "64".
        toUtf16(std::to_string(std::lround(value * 127)), string, 128);
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, char16*, ParamValue&) override { return kNotImplemented; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue getParamNormalized(ParamID id) override { return id == kNote ? m_noteValue : m_volume.load(); }
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        count("setParamNormalized");
        // Any id other than kNote sets the volume, the only other parameter.
        if (id == kNote)
            m_noteValue = value;
        else
            m_volume = value;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler*) override { return kResultOk; }
    IPlugView* createView(FIDString) override { return nullptr; }

private:
    // Atomic because one object is both processor and controller: process reads and writes the
    // volume on the audio thread, while the state and parameter calls may come from another.
    std::atomic<double> m_volume{0.5};
    // Changed only by setParamNormalized. A note-on does not touch it directly, so it follows the
    // played note only if the host passes the output change on.
    double m_noteValue = 0.0;
    double m_sampleRate = 44100.0;
    double m_phase = 0.0;
    int m_pitch = 69;
    bool m_on = false;
};

}  // namespace

const std::vector<ClassEntry>& classTable()
{
    // Built on the first call and kept afterwards, so the reference stays valid. One entry is
    // enough, as the class is its own controller.
    static const std::vector<ClassEntry> table{{kClassId, kVstAudioEffectClass, "Corvane Test Synth",
                                                [](const TUID iid, void** object) { return makeAnswering<Synth>(iid, object); }}};
    return table;
}

std::int64_t testCommand(const std::string&, std::int64_t, std::int64_t)
{
    // No test commands here; the answer is -1 whatever the arguments.
    return -1;
}

}  // namespace corvane::vst3test

VST3TEST_EXPORTS
