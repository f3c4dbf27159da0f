// A trim with a peak meter, as channel strips are: "Corvane Trim Meter", a component with a separate
// controller class.
//   - "Trim" scales the stereo input by twice its value (0.5 passes the input as it is). Its
//     controller writes it in decibels with two decimals ("-0.92 dB", "0.00 dB", "-inf dB" at 0), so
//     every value has a text of its own.
//   - "Peak" (read-only) is the processor's: at the end of every block with samples it reports the
//     block's output peak, clamped to 1, in its output parameter changes; the controller writes it
//     in decibels too.
//   - The component's state is the trim; the controller learns it from setComponentState.
// Commands (tests): "trim": the processor's trim in thousandths.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/plugins/vst3/Vst3TestKit.h"

namespace corvane::vst3test {

namespace {

// kControllerId appears in the class table and in getControllerClassId; a host pairs the two
// classes by it, so they have to agree.
constexpr InterfaceId kComponentId{0x436F7276, 0x4D657465, 0x72000000, 0x00000001};
constexpr InterfaceId kControllerId{0x436F7276, 0x4D657465, 0x72000000, 0x00000002};
constexpr ParamID kTrim = 11;
constexpr ParamID kPeak = 12;
// Shared by the component, the controller and the parameter info, so all three agree before any
// state is loaded. It is the unity setting: 2 x 0.5 = 1, or 0 dB.
constexpr double kDefaultTrim = 0.5;

class MeterComponent;
// The component constructed last, for testCommand. It holds no reference and is cleared by the
// destructor.
MeterComponent* g_component = nullptr;

/// 20·log10(factor) with two decimals, "-inf dB" for silence.
void writeDecibels(double factor, String128 string)
{
    char text[32];
    // Zero has no finite logarithm, so it gets a fixed text. A factor of 0.9 gives 20 x log10(0.9)
    // = -0.915, written as "-0.92 dB".
    if (factor <= 0.0)
        std::snprintf(text, sizeof(text), "-inf dB");
    else
        std::snprintf(text, sizeof(text), "%.2f dB", 20.0 * std::log10(factor));
    toUtf16(text, string, 128);
}

// The trim comes from setState or from the parameter queues and is clamped to 0 to 1 on both ways
// in, so process can use it unchecked. The peak is not stored here: it leaves with the block it
// belongs to.
class MeterComponent final : public IComponent, public IAudioProcessor, public IConnectionPoint, public Counted {
public:
    VST3TEST_COUNTED
    FUnknown* asUnknown() { return static_cast<IComponent*>(this); }
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (answer<IComponent>(iid, this, object) || answer<IPluginBase>(iid, static_cast<IComponent*>(this), object) ||
            answer<FUnknown>(iid, static_cast<IComponent*>(this), object) || answer<IAudioProcessor>(iid, this, object) ||
            answer<IConnectionPoint>(iid, this, object)) {
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    MeterComponent() { g_component = this; }
    ~MeterComponent() override
    {
        // A component created later may have taken the pointer, and it must stay reachable.
        if (g_component == this)
            g_component = nullptr;
    }

    tresult initialize(FUnknown*) override
    {
        // The buses exist only between initialize and terminate. A host that asks too early or too
        // late is told there are none, which exposes a wrong order of calls.
        m_buses = 1;
        return kResultOk;
    }
    tresult terminate() override
    {
        m_buses = 0;
        return kResultOk;
    }
    tresult getControllerClassId(TUID classId) override
    {
        std::memcpy(classId, kControllerId.bytes, sizeof(TUID));
        return kResultOk;
    }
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
        // The limit comes from getBusCount, so only audio bus 0 of an initialized component is
        // accepted.
        return index >= 0 && index < getBusCount(type, direction) ? kResultOk : kInvalidArgument;
    }
    tresult setActive(TBool) override { return kResultOk; }
    tresult setState(IBStream* state) override
    {
        double value = 0;
        // The finite check cannot be left to the clamp: every comparison with NaN is false, so
        // std::clamp would return NaN and the output would turn into NaN as well. A refused state
        // leaves the trim as it was.
        if (!readAll(state, &value, sizeof(value)) || !std::isfinite(value))
            return kResultFalse;
        m_trim = std::clamp(value, 0.0, 1.0);
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        const double value = m_trim.load();
        return writeAll(state, &value, sizeof(value)) ? kResultOk : kResultFalse;
    }

    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts) override
    {
        // Before initialize only an arrangement without buses fits, and the arrays are not read
        // then. Afterwards it must be one stereo bus each way.
        return numIns == m_buses && numOuts == m_buses && (m_buses == 0 || (inputs[0] == speaker::kStereo && outputs[0] == speaker::kStereo))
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
    tresult setupProcessing(ProcessSetup&) override { return kResultOk; }
    tresult setProcessing(TBool) override { return kResultOk; }
    // Works in a fixed order: take the trim, stop if there is no audio, scale and measure in one
    // pass, then report the peak.
    tresult process(ProcessData& data) override
    {
        // The trim's last point of the block holds for the whole block.
        if (auto* changes = data.inputParameterChanges) {
            for (int32 i = 0; i < changes->getParameterCount(); ++i) {
                auto* queue = changes->getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0;
                // The count is checked before it is used as an index, as an empty queue would ask
                // for point -1. Points of 0.2 at offset 0 and 0.45 at offset 63 leave the trim at
                // 0.45.
                if (queue != nullptr && queue->getParameterId() == kTrim && queue->getPointCount() > 0 &&
                    queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                    m_trim = std::clamp(value, 0.0, 1.0);
            }
        }
        // Placed after the queues, so a call without audio still moves the trim. Such a call
        // reports no peak.
        if (data.numSamples == 0 || data.numInputs < 1 || data.numOutputs < 1 || data.inputs == nullptr ||
            data.outputs == nullptr)
            return kResultOk;
        // Loaded once, so the whole block has one factor even if setState runs meanwhile: a trim
        // of 0.45 gives 0.9.
        const auto factor = static_cast<float>(2.0 * m_trim.load());
        float peak = 0.0f;
        const auto& in = data.inputs[0];
        const auto& out = data.outputs[0];
        for (int32 c = 0; c < std::min(out.numChannels, 2); ++c) {
            // An output channel without a matching input is filled with silence rather than left
            // with old data; a mono input is not copied to the right.
            const float* source = c < in.numChannels ? in.channelBuffers32[c] : nullptr;
            for (int32 s = 0; s < data.numSamples; ++s) {
                // The input sample is read before the output at the same position is written, so
                // the host may pass one buffer for both.
                const float sample = source != nullptr ? source[s] * factor : 0.0f;
                out.channelBuffers32[c][s] = sample;
                // Measured after the trim and across both channels, so the louder one decides.
                peak = std::max(peak, std::abs(sample));
            }
        }
        if (auto* output = data.outputParameterChanges) {
            // Receives the queue's index first and the point's index afterwards; neither is needed
            // here.
            int32 index = 0;
            // The host may decline a queue, so the result is checked. The point sits on the
            // block's last sample, offset 63 for 64 samples, and a peak of 1.3 is sent as 1. A
            // silent block sends 0, which lets the meter fall back.
            if (auto* queue = output->addParameterData(kPeak, index))
                queue->addPoint(data.numSamples - 1, std::min(1.0, static_cast<double>(peak)), index);
        }
        return kResultOk;
    }
    uint32 getTailSamples() override { return 0; }

    tresult connect(IConnectionPoint*) override { return kResultOk; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage*) override { return kResultOk; }

    std::atomic<double> m_trim{kDefaultTrim};

private:
    int32 m_buses = 0;
};

// Has no direct line to the component, as the connection calls do nothing. The host brings it the
// peak, by passing the processor's output changes on to setParamNormalized, and the trim, through
// that same method or setComponentState.
class MeterController final : public IEditController, public IConnectionPoint, public Counted {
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

    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override
    {
        m_handler = nullptr;
        return kResultOk;
    }
    tresult setComponentState(IBStream* state) override
    {
        double value = 0;
        // Reads the single double that MeterComponent::getState writes and applies the same check
        // and clamp, so both sides end up with the same trim. The two have to change together.
        if (!readAll(state, &value, sizeof(value)) || !std::isfinite(value))
            return kResultFalse;
        m_trim = std::clamp(value, 0.0, 1.0);
        return kResultOk;
    }
    // The controller has nothing of its own to save: the trim belongs to the component's state and
    // the peak is momentary.
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }
    int32 getParameterCount() override { return 2; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index < 0 || index > 1)
            return kInvalidArgument;
        std::memset(&info, 0, sizeof(info));
        info.id = index == 0 ? kTrim : kPeak;
        toUtf16(index == 0 ? "Trim" : "Peak", info.title, 128);
        toUtf16("dB", info.units, 128);
        info.defaultNormalizedValue = index == 0 ? kDefaultTrim : 0.0;
        // The peak is marked read-only, so a host shows it but does not offer it for editing or
        // automation.
        info.flags = index == 0 ? ParameterInfo::kCanAutomate : ParameterInfo::kIsReadOnly;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID id, ParamValue value, String128 string) override
    {
        // The trim's factor is twice its value, whereas the peak is already an amplitude: 0.5
        // reads "0.00 dB" as a trim but "-6.02 dB" as a peak.
        if (id == kTrim)
            writeDecibels(2.0 * value, string);
        else if (id == kPeak)
            writeDecibels(value, string);
        else
            return kInvalidArgument;
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, char16*, ParamValue&) override { return kNotImplemented; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue getParamNormalized(ParamID id) override { return id == kTrim ? m_trim.load() : id == kPeak ? m_peak.load() : 0.0; }
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        if (id == kTrim)
            m_trim = value;
        else if (id == kPeak)
            m_peak = value;
        else
            return kInvalidArgument;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override
    {
        m_handler = handler;
        return kResultOk;
    }
    IPlugView* createView(FIDString) override { return nullptr; }

    tresult connect(IConnectionPoint*) override { return kResultOk; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    std::atomic<double> m_trim{kDefaultTrim};
    std::atomic<double> m_peak{0.0};
    IComponentHandler* m_handler = nullptr;
};

}  // namespace

const std::vector<ClassEntry>& classTable()
{
    // Built on the first call and kept, so the reference stays valid. Only the audio class names a
    // category; the controller entry leaves that field at its default.
    static const std::vector<ClassEntry> table{
        {kComponentId, kVstAudioEffectClass, "Corvane Trim Meter",
         [](const TUID iid, void** object) { return makeAnswering<MeterComponent>(iid, object); }, "Fx|Tools"},
        {kControllerId, kVstComponentControllerClass, "Corvane Trim Meter Controller",
         [](const TUID iid, void** object) { return makeAnswering<MeterController>(iid, object); }},
    };
    return table;
}

std::int64_t testCommand(const std::string& name, std::int64_t, std::int64_t)
{
    // Rounded, not cut off, so a trim stored slightly below 0.45 still reads as 450. -1 means
    // there is no component or the command is unknown; a real trim is never negative.
    if (name == "trim")
        return g_component != nullptr ? std::lround(g_component->m_trim.load() * 1000.0) : -1;
    return -1;
}

}  // namespace corvane::vst3test

VST3TEST_EXPORTS
