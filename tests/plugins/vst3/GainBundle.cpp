// The gain test bundle: a stereo gain (parameter "Gain", the factor itself) with a reported latency
// (parameter "Latency", 1000 samples at 1), a separate controller that tells the component its
// latency through the connection points and restarts it, both states, and an X11 view that lives on
// the frame's run loop. Built as three modules: gain (one audio class), twoClasses (two audio
// classes around the controller class) and brokenNoAudioClass (the controller class alone).
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/plugins/vst3/Vst3TestKit.h"

namespace corvane::vst3test {

namespace {

// The two processor ids lead to the same class and differ only in their last word. kControllerId
// serves twice, in the class table and in getControllerClassId, and both must match for a host to
// find the controller.
constexpr InterfaceId kProcessorId{0x436F7276, 0x47616E31, 0x50726F63, 0x00000001};
constexpr InterfaceId kProcessorBId{0x436F7276, 0x47616E31, 0x50726F63, 0x00000002};
constexpr InterfaceId kControllerId{0x436F7276, 0x47616E31, 0x436F6E74, 0x00000001};
constexpr ParamID kGain = 100;
constexpr ParamID kLatency = 101;
// Samples at normalized 1. latencyOf multiplies by it and GainProcessor::notify divides by it, so
// the two stay inverse only while they share it.
constexpr int kLatencyRange = 1000;
#if defined(GAIN_SPARE_PARAMETERS)
constexpr int kSpare = GAIN_SPARE_PARAMETERS;  // parameters the processor ignores, for the bench
#else
constexpr int kSpare = 0;
#endif
// Spares take the ids from 200 to 200 + kSpare - 1, clear of the two real ones. With kSpare at 0
// the range checks below match no id.
constexpr ParamID kFirstSpare = 200;

int latencyOf(double normalized)
{
    return static_cast<int>(std::lround(std::clamp(normalized, 0.0, 1.0) * kLatencyRange));
}

// Gain arrives through setState and the parameter queues of process, latency through setState and
// the controller's message. The values are atomic because a host may run process on its audio
// thread while it calls the rest from another. Each value is atomic by itself; gain and latency
// are not updated as a pair.
class GainProcessor final : public IComponent, public IAudioProcessor, public IConnectionPoint, public Counted {
public:
    VST3TEST_COUNTED
    FUnknown* asUnknown() { return static_cast<IComponent*>(this); }
    tresult queryInterface(const TUID iid, void** object) override
    {
        // Several bases bring an FUnknown of their own, so the cast through IComponent picks one.
        // Callers compare FUnknown pointers to tell objects apart, so the answer has to be the
        // same each time.
        if (answer<IComponent>(iid, this, object) || answer<IPluginBase>(iid, this, object) ||
            answer<FUnknown>(iid, static_cast<IComponent*>(this), object) || answer<IAudioProcessor>(iid, this, object) ||
            answer<IConnectionPoint>(iid, this, object)) {
            // The caller receives a reference of its own and has to release it.
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    ~GainProcessor() override { count("processor-deleted"); }

    // IPluginBase, IComponent
    tresult initialize(FUnknown* context) override
    {
        count("component-initialize");
        void* host = nullptr;
        // The context is queried just to record whether the host offers IHostApplication. A
        // successful query hands out a reference, so it is given back at once.
        if (context != nullptr && context->queryInterface(IHostApplication::iid.bytes, &host) == kResultOk) {
            count("host-application-found");
            static_cast<IHostApplication*>(host)->release();
        }
        return kResultOk;
    }
    tresult terminate() override
    {
        log("component-terminate");
        return kResultOk;
    }
    tresult getControllerClassId(TUID classId) override
    {
        // The size is taken from the type, since the array parameter itself has decayed to a
        // pointer.
        std::memcpy(classId, kControllerId.bytes, sizeof(TUID));
        return kResultOk;
    }
    tresult setIoMode(int32) override { return kResultOk; }
    int32 getBusCount(int32 type, int32) override { return type == kAudio ? 1 : 0; }
    tresult getBusInfo(int32 type, int32 direction, int32 index, BusInfo& bus) override
    {
        // One stereo audio bus in each direction; other bus types are refused, in line with
        // getBusCount.
        return type == kAudio && fillBusInfo(type, direction, index, 1, 2, direction == kInput ? "In" : "Out", bus)
                   ? kResultOk
                   : kInvalidArgument;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(int32, int32, int32, TBool) override { return kResultOk; }
    tresult setActive(TBool state) override
    {
        m_active = state != 0;
        log(state ? "active" : "inactive");
        return kResultOk;
    }
    tresult setState(IBStream* state) override
    {
        // The state is two raw doubles, gain and then normalized latency, as getState writes them.
        // A stream that is too short is refused before any member changes.
        double values[2];
        if (!readAll(state, values, sizeof(values)))
            return kResultFalse;
        m_gain = values[0];
        m_latency = latencyOf(values[1]);
        // The normalized value is kept beside the sample count so that getState returns what was
        // loaded: 0.2504 runs as 250 samples but is saved as 0.2504, not 0.25.
        m_latencyValue = values[1];
        count("component-setState");
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        const double values[2] = {m_gain.load(), m_latencyValue.load()};
        return writeAll(state, values, sizeof(values)) ? kResultOk : kResultFalse;
    }

    // IAudioProcessor
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts) override
    {
        count("setBusArrangements");
        // The counts are compared first, so the arrays are not read when a host offers no bus.
        if (numIns != 1 || numOuts != 1 || inputs[0] != speaker::kStereo || outputs[0] != speaker::kStereo)
            return kResultFalse;
        return kResultOk;
    }
    tresult getBusArrangement(int32, int32 index, SpeakerArrangement& arrangement) override
    {
        if (index != 0)
            return kInvalidArgument;
        arrangement = speaker::kStereo;
        return kResultOk;
    }
    tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 getLatencySamples() override { return static_cast<uint32>(m_latency.load()); }
    tresult setupProcessing(ProcessSetup& setup) override
    {
        // The setup is only recorded for the tests; process goes by the numSamples of each block.
        setValue("block-size", setup.maxSamplesPerBlock);
        setValue("sample-rate", static_cast<std::int64_t>(setup.sampleRate));
        return kResultOk;
    }
    tresult setProcessing(TBool state) override
    {
        m_processing = state != 0;
        log(state ? "processing" : "not-processing");
        return kResultOk;
    }
    // Parameter changes are taken in before the audio is looked at, so a block that carries
    // nothing else still updates the gain. The gain is then fixed for the whole block, whatever
    // the offsets of its points.
    tresult process(ProcessData& data) override
    {
        // What the last block carried, for the tests (read after the block).
        int queues = 0;
        int points = 0;
        int offsets = 0;
        if (auto* changes = data.inputParameterChanges) {
            queues = changes->getParameterCount();
            for (int32 i = 0; i < queues; ++i) {
                auto* queue = changes->getParameterData(i);
                if (queue == nullptr)
                    continue;
                int32 offset = 0;
                ParamValue value = 0;
                // Each point is visited, not just the last, so that the totals cover the full
                // queue. Gain points of 0.2 at offset 0 and 0.8 at offset 31 add 2 to the points
                // and 31 to the offsets, and the block plays at 0.8.
                for (int32 p = 0; p < queue->getPointCount(); ++p) {
                    if (queue->getPoint(p, offset, value) != kResultOk)
                        continue;
                    ++points;
                    offsets += offset;
                    // Latency is not taken from here: a queue for it is counted, but the value
                    // reaches the component through notify.
                    if (queue->getParameterId() == kGain)
                        m_gain = value;
                }
            }
        }
        // -1 tells a block without a change list from one whose list is empty, which gives 0.
        m_lastQueues = data.inputParameterChanges != nullptr ? queues : -1;
        m_lastPoints = points;
        m_lastOffsets = offsets;
        // Counted ahead of the early return, so blocks that carry only parameters are included.
        m_blocks++;
        const float gain = static_cast<float>(m_gain.load());
        // Both setActive and setProcessing must have been switched on; until then the output is
        // written as silence, which lets a test notice a skipped call.
        const bool sounding = m_active && m_processing;
        // A block without audio (numSamples 0, no buffers) only carries parameter changes.
        if (data.numSamples == 0 || data.numInputs < 1 || data.numOutputs < 1 || data.inputs == nullptr ||
            data.outputs == nullptr)
            return kResultOk;
        // Limited by both buses' channel counts, so no channel pointer is fetched beyond what
        // either side provides.
        for (int c = 0; c < std::min({2, data.inputs[0].numChannels, data.outputs[0].numChannels}); ++c) {
            const float* in = data.inputs[0].channelBuffers32[c];
            float* out = data.outputs[0].channelBuffers32[c];
            for (int32 s = 0; s < data.numSamples; ++s)
                out[s] = sounding ? in[s] * gain : 0.0f;
        }
        return kResultOk;
    }
    uint32 getTailSamples() override { return 0; }

    // IConnectionPoint
    tresult connect(IConnectionPoint* other) override
    {
        log("component-connect");
        m_peer = other;
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override
    {
        log("component-disconnect");
        m_peer = nullptr;
        return kResultOk;
    }
    tresult notify(IMessage* message) override
    {
        int64 samples = 0;
        // Each condition relies on the one before it: the message exists, it is the right one, and
        // it holds the number. Other messages change nothing and are still answered with
        // kResultOk.
        if (message != nullptr && std::strcmp(message->getMessageID(), "latency") == 0 &&
            message->getAttributes()->getInt("samples", samples) == kResultOk) {
            m_latency = static_cast<int>(samples);
            // The inverse of latencyOf: 250 samples become 0.25, so a latency set in the
            // controller is also in the component's next saved state. The cast comes before the
            // division to keep the fraction.
            m_latencyValue = static_cast<double>(samples) / kLatencyRange;
        }
        return kResultOk;
    }

    // Static so that testCommand can read them without an instance. Where a module runs several
    // processors, the first three describe whichever ran last, while m_blocks adds up the blocks
    // of all of them.
    static std::atomic<int> m_lastQueues;
    static std::atomic<int> m_lastPoints;
    static std::atomic<int> m_lastOffsets;
    static std::atomic<int> m_blocks;

private:
    std::atomic<double> m_gain{0.5};
    std::atomic<double> m_latencyValue{0.0};
    std::atomic<int> m_latency{0};
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_processing{false};
    IConnectionPoint* m_peer = nullptr;
};

std::atomic<int> GainProcessor::m_lastQueues{0};
std::atomic<int> GainProcessor::m_lastPoints{0};
std::atomic<int> GainProcessor::m_lastOffsets{0};
std::atomic<int> GainProcessor::m_blocks{0};

class GainController;
// The controller constructed last, through which testCommand reaches a live object. It holds no
// reference, and the destructor clears it.
GainController* g_controller = nullptr;

// attached opens a display connection, a window and a timer, and removed gives them up again. The
// size is kept apart from the window, so getSize and onSize also work while the view is not
// attached.
class GainView final : public IPlugView, public ITimerHandler, public Counted {
public:
    VST3TEST_COUNTED
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (answer<IPlugView>(iid, this, object) || answer<FUnknown>(iid, static_cast<IPlugView*>(this), object) ||
            answer<ITimerHandler>(iid, this, object)) {
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    GainView() { s_view = this; }
    ~GainView() override
    {
        // A newer view may already have taken the pointer, and the end of an older one must not
        // clear it.
        if (s_view == this)
            s_view = nullptr;
        count("view-deleted");
    }

    tresult isPlatformTypeSupported(FIDString type) override
    {
        return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
    }
    tresult attached(void* parent, FIDString type) override
    {
        // This check has to come first, because the parent pointer is read as an X11 window id
        // below.
        if (isPlatformTypeSupported(type) != kResultTrue)
            return kResultFalse;
        // The view has its own connection to the X server, so it can close it in removed without
        // touching the host's.
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr)
            return kResultFalse;
        m_window = XCreateSimpleWindow(m_display, reinterpret_cast<::Window>(parent), 0, 0, static_cast<unsigned>(m_width),
                                       static_cast<unsigned>(m_height), 0, 0, 0x336699);
        XMapWindow(m_display, m_window);
        // Waits until the server has handled the create and map requests. Only then is the window
        // id published, since a test may look it up over another connection, where an id still in
        // the queue would be unknown.
        XSync(m_display, False);
        setValue("view-window", static_cast<std::int64_t>(m_window));
        void* loop = nullptr;
        // The run loop is found through the frame, so setFrame has to come before attached.
        // Without a frame or a run loop the view still opens, but onTimer is never registered.
        if (m_frame != nullptr && m_frame->queryInterface(IRunLoop::iid.bytes, &loop) == kResultOk && loop != nullptr) {
            m_runLoop = static_cast<IRunLoop*>(loop);
            // The interval is in milliseconds, so about 50 ticks a second.
            m_runLoop->registerTimer(this, 20);
        }
        return kResultOk;
    }
    tresult removed() override
    {
        // The timer goes first, so that no tick can reach a view whose window is gone.
        if (m_runLoop != nullptr)
            m_runLoop->unregisterTimer(this);
        m_runLoop = nullptr;
        // Skipped when attached failed to open a display or removed has already run, as the
        // pointer is null in both cases.
        if (m_display != nullptr) {
            XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
        m_display = nullptr;
        m_window = 0;
        setValue("view-window", 0);
        count("view-removed");
        return kResultOk;
    }
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16, std::int16_t, std::int16_t) override { return kResultFalse; }
    tresult onKeyUp(char16, std::int16_t, std::int16_t) override { return kResultFalse; }
    tresult getSize(ViewRect* size) override
    {
        *size = ViewRect{0, 0, m_width, m_height};
        return kResultOk;
    }
    tresult onSize(ViewRect* size) override
    {
        // Stored even when no window is open yet, so that attached later creates the window at
        // this size.
        m_width = size->getWidth();
        m_height = size->getHeight();
        count("onSize");
        setValue("onSize-width", m_width);
        setValue("onSize-height", m_height);
        if (m_width <= 0 || m_height <= 0)
            count("onSize-empty");
        if (m_display != nullptr) {
            // X11 rejects a width or height of 0, so the window gets at least 1: a rectangle of 0
            // x 50 gives a window of 1 x 50, while m_width stays 0 and getSize reports it so.
            XResizeWindow(m_display, m_window, static_cast<unsigned>(std::max(m_width, 1)), static_cast<unsigned>(std::max(m_height, 1)));
            XSync(m_display, False);
        }
        return kResultOk;
    }
    tresult onFocus(TBool) override { return kResultOk; }
    tresult setFrame(IPlugFrame* frame) override
    {
        m_frame = frame;
        return kResultOk;
    }
    tresult canResize() override { return kResultTrue; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }

    void onTimer() override { count("view-ticks"); }

    // Only asks the host. The stored size and the window change when the host answers by calling
    // onSize, so a refused request leaves both as they were.
    tresult requestResize(int32 width, int32 height)
    {
        ViewRect rect{0, 0, width, height};
        return m_frame != nullptr ? m_frame->resizeView(this, &rect) : kResultFalse;
    }

    static GainView* s_view;

private:
    IPlugFrame* m_frame = nullptr;
    IRunLoop* m_runLoop = nullptr;
    Display* m_display = nullptr;
    ::Window m_window = 0;
    int32 m_width = 200;
    int32 m_height = 100;
};

GainView* GainView::s_view = nullptr;

// Keeps its own copy of the values, apart from the processor's. Gain reaches the processor through
// the host, as parameter changes; latency goes directly, as a message from setParamNormalized.
class GainController final : public IEditController, public IConnectionPoint, public Counted {
public:
    VST3TEST_COUNTED
    FUnknown* asUnknown() { return static_cast<IEditController*>(this); }
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (answer<IEditController>(iid, this, object) || answer<IPluginBase>(iid, this, object) ||
            answer<FUnknown>(iid, static_cast<IEditController*>(this), object) || answer<IConnectionPoint>(iid, this, object)) {
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    GainController() { g_controller = this; }
    ~GainController() override
    {
        // Only if no later controller has replaced this one.
        if (g_controller == this)
            g_controller = nullptr;
    }

    tresult initialize(FUnknown*) override
    {
        count("controller-initialize");
        return kResultOk;
    }
    tresult terminate() override
    {
        log("controller-terminate");
        return kResultOk;
    }
    tresult setComponentState(IBStream*) override
    {
        // Counted without reading the stream, so the values here change only through setState,
        // setParamNormalized and edit.
        count("setComponentState");
        return kResultOk;
    }
    tresult setState(IBStream* state) override
    {
        // Same layout as the component's state: gain, then normalized latency. Loading it updates
        // this copy alone; no message is sent and no restart is requested.
        double values[2];
        if (!readAll(state, values, sizeof(values)))
            return kResultFalse;
        m_values[0] = values[0];
        m_values[1] = values[1];
        count("controller-setState");
        return kResultOk;
    }
    tresult getState(IBStream* state) override
    {
        const double values[2] = {m_values[0].load(), m_values[1].load()};
        return writeAll(state, values, sizeof(values)) ? kResultOk : kResultFalse;
    }
    int32 getParameterCount() override { return 2 + kSpare; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index < 0 || index >= getParameterCount())
            return kInvalidArgument;
        // Fields not set below stay 0, which means a continuous parameter in the root unit. For
        // the spares it also means a default of 0 and no automation flag.
        std::memset(&info, 0, sizeof(info));
        if (index >= 2) {
            // The first spare has index 2, id 200 and the title "Spare 1".
            info.id = kFirstSpare + static_cast<ParamID>(index - 2);
            toUtf16("Spare " + std::to_string(index - 1), info.title, 128);
            return kResultOk;
        }
        info.id = index == 0 ? kGain : kLatency;
        toUtf16(index == 0 ? "Gain" : "Latency", info.title, 128);
        toUtf16(index == 0 ? "x" : "samples", info.units, 128);
        info.defaultNormalizedValue = index == 0 ? 0.5 : 0.0;
        info.flags = ParameterInfo::kCanAutomate;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID id, ParamValue value, String128 string) override
    {
        char text[64];
        // Gain is shown as the factor itself, 0.5 as "0.50"; latency in whole samples, 0.25 as
        // "250".
        if (id == kGain)
            std::snprintf(text, sizeof(text), "%.2f", value);
        else if (id == kLatency)
            std::snprintf(text, sizeof(text), "%d", latencyOf(value));
        else if (id >= kFirstSpare && id < kFirstSpare + kSpare)
            std::snprintf(text, sizeof(text), "%.3f", value);
        else
            return kInvalidArgument;
        toUtf16(text, string, 128);
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, char16*, ParamValue&) override { return kNotImplemented; }
    // Plain and normalized values are the same for all parameters. Latency in samples exists only
    // in the display text and in the message to the component.
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue getParamNormalized(ParamID id) override
    {
        if (id >= kFirstSpare && id < kFirstSpare + kSpare)
            return m_spare[id - kFirstSpare];
        // Ids that are not known read as 0.
        return id == kGain ? m_values[0].load() : id == kLatency ? m_values[1].load() : 0.0;
    }
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        count("setParamNormalized");
        if (id == kGain) {
            m_values[0] = value;
        } else if (id == kLatency) {
            m_values[1] = value;
            // The component has to hear of the new latency before the restart below: a host
            // answers kLatencyChanged by asking getLatencySamples, which would otherwise still
            // give the old number. A value of 0.25 sends 250 samples.
            if (m_peer != nullptr) {
                auto* message = new Message();
                message->setMessageID("latency");
                message->setInt("samples", latencyOf(value));
                m_peer->notify(message);
                // Gives up the creator's reference; a receiver that wants to keep the message
                // needs one of its own.
                message->release();
            }
            if (m_handler != nullptr)
                m_handler->restartComponent(kLatencyChanged);
        } else if (id >= kFirstSpare && id < kFirstSpare + kSpare) {
            m_spare[id - kFirstSpare] = value;
        } else {
            return kInvalidArgument;
        }
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override
    {
        m_handler = handler;
        return kResultOk;
    }
    IPlugView* createView(FIDString name) override
    {
        if (name == nullptr || std::strcmp(name, kEditorViewName) != 0)
            return nullptr;
        return new GainView();
    }

    tresult connect(IConnectionPoint* other) override
    {
        log("controller-connect");
        // Kept without a reference, so it may be used only until disconnect, which sets it back to
        // null; setParamNormalized checks for that.
        m_peer = other;
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override
    {
        log("controller-disconnect");
        m_peer = nullptr;
        return kResultOk;
    }
    tresult notify(IMessage*) override { return kResultOk; }

    // Plays a user's gesture in the editor: begin, perform and end must come in this order, as a
    // host uses the outer two to group the edit for undo and automation. The result is the host's
    // answer to performEdit.
    tresult edit(ParamID id, double value)
    {
        if (m_handler == nullptr)
            return kResultFalse;
        m_handler->beginEdit(id);
        // Stored before performEdit, so a host that reads the gain back during the call gets the
        // new value. Other ids are only reported to the host; their copy here waits for
        // setParamNormalized.
        if (id == kGain)
            m_values[0] = value;
        const tresult result = m_handler->performEdit(id, value);
        m_handler->endEdit(id);
        return result;
    }

private:
    std::atomic<double> m_values[2] = {0.5, 0.0};
    // An array may not have length 0, so one unused element remains when there are no spares.
    std::atomic<double> m_spare[kSpare > 0 ? kSpare : 1] = {};
    IComponentHandler* m_handler = nullptr;
    IConnectionPoint* m_peer = nullptr;
};

}  // namespace

// All three entries are built in each variant, and the build flag decides which of them the module
// offers. The table is static, so the returned reference stays valid.
const std::vector<ClassEntry>& classTable()
{
    static const ClassEntry processor{kProcessorId, kVstAudioEffectClass, "Corvane Test Gain",
                                      [](const TUID iid, void** object) { return makeAnswering<GainProcessor>(iid, object); }};
    static const ClassEntry processorB{kProcessorBId, kVstAudioEffectClass, "Corvane Test Gain B",
                                       [](const TUID iid, void** object) { return makeAnswering<GainProcessor>(iid, object); }};
    static const ClassEntry controller{kControllerId, kVstComponentControllerClass, "Corvane Test Gain Controller",
                                       [](const TUID iid, void** object) { return makeAnswering<GainController>(iid, object); }};
#if defined(GAIN_TWO_CLASSES)
    // The controller sits between the two audio classes, so a host that stops at the first class
    // that is not audio misses the second one.
    static const std::vector<ClassEntry> table{processor, controller, processorB};
#elif defined(GAIN_NO_AUDIO_CLASS)
    static const std::vector<ClassEntry> table{controller};
#else
    static const std::vector<ClassEntry> table{processor, controller};
#endif
    return table;
}

// Answers -1 for an unknown command and also when no controller or view exists. "edit" with a =
// 100 and b = 750 sets the gain to 0.75; "edit" and "resize" return the host's result code.
std::int64_t testCommand(const std::string& name, std::int64_t a, std::int64_t b)
{
    if (name == "edit")  // performEdit of parameter a with value b / 1000
        return g_controller != nullptr ? g_controller->edit(static_cast<ParamID>(a), static_cast<double>(b) / 1000.0) : -1;
    if (name == "resize")
        return GainView::s_view != nullptr ? GainView::s_view->requestResize(static_cast<int32>(a), static_cast<int32>(b)) : -1;
    if (name == "lastQueues")
        return GainProcessor::m_lastQueues;
    if (name == "lastPoints")
        return GainProcessor::m_lastPoints;
    if (name == "lastOffsets")
        return GainProcessor::m_lastOffsets;
    if (name == "blocks")
        return GainProcessor::m_blocks;
    return -1;
}

}  // namespace corvane::vst3test

VST3TEST_EXPORTS
