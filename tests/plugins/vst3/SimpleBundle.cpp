// A stereo level plug-in without a separate controller. Built as selfController (the component is
// its own edit controller, with one parameter "Level") and brokenNoController (no controller at all,
// which independent validators do not accept).
#include <algorithm>

#include "tests/plugins/vst3/Vst3TestKit.h"

namespace corvane::vst3test {

namespace {

constexpr InterfaceId kClassId{0x436F7276, 0x53696D70, 0x6C650000, 0x00000001};
constexpr ParamID kLevel = 7;

class SimplePlugin final : public IComponent, public IAudioProcessor, public IEditController, public Counted {
public:
    VST3TEST_COUNTED
    FUnknown* asUnknown() { return static_cast<IComponent*>(this); }
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (answer<IComponent>(iid, this, object) || answer<IPluginBase>(iid, static_cast<IComponent*>(this), object) ||
            answer<FUnknown>(iid, static_cast<IComponent*>(this), object) || answer<IAudioProcessor>(iid, this, object)
#if defined(SIMPLE_SELF_CONTROLLER)
            || answer<IEditController>(iid, this, object)
#endif
        ) {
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
    tresult terminate() override
    {
        count("terminate");
        return kResultOk;
    }
    tresult getControllerClassId(TUID) override { return kResultFalse; }
    tresult setIoMode(int32) override { return kResultOk; }
    int32 getBusCount(int32 type, int32) override { return type == kAudio ? 1 : 0; }
    tresult getBusInfo(int32 type, int32 direction, int32 index, BusInfo& bus) override
    {
        return type == kAudio && fillBusInfo(type, direction, index, 1, 2, direction == kInput ? "In" : "Out", bus)
                   ? kResultOk
                   : kInvalidArgument;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(int32 type, int32, int32 index, TBool) override
    {
        return type == kAudio && index == 0 ? kResultOk : kInvalidArgument;
    }
    tresult setActive(TBool) override { return kResultOk; }
    // IComponent's state: the level.
    tresult setState(IBStream* state) override
    {
        double value = 0;
        if (!readAll(state, &value, sizeof(value)))
            return kResultFalse;
        m_level = value;
        count("component-setState");
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        const double value = m_level;
        return writeAll(state, &value, sizeof(value)) ? kResultOk : kResultFalse;
    }

    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts) override
    {
        // It keeps stereo in and out: any other arrangement is refused, so that what it reports stays true.
        return numIns == 1 && numOuts == 1 && inputs != nullptr && outputs != nullptr && inputs[0] == speaker::kStereo &&
                       outputs[0] == speaker::kStereo
                   ? kResultOk
                   : kResultFalse;
    }
    tresult getBusArrangement(int32, int32 index, SpeakerArrangement& arrangement) override
    {
        if (index != 0)
            return kInvalidArgument;
        arrangement = speaker::kStereo;
        return kResultOk;
    }
    tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 getLatencySamples() override { return 0; }
    tresult setupProcessing(ProcessSetup&) override { return kResultOk; }
    tresult setProcessing(TBool) override { return kResultOk; }
    tresult process(ProcessData& data) override
    {
        count("process");
        setValue("changes-given", data.inputParameterChanges != nullptr || data.outputParameterChanges != nullptr);
        if (auto* changes = data.inputParameterChanges) {
            for (int32 i = 0; i < changes->getParameterCount(); ++i) {
                auto* queue = changes->getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0;
                if (queue != nullptr && queue->getParameterId() == kLevel && queue->getPoint(0, offset, value) == kResultOk)
                    m_level = value;
            }
        }
        // Only the buffers the host gave: a parameter flush has none.
        if (data.numSamples == 0 || data.numInputs < 1 || data.numOutputs < 1 || data.inputs == nullptr ||
            data.outputs == nullptr)
            return kResultOk;
        const auto level = static_cast<float>(m_level);
        const int32 channels = std::min(data.outputs[0].numChannels, 2);
        for (int32 c = 0; c < channels; ++c) {
            const float* in = c < data.inputs[0].numChannels ? data.inputs[0].channelBuffers32[c] : nullptr;
            for (int32 s = 0; s < data.numSamples; ++s)
                data.outputs[0].channelBuffers32[c][s] = in != nullptr ? in[s] * level : 0.0f;
        }
        return kResultOk;
    }
    uint32 getTailSamples() override { return 0; }

    // IEditController (answered only by the self-controller build)
    tresult setComponentState(IBStream*) override { return kResultOk; }
    int32 getParameterCount() override { return 1; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        std::memset(&info, 0, sizeof(info));
        info.id = kLevel;
        toUtf16("Level", info.title, 128);
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID, ParamValue value, String128 string) override
    {
        toUtf16(std::to_string(static_cast<int>(value * 100)) + "%", string, 128);
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, char16*, ParamValue&) override { return kNotImplemented; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue getParamNormalized(ParamID) override { return m_level; }
    tresult setParamNormalized(ParamID, ParamValue value) override
    {
        m_level = value;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler*) override { return kResultOk; }
    IPlugView* createView(FIDString) override { return nullptr; }

private:
    std::atomic<double> m_level{1.0};
};

}  // namespace

const std::vector<ClassEntry>& classTable()
{
    static const std::vector<ClassEntry> table{
        {kClassId, kVstAudioEffectClass, "Corvane Test Level",
         [](const TUID iid, void** object) { return makeAnswering<SimplePlugin>(iid, object); }}};
    return table;
}

std::int64_t testCommand(const std::string&, std::int64_t, std::int64_t)
{
    return -1;
}

}  // namespace corvane::vst3test

VST3TEST_EXPORTS
