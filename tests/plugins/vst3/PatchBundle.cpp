// A bundle that behaves as the instruments hosts meet every day, each habit one a careless host gets
// wrong. "Corvane Patch Synth" (Instrument|Synth), a component with a separate controller class:
//   - Its patch is the component's state (Level 0.3, Bend centred). The controller's parameters
//     start at their own defaults (Level 1.0) and learn the patch only from setComponentState, so a
//     host that pushes the controller's values into the processor renders and saves 1.0.
//   - Output: the stereo input times Level times the bend gain (0.5 + Bend), plus a held note's sine
//     at Level, bent by Bend (two semitones either way). Every parameter point takes effect from its
//     own sample offset.
//   - Its controller maps pitch bend to "Bend" and control change 7 to "Level" (IMidiMapping), on
//     every channel of its event input.
//   - "Program" changes the patch (Level 0.3, 0.6 or 0.9): the processor loads it from its queue, the
//     controller loads it into its values and restarts with kParamValuesChanged.
//   - setActive(true) takes a work buffer of 64 kB that setActive(false) gives back. A second
//     activation without a deactivation is counted and answered kResultFalse, and it loses the first
//     buffer, as plug-ins that leak at every rate change do. A set-up while active is counted too.
// Commands (tests): "edit" a b: performEdit of parameter a with b / 1000; "rename": Level becomes
// "Loudness", restart with kParamTitlesChanged; "latency" a: latency a now, restart on the calling
// thread; "latencyInBlock" a: the same from inside the next process call (the audio thread);
// "latencyInBlockPending": 1 while that call has not come yet;
// "level": the processor's Level in thousandths. Counter "level-points": the Level points it was given.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/plugins/vst3/Vst3TestKit.h"

namespace corvane::vst3test {

namespace {

// Runs a small synthesizer as two objects that keep separate values. The processor holds Level and
// Bend, which change through state loads and through the points handed to process; the controller
// holds its own Level, Bend and Program, which change through setComponentState, setState,
// setParamNormalized and edit. Two file-level pointers, set in the constructors and cleared in the
// destructors, let testCommand reach the live objects and let the processor find the controller's
// handler. Hosts create both classes through classTable. Activation and deactivation have to come
// in pairs, because the work buffer is allocated in one and freed in the other.
constexpr InterfaceId kComponentId{0x436F7276, 0x50617463, 0x68000000, 0x00000001};
constexpr InterfaceId kControllerId{0x436F7276, 0x50617463, 0x68000000, 0x00000002};
// The ids run from 1 without gaps, because the controller uses id - 1 as an index into m_values
// and reports index + 1 as the id.
constexpr ParamID kLevel = 1;
constexpr ParamID kBend = 2;
constexpr ParamID kProgram = 3;
constexpr double kPatchLevel = 0.3;
constexpr double kControllerLevel = 1.0;
// Indexed by programOf. The first entry equals kPatchLevel, so loading program 0 brings back the
// level the processor starts with.
constexpr double kProgramLevels[] = {0.3, 0.6, 0.9};
constexpr std::size_t kWorkFloats = 16384;  // 64 kB

int programOf(ParamValue value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 2.0));
}

class PatchController;
// Neither pointer owns its object. The object constructed last wins, and a destructor clears the
// pointer only if it still names the object being destroyed, so the end of an older instance does
// not hide a newer one.
PatchController* g_controller = nullptr;
class PatchComponent;
PatchComponent* g_component = nullptr;
// Declared ahead because process calls it while PatchController is still an incomplete type; the
// body has to follow that class.
IComponentHandler* handlerOfController();

class PatchComponent final : public IComponent, public IAudioProcessor, public IConnectionPoint, public Counted {
public:
    VST3TEST_COUNTED
    FUnknown* asUnknown() { return static_cast<IComponent*>(this); }
    tresult queryInterface(const TUID iid, void** object) override
    {
        // IPluginBase and FUnknown are reached by way of IComponent. Several bases derive from
        // FUnknown, so a direct conversion would be ambiguous, and one fixed path also gives the
        // same FUnknown pointer for each query.
        if (answer<IComponent>(iid, this, object) || answer<IPluginBase>(iid, static_cast<IComponent*>(this), object) ||
            answer<FUnknown>(iid, static_cast<IComponent*>(this), object) || answer<IAudioProcessor>(iid, this, object) ||
            answer<IConnectionPoint>(iid, this, object)) {
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    PatchComponent()
    {
        // With room for 64 points in each list, process can clear and refill them without growing
        // the vectors; a block with more points than that makes them allocate.
        m_levelPoints.reserve(64);
        m_bendPoints.reserve(64);
        g_component = this;
    }
    ~PatchComponent() override
    {
        // Frees the buffer if the component is destroyed while still active; after a deactivation
        // the pointer is null and the delete does nothing.
        delete[] m_work;
        if (g_component == this)
            g_component = nullptr;
    }

    tresult initialize(FUnknown*) override
    {
        // The buses exist only between initialize and terminate. Outside that span m_buses is 0,
        // so getBusCount reports none and activateBus refuses each index.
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
        // The size comes from the type TUID, since the array parameter is a pointer here and
        // sizeof(classId) would give the pointer's size.
        std::memcpy(classId, kControllerId.bytes, sizeof(TUID));
        return kResultOk;
    }
    tresult setIoMode(int32) override { return kResultOk; }
    int32 getBusCount(int32 type, int32 direction) override { return type == kAudio || direction == kInput ? m_buses : 0; }
    tresult getBusInfo(int32 type, int32 direction, int32 index, BusInfo& bus) override
    {
        // Events have an input bus only, with 16 channels to match the channels 0 to 15 that
        // getMidiControllerAssignment accepts; audio has a stereo bus each way.
        const bool found = type == kEvent ? direction == kInput && fillBusInfo(type, direction, index, m_buses, 16, "Notes", bus)
                                          : fillBusInfo(type, direction, index, m_buses, 2, direction == kInput ? "In" : "Out", bus);
        return found ? kResultOk : kInvalidArgument;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(int32 type, int32 direction, int32 index, TBool) override
    {
        return index >= 0 && index < getBusCount(type, direction) ? kResultOk : kInvalidArgument;
    }
    tresult setActive(TBool state) override
    {
        if (state != 0) {
            count("activations");
            // A non-null m_work is the only record of being active. It has to be read before the
            // allocation below, or a first activation would look like a second one.
            const bool twice = m_work != nullptr;
            if (twice)
                count("double-activations");
            m_work = new float[kWorkFloats]();  // a second activation loses the first buffer
            return twice ? kResultFalse : kResultOk;
        }
        count("deactivations");
        delete[] m_work;
        m_work = nullptr;
        return kResultOk;
    }
    tresult setState(IBStream* state) override
    {
        // Both values are read into a local array first, so a failed read leaves Level and Bend as
        // they were. The order, Level then Bend, is shared with getState and with the controller's
        // setComponentState; change all three together.
        double values[2];
        if (!readAll(state, values, sizeof(values)))
            return kResultFalse;
        m_level = values[0];
        m_bend = values[1];
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        const double values[2] = {m_level.load(), m_bend.load()};
        return writeAll(state, values, sizeof(values)) ? kResultOk : kResultFalse;
    }

    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts) override
    {
        // The counts are compared first, and with no buses the arrays are not touched, so null
        // pointers are fine in that case.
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
    uint32 getLatencySamples() override { return static_cast<uint32>(m_latency.load()); }
    tresult setupProcessing(ProcessSetup& setup) override
    {
        // The buffer again stands for the active state. The call is only counted: the new sample
        // rate is still taken over.
        if (m_work != nullptr)
            count("setup-while-active");
        // process divides by the sample rate, so zero or a negative rate is replaced with 44100.
        m_sampleRate = setup.sampleRate > 0 ? setup.sampleRate : 44100.0;
        return kResultOk;
    }
    tresult setProcessing(TBool) override { return kResultOk; }
    tresult process(ProcessData& data) override
    {
        // The exchange takes the request and resets it to -1 in one step, so one request causes
        // one restart. The new latency is stored before the handler is called, so that a host
        // asking getLatencySamples from inside the restart already gets it.
        if (const int latency = m_latencyInBlock.exchange(-1); latency >= 0) {
            m_latency = latency;
            if (auto* handler = handlerOfController())
                handler->restartComponent(kLatencyChanged);
        }
        // This block's points of Level and Bend, by offset; a program point sets the level at once.
        m_levelPoints.clear();
        m_bendPoints.clear();
        if (auto* changes = data.inputParameterChanges) {
            for (int32 i = 0; i < changes->getParameterCount(); ++i) {
                auto* queue = changes->getParameterData(i);
                const ParamID id = queue->getParameterId();
                for (int32 p = 0; p < queue->getPointCount(); ++p) {
                    int32 offset = 0;
                    ParamValue value = 0;
                    if (queue->getPoint(p, offset, value) != kResultOk)
                        continue;
                    // Program points join the Level list at their own offsets, so both kinds are
                    // played in one time order. With Level 0.8 at offset 10 and program value 1.0
                    // at offset 20, the level is 0.8 from sample 10 and 0.9 from sample 20. Only
                    // true Level points are counted.
                    if (id == kLevel) {
                        m_levelPoints.emplace_back(offset, value);
                        count("level-points");
                    }
                    else if (id == kBend)
                        m_bendPoints.emplace_back(offset, value);
                    else if (id == kProgram)
                        m_levelPoints.emplace_back(offset, kProgramLevels[programOf(value)]);
                }
            }
        }
        // Level and Program arrive in separate queues, so their merged points need sorting before
        // follow can walk them. The stable sort keeps arrival order at equal offsets, and the
        // point that arrived last wins.
        std::stable_sort(m_levelPoints.begin(), m_levelPoints.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (auto* events = data.inputEvents) {
            for (int32 i = 0; i < events->getEventCount(); ++i) {
                Event event{};
                if (events->getEvent(i, event) != kResultOk)
                    continue;
                // One note sounds at a time, and events are applied before the sample loop, so
                // they hold for the whole block. A note-off counts only for the current pitch:
                // after on 60, on 64, off 60, note 64 keeps sounding.
                if (event.type == Event::kNoteOnEvent) {
                    m_pitch = event.noteOn.pitch;
                    m_on = true;
                } else if (event.type == Event::kNoteOffEvent && event.noteOff.pitch == m_pitch) {
                    m_on = false;
                }
            }
        }
        // A parameter flush brings no audio buffers. The sample loop is then skipped, but the call
        // to follow after it still applies the points.
        const bool audio = data.numSamples > 0 && data.numInputs >= 1 && data.numOutputs >= 1 && data.inputs != nullptr &&
                           data.outputs != nullptr;
        std::size_t nextLevel = 0;
        std::size_t nextBend = 0;
        // Applies the points due at or before the given sample. The two cursors only move forward,
        // so a point is used once; with points at 0 and 32, samples 0 to 31 use the first and
        // sample 32 switches to the second.
        auto follow = [&](int32 sample) {
            for (; nextLevel < m_levelPoints.size() && m_levelPoints[nextLevel].first <= sample; ++nextLevel)
                m_level = m_levelPoints[nextLevel].second;
            for (; nextBend < m_bendPoints.size() && m_bendPoints[nextBend].first <= sample; ++nextBend)
                m_bend = m_bendPoints[nextBend].second;
        };
        for (int32 s = 0; audio && s < data.numSamples; ++s) {
            follow(s);
            const double level = m_level.load();
            const double bend = m_bend.load();
            // Phase advance per sample in radians. Bend 0.5 adds nothing; bend 1.0 adds 2
            // semitones, so pitch 69 goes from 440 Hz to about 493.9 Hz.
            const double step = 2.0 * M_PI * 440.0 * std::pow(2.0, (m_pitch - 69 + (bend - 0.5) * 4.0) / 12.0) / m_sampleRate;
            // The sine is taken before the phase advances, and silence resets the phase to 0, so a
            // note after a pause starts at zero amplitude.
            const double note = m_on ? std::sin(m_phase) : 0.0;
            m_phase = m_on ? m_phase + step : 0.0;
            const auto& in = data.inputs[0];
            const auto& out = data.outputs[0];
            for (int32 c = 0; c < std::min(out.numChannels, 2); ++c) {
                // A missing input channel counts as silence, so the note is still heard there. The
                // input sample is read before the output is written, which lets a channel use the
                // same buffer for both. With level 0.3, bend 1.0, input 0.5 and no note, the
                // result is 0.3 * 0.5 * 1.5 = 0.225.
                const double input = c < in.numChannels ? in.channelBuffers32[c][s] : 0.0;
                out.channelBuffers32[c][s] = static_cast<float>(level * (input * (0.5 + bend) + note));
            }
        }
        follow(std::numeric_limits<int32>::max());  // a flush's points and any beyond the block
        return kResultOk;
    }
    uint32 getTailSamples() override { return 0; }

    tresult connect(IConnectionPoint*) override { return kResultOk; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage*) override { return kResultOk; }

    // These three are public because testCommand reads and writes them directly, and atomic
    // because it may do so while process runs on another thread.
    std::atomic<double> m_level{kPatchLevel};
    std::atomic<int> m_latency{0};
    // -1 means no request is waiting; zero or more is the latency that the next process call will
    // announce.
    std::atomic<int> m_latencyInBlock{-1};

private:
    std::vector<std::pair<int32, ParamValue>> m_levelPoints;
    std::vector<std::pair<int32, ParamValue>> m_bendPoints;
    std::atomic<double> m_bend{0.5};
    // Owned by this object and non-null exactly while it is active.
    float* m_work = nullptr;
    int32 m_buses = 0;
    double m_sampleRate = 44100.0;
    double m_phase = 0.0;
    int m_pitch = 69;
    bool m_on = false;
};

// The values shown to the host, kept apart from the processor's. Nothing here writes to
// PatchComponent: a change reaches the sound only when the host passes it on as a parameter point
// or as state.
class PatchController final : public IEditController, public IConnectionPoint, public IMidiMapping, public Counted {
public:
    VST3TEST_COUNTED
    FUnknown* asUnknown() { return static_cast<IEditController*>(this); }
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (answer<IEditController>(iid, this, object) || answer<IPluginBase>(iid, static_cast<IEditController*>(this), object) ||
            answer<FUnknown>(iid, static_cast<IEditController*>(this), object) || answer<IConnectionPoint>(iid, this, object) ||
            answer<IMidiMapping>(iid, this, object)) {
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    PatchController() { g_controller = this; }
    ~PatchController() override
    {
        if (g_controller == this)
            g_controller = nullptr;
    }

    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override
    {
        // After this handlerOfController returns null, so neither process nor the test commands
        // call a handler the host may have released.
        m_handler = nullptr;
        return kResultOk;
    }
    tresult setComponentState(IBStream* state) override
    {
        double values[2];
        if (!readAll(state, values, sizeof(values)))
            return kResultFalse;
        // Only Level and Bend come from the component's state; the Program value keeps what it
        // had.
        m_values[0] = values[0];
        m_values[1] = values[1];
        count("setComponentState");
        return kResultOk;
    }
    // Its own state: the program shown.
    tresult setState(IBStream* state) override
    {
        double value = 0;
        if (!readAll(state, &value, sizeof(value)))
            return kResultFalse;
        // Stores the program value alone and does not load that program's Level, so restoring this
        // state cannot overwrite a Level taken from setComponentState.
        m_values[2] = value;
        count("controller-setState");
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        const double value = m_values[2];
        return writeAll(state, &value, sizeof(value)) ? kResultOk : kResultFalse;
    }
    int32 getParameterCount() override { return 3; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index < 0 || index > 2)
            return kInvalidArgument;
        // Fields not set below, such as the units and the short title, have to read as zero or
        // empty.
        std::memset(&info, 0, sizeof(info));
        static const char* const kTitles[] = {"Level", "Bend", "Program"};
        info.id = static_cast<ParamID>(index + 1);
        // Level's title comes from the member, so that a host asking again after rename gets the
        // new text.
        toUtf16(index == 0 ? m_levelTitle : kTitles[index], info.title, 128);
        info.defaultNormalizedValue = index == 0 ? kControllerLevel : index == 1 ? 0.5 : 0.0;
        // Two steps mean three positions, 0, 0.5 and 1, which programOf turns into 0, 1 and 2.
        info.stepCount = index == 2 ? 2 : 0;
        info.flags = index == 2 ? ParameterInfo::kIsProgramChange | ParameterInfo::kCanAutomate : ParameterInfo::kCanAutomate;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID id, ParamValue value, String128 string) override
    {
        // Programs are shown counting from one, so 0.5 reads "Patch 2"; Level and Bend are shown
        // as rounded percentages, so 0.3 reads "30 %".
        if (id == kProgram)
            toUtf16("Patch " + std::to_string(programOf(value) + 1), string, 128);
        else
            toUtf16(std::to_string(std::lround(value * 100)) + " %", string, 128);
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, char16*, ParamValue&) override { return kNotImplemented; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue getParamNormalized(ParamID id) override { return id >= 1 && id <= 3 ? m_values[id - 1].load() : 0.0; }
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        if (id < 1 || id > 3)
            return kInvalidArgument;
        m_values[id - 1] = value;
        if (id == kProgram) {
            // Level is replaced before the restart, because the host may read the values again
            // from inside that call. Program value 0.5 gives Level 0.6.
            m_values[0] = kProgramLevels[programOf(value)];
            if (m_handler != nullptr)
                m_handler->restartComponent(kParamValuesChanged);
        }
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override
    {
        // Kept as a plain pointer without taking a reference, so it is usable only as long as the
        // host keeps the handler alive.
        m_handler = handler;
        return kResultOk;
    }
    IPlugView* createView(FIDString) override { return nullptr; }

    tresult connect(IConnectionPoint*) override { return kResultOk; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage*) override { return kResultOk; }

    tresult getMidiControllerAssignment(int32 busIndex, std::int16_t channel, CtrlNumber controller, ParamID& id) override
    {
        // On refusal id is left untouched, so the caller must check the result before using it.
        if (busIndex != 0 || channel < 0 || channel > 15)
            return kResultFalse;
        if (controller == kPitchBend)
            id = kBend;
        else if (controller == 7)
            id = kLevel;
        else
            return kResultFalse;
        return kResultOk;
    }

    // Acts as a user's gesture in an editor would: begin, perform, end, in that order. The value
    // is stored first, so a host that reads it back during performEdit sees the new one. It does
    // not go through setParamNormalized, so editing Program here neither loads a Level nor
    // restarts the component.
    tresult edit(ParamID id, double value)
    {
        if (m_handler == nullptr || id < 1 || id > 3)
            return kResultFalse;
        m_handler->beginEdit(id);
        m_values[id - 1] = value;
        const tresult result = m_handler->performEdit(id, value);
        m_handler->endEdit(id);
        return result;
    }
    tresult rename()
    {
        // Changed before the restart, so titles read during the call are already new. The title
        // stays changed even when there is no handler and the result is kResultFalse.
        m_levelTitle = "Loudness";
        return m_handler != nullptr ? m_handler->restartComponent(kParamTitlesChanged) : kResultFalse;
    }
    IComponentHandler* handler() const { return m_handler; }

private:
    // Ordered by parameter id: Level, Bend, Program.
    std::atomic<double> m_values[3] = {kControllerLevel, 0.5, 0.0};
    const char* m_levelTitle = "Level";
    IComponentHandler* m_handler = nullptr;
};

IComponentHandler* handlerOfController()
{
    return g_controller != nullptr ? g_controller->handler() : nullptr;
}

}  // namespace

const std::vector<ClassEntry>& classTable()
{
    // Built on the first call and kept for the life of the module, so the returned reference stays
    // valid. Each creation function makes a new object and hands it out through the interface
    // asked for.
    static const std::vector<ClassEntry> table{
        {kComponentId, kVstAudioEffectClass, "Corvane Patch Synth",
         [](const TUID iid, void** object) { return makeAnswering<PatchComponent>(iid, object); }, "Instrument|Synth"},
        {kControllerId, kVstComponentControllerClass, "Corvane Patch Synth Controller",
         [](const TUID iid, void** object) { return makeAnswering<PatchController>(iid, object); }},
    };
    return table;
}

// Returns -1 for an unknown name or when the object a command needs does not exist; otherwise the
// command's own result. Values travel as integers, so an edit with b = 750 sets 0.75.
std::int64_t testCommand(const std::string& name, std::int64_t a, std::int64_t b)
{
    if (name == "edit")
        return g_controller != nullptr ? g_controller->edit(static_cast<ParamID>(a), static_cast<double>(b) / 1000.0) : -1;
    if (name == "rename")
        return g_controller != nullptr ? g_controller->rename() : -1;
    // Without a component or a handler this falls through to the final -1, and the latency stays
    // unchanged.
    if (name == "latency" && g_component != nullptr && handlerOfController() != nullptr) {
        g_component->m_latency = static_cast<int>(a);
        return handlerOfController()->restartComponent(kLatencyChanged);
    }
    if (name == "latencyInBlock" && g_component != nullptr) {
        // Only leaves the request; the next process call carries it out. A negative value
        // withdraws a request still waiting.
        g_component->m_latencyInBlock = static_cast<int>(a);
        return kResultOk;
    }
    if (name == "latencyInBlockPending")
        return g_component != nullptr && g_component->m_latencyInBlock.load() >= 0 ? 1 : 0;
    // Rounded rather than cut off, so a level of 0.3 is reported as 300 despite its inexact binary
    // form.
    if (name == "level")
        return g_component != nullptr ? std::lround(g_component->m_level.load() * 1000.0) : -1;
    return -1;
}

}  // namespace corvane::vst3test

VST3TEST_EXPORTS
