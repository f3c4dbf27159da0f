// A stereo level plug-in without a separate controller. Built as selfController (the component is
// its own edit controller, with one parameter "Level"), brokenNoController (no controller at all,
// which independent validators do not accept) and programs (SIMPLE_PROGRAMS: its own controller
// with parameters as real plug-ins of one maker list them: "Buffer Size" and "Sample Rate" read-only
// and hidden, "Current Program" a program change over the list "Quiet", "Half", "Full" (levels 0.1,
// 0.5, 1), then "Level" and "Peak", read-only and shown. Choosing a program sets the level in the
// processor and the controller, which restarts the component so that the host reads the values
// again; it has no editor, so the host's knob is the only way to a program).
#include <algorithm>
#include <cmath>

#include "tests/plugins/vst3/Vst3TestKit.h"

namespace corvane::vst3test {

namespace {

// Scales stereo input by one level, in a single object that can be processor and edit controller
// at once. Macros choose the build: SIMPLE_PROGRAMS also turns on SIMPLE_SELF_CONTROLLER, and
// without either the controller interface is not answered. Since both roles share m_level, a value
// set through setParamNormalized is heard in the next process call even without a parameter queue.
// In process the parameter changes are applied first and the audio is scaled afterwards.
constexpr InterfaceId kClassId{0x436F7276, 0x53696D70, 0x6C650000, 0x00000001};
constexpr ParamID kLevel = 7;
#if defined(SIMPLE_PROGRAMS)
#define SIMPLE_SELF_CONTROLLER
constexpr ParamID kBufferSize = 1, kSampleRate = 2, kProgram = 3, kPeak = 8;
constexpr int32 kPrograms = 3;
constexpr const char* kProgramNames[kPrograms] = {"Quiet", "Half", "Full"};
constexpr double kProgramLevels[kPrograms] = {0.1, 0.5, 1.0};

// Rounds a normalized value to the nearest program: 0.7 becomes 1.4 and gives 1. The clamp keeps
// the result within 0 to 2, so it can index kProgramNames and kProgramLevels directly.
int programOf(double normalized)
{
    return static_cast<int>(std::lround(std::clamp(normalized, 0.0, 1.0) * (kPrograms - 1)));
}

// One row of the parameter list, copied into ParameterInfo by getParameterInfo. The field steps is
// the number of positions minus one, and 0 stands for a continuous value.
struct Listed {
    ParamID id;
    const char* title;
    int32 flags;
    int32 steps;
};
// The row order is the index order the host sees. Index and id differ here: Level is at index 3
// but has id 7, so code must not turn one into the other by arithmetic.
constexpr Listed kListed[] = {
    {kBufferSize, "Buffer Size", ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden, 0},
    {kSampleRate, "Sample Rate", ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden, 0},
    {kProgram, "Current Program", ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, kPrograms - 1},
    {kLevel, "Level", ParameterInfo::kCanAutomate, 0},
    {kPeak, "Peak", ParameterInfo::kIsReadOnly, 0},
};
#endif

class SimplePlugin final : public IComponent, public IAudioProcessor, public IEditController, public Counted {
public:
    VST3TEST_COUNTED
    FUnknown* asUnknown() { return static_cast<IComponent*>(this); }
    tresult queryInterface(const TUID iid, void** object) override
    {
        // IComponent and IEditController both derive from IPluginBase, so the shared bases are
        // reached through IComponent to keep the conversion unambiguous and the FUnknown pointer
        // the same. The class inherits IEditController in each build, but only the self-controller
        // builds admit to it here.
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
    // There is no separate controller class to name, so a host has to ask this object for
    // IEditController instead.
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
#if defined(SIMPLE_PROGRAMS)
    // IComponent's state: the level and the program.
    tresult setState(IBStream* state) override
    {
        double values[2] = {0, 0};
        if (!readAll(state, values, sizeof(values)))
            return kResultFalse;
        // Level and program are restored as saved, without going through choose, so a level
        // changed after the program was picked survives. A state with program 0.5 and level 0.8
        // comes back as 0.8, not as the program's 0.5.
        m_level = values[0];
        m_program = values[1];
        count("component-setState");
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        // Two doubles, level first, in the order setState reads them. The other build stores a
        // single double, so the layouts of the two builds differ.
        const double values[2] = {m_level, m_program};
        return writeAll(state, values, sizeof(values)) ? kResultOk : kResultFalse;
    }
#else
    // IComponent's state: the level.
    tresult setState(IBStream* state) override
    {
        double value = 0;
        // The member is written only after a complete read, so a failed load keeps the current
        // level.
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
#endif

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
        // Overwritten on each call, so it tells about the latest block only, unlike the running
        // counts.
        setValue("changes-given", data.inputParameterChanges != nullptr || data.outputParameterChanges != nullptr);
        // Handled before the check for buffers, so a parameter flush without audio still changes
        // the values.
        if (auto* changes = data.inputParameterChanges) {
            for (int32 i = 0; i < changes->getParameterCount(); ++i) {
                auto* queue = changes->getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0;
                // Only the first point of a queue is used, and its offset is not: the value holds
                // for the whole block. A queue without points fails here and is skipped.
                if (queue == nullptr || queue->getPoint(0, offset, value) != kResultOk)
                    continue;
                if (queue->getParameterId() == kLevel)
                    m_level = value;
#if defined(SIMPLE_PROGRAMS)
                else if (queue->getParameterId() == kProgram)
                    choose(programOf(value));
                else
                    count("processor-got-unwritable");  // read-only ones never come from a host
#endif
            }
        }
        // Only the buffers the host gave: a parameter flush has none.
        if (data.numSamples == 0 || data.numInputs < 1 || data.numOutputs < 1 || data.inputs == nullptr ||
            data.outputs == nullptr)
            return kResultOk;
        // Read once, so the gain stays the same throughout the block even if the controller side
        // changes m_level meanwhile.
        const auto level = static_cast<float>(m_level);
        const int32 channels = std::min(data.outputs[0].numChannels, 2);
        for (int32 c = 0; c < channels; ++c) {
            // An output channel with no matching input is filled with silence instead of keeping
            // whatever the buffer held.
            const float* in = c < data.inputs[0].numChannels ? data.inputs[0].channelBuffers32[c] : nullptr;
            for (int32 s = 0; s < data.numSamples; ++s)
                data.outputs[0].channelBuffers32[c][s] = in != nullptr ? in[s] * level : 0.0f;
        }
        return kResultOk;
    }
    uint32 getTailSamples() override { return 0; }

    // IEditController (answered only by the self-controller builds)
    tresult setComponentState(IBStream*) override { return kResultOk; }
#if defined(SIMPLE_PROGRAMS)
    // Taken from the table, so adding a row to kListed is enough to have it counted and described.
    int32 getParameterCount() override { return static_cast<int32>(std::size(kListed)); }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index < 0 || index >= getParameterCount())
            return kInvalidArgument;
        std::memset(&info, 0, sizeof(info));
        const auto& listed = kListed[index];
        info.id = listed.id;
        toUtf16(listed.title, info.title, 128);
        info.flags = listed.flags;
        info.stepCount = listed.steps;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID id, ParamValue value, String128 string) override
    {
        // Sample Rate is scaled back from its normalized form, so 44100 / 192000 reads "44100".
        // The last branch cuts off instead of rounding: 0.999 reads "99%".
        if (id == kProgram)
            toUtf16(kProgramNames[programOf(value)], string, 128);
        else if (id == kSampleRate)
            toUtf16(std::to_string(std::lround(value * 192000)), string, 128);
        else
            toUtf16(std::to_string(static_cast<int>(value * 100)) + "%", string, 128);
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, char16*, ParamValue&) override { return kNotImplemented; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue getParamNormalized(ParamID id) override
    {
        switch (id) {
        case kLevel: return m_level;
        case kProgram: return m_program;
        // Buffer Size and Sample Rate are fixed figures, here 0.0625, and do not follow
        // setupProcessing. Peak and unknown ids read as 0.
        case kBufferSize: return 512.0 / 8192.0;
        case kSampleRate: return 44100.0 / 192000.0;
        default: return 0.0;
        }
    }
    // A program is chosen before the handler is told, because the host may read Level again during
    // the restart. Setting Level leaves the program as it is. Other ids are counted and change
    // nothing, yet still get kResultOk.
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        if (id == kLevel) {
            m_level = value;
        } else if (id == kProgram) {
            // The program's values are the controller's now: the host reads them again.
            choose(programOf(value));
            if (m_handler != nullptr)
                m_handler->restartComponent(kParamValuesChanged);
        } else {
            count("controller-set-unwritable");
        }
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override
    {
        // No reference is taken, so the host must keep the handler alive while it is set here.
        // Null is allowed and turns the restart off.
        m_handler = handler;
        return kResultOk;
    }
    IPlugView* createView(FIDString) override { return nullptr; }

private:
    // Sets both values for a program, from process as well as from setParamNormalized. The
    // argument must be 0 to 2, which programOf ensures. The stored program is the exact step, so a
    // request of 0.6 becomes program 1 and reads back as 0.5, with level 0.5.
    void choose(int program)
    {
        m_program = static_cast<double>(program) / (kPrograms - 1);
        m_level = kProgramLevels[program];
    }
    IComponentHandler* m_handler = nullptr;
    std::atomic<double> m_program{0.0};
    // Starts at the level of program 0, in step with m_program.
    std::atomic<double> m_level{kProgramLevels[0]};
#else
    int32 getParameterCount() override { return 1; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        // Besides id and title all fields stay zero, so Level is reported with no steps, no flags
        // and a default of 0.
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
    // The id is ignored here and in setParamNormalized, because this build lists a single
    // parameter.
    ParamValue getParamNormalized(ParamID) override { return m_level; }
    tresult setParamNormalized(ParamID, ParamValue value) override
    {
        m_level = value;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler*) override { return kResultOk; }
    IPlugView* createView(FIDString) override { return nullptr; }

private:
    // Unity gain: until the host sets a level or loads a state, the input passes unchanged.
    std::atomic<double> m_level{1.0};
#endif
};

}  // namespace

const std::vector<ClassEntry>& classTable()
{
#if defined(SIMPLE_PROGRAMS)
    constexpr const char* kName = "Corvane Test Programs";
#else
    constexpr const char* kName = "Corvane Test Level";
#endif
    // Created on the first call and kept, so the reference stays valid. The table has one class
    // only, matching the answer of getControllerClassId.
    static const std::vector<ClassEntry> table{
        {kClassId, kVstAudioEffectClass, kName,
         [](const TUID iid, void** object) { return makeAnswering<SimplePlugin>(iid, object); }}};
    return table;
}

// This plug-in has no test commands, so each name gets the -1 that stands for unknown.
std::int64_t testCommand(const std::string&, std::int64_t, std::int64_t)
{
    return -1;
}

}  // namespace corvane::vst3test

VST3TEST_EXPORTS
