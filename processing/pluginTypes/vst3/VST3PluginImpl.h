#pragma once
// The format implementation of a VST 3 plug-in loaded into this process. It settles which audio class
// of the module it hosts, creates the plug-in's component, processor and controller, maps the
// controller's parameters onto the node's in both directions, runs the processor with parameter
// changes, MIDI events and the host's time, shows the plug-in's view in a toolkit window and keeps
// the plug-in's two states as one blob. Towards the plug-in it is the host: its component handler
// (grouped edits, the dirty mark, restarts) and its plug-in frame (which also offers the Linux run
// loop), with a host context that is the host application (its name; messages and attribute lists
// it makes). A processor is handed only the parameter queues that hold points in a block.
//
// As hosts do: once both halves are initialised and connected the controller is given the
// component's state, and a restored state goes to the component, then (the same bytes) to the
// controller's setComponentState, then to the controller. The processor hears only of real edits
// (the node's parameters set by a user, a connection or the host, the controller's performEdit, MIDI
// controllers the controller maps), never of the values the controller shows after open or restore.
// Activation is counted: set-up happens inactive, and the plug-in is never activated twice without
// a deactivation between. A restart re-reads what its flags name (values, titles, latency, the MIDI
// mapping).
//
// Threads: process and processMidi on the audio thread, which never locks or allocates here: values
// for the processor are posted by any thread into one atomic slot per parameter, and the audio thread
// moves them into the input change list at the start of a block. The plug-in's output changes and
// its mapped MIDI controllers set the node's parameters on the audio thread; the controller hears of
// changes made on the audio thread (those, parameter connections, a host's automation: a thread
// marked by processing::AudioThread, or the one inside this plug-in's block), and a
// restart the plug-in asks for on the audio thread is served, off the audio thread: on the window
// thread (editorIdle) while the plug-in's view is open, else on the hand-over thread, and always
// before a state is taken. The editor operations and the run loop on the window thread; the rest on
// the thread that changes or saves the graph. The plug-in's handler calls may come from any thread.
// Display texts come from the controller only off the audio thread, once it has the value they
// belong to: a value changed on the audio thread gets its text when the controller catches up, and
// views that showed the value already follow the text by the parameter's display revision.
// Before a state is taken, edits no block has delivered yet reach the processor in a flush (no
// samples, no buffers) made between blocks; a block that meets that flush under way is silent.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "com/Serializable.h"
#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IConnectionPoint.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IPlugView.h"
#include "processing/base/HandOver.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/pluginTypes/OS_VSTPlugNode3x.h"
#include "processing/pluginTypes/vst3/VST3RunLoop.h"

namespace vardun::dsp {
class Vst3MidiAdapter;
}

namespace platform::vst3 {
class IConnectionPoint;
}

namespace kel::processing {

class VST3ParameterChanges;

class VST3PluginImpl : public APluginImpl,
                       public platform::vst3::IComponentHandler,
                       public platform::vst3::IComponentHandler2,
                       public platform::vst3::IPlugFrame,
                       public com::Serializable,
                       public ::processing::OS_VSTPlugNode3x {
public:
    using ClassList = std::vector<std::pair<std::string, std::string>>;

    /// Loads the module and settles the class. std::runtime_error "no plugins found" without module,
    /// factory or audio class, or for a class id that is not 32 hexadecimal digits;
    /// processing::ShellPluginException when the module holds several classes and the location names
    /// none.
    VST3PluginImpl(const std::shared_ptr<IHostInfo>& hostInfo, ParameterList* parameters, const std::string& location);
    ~VST3PluginImpl() override;

    // --- APluginImpl: set-up -------------------------------------------------------------------
    void setAudioConfig() override;
    void suspend() override;
    void resume() override;
    void open() override;
    void close() override;
    /// The channels of every audio bus, summed (arrangements read at open).
    int getNumInputs() override;
    int getNumOutputs() override;

    // --- APluginImpl: editor -------------------------------------------------------------------
    bool hasEditor() override { return true; }
    void setEditorWindow(WindowPtr) override {}
    void openEditor(WindowPtr window) override;
    void closeEditor(WindowPtr window) override;
    /// Tells the controller the values changed on the audio thread since the last call and serves the
    /// restarts asked for on the audio thread. Window thread.
    void editorIdle() override;
    bool isLoaded() override;

    // --- APluginImpl: programs -----------------------------------------------------------------
    int getNumPrograms() override { return 0; }
    std::string getProgramName(int) override { return {}; }
    void setProgram(int) override {}
    int getProgram() override { return -1; }

    // --- APluginImpl: MIDI, audio, information, state ------------------------------------------
    bool acceptsMidi() override { return m_acceptsMidi.load(std::memory_order_relaxed); }
    void processMidi(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) noexcept override;
    int getLatency() override;
    void fillPluginInfo(::processing::PluginInfo& info) override;
    void process(float** inputs, float** outputs, int count) noexcept override;
    State getState() override;
    void setState(int size, const void* data) override;

    // --- Host side: component handler and plug-in frame (no exception leaves them) --------------
    platform::vst3::tresult queryInterface(const platform::vst3::TUID iid, void** object) override;
    platform::vst3::uint32 addRef() override { return 1; }
    platform::vst3::uint32 release() override { return 1; }
    platform::vst3::tresult beginEdit(platform::vst3::ParamID) override { return platform::vst3::kResultOk; }
    platform::vst3::tresult performEdit(platform::vst3::ParamID id, platform::vst3::ParamValue value) override;
    platform::vst3::tresult endEdit(platform::vst3::ParamID) override { return platform::vst3::kResultOk; }
    /// Re-reads what the flags name: the parameters' values (the node's parameters follow, the
    /// processor is not told) and titles, the MIDI mapping, the latency ("process delay" when it
    /// changed). Other flags are ignored. Asked on the audio thread, it is served later off it.
    platform::vst3::tresult restartComponent(platform::vst3::int32 flags) override;
    platform::vst3::tresult resizeView(platform::vst3::IPlugView* view, platform::vst3::ViewRect* newSize) override;
    /// Marks the plug-in's state as changed (isDirty); a save clears the mark.
    platform::vst3::tresult setDirty(platform::vst3::TBool state) override;
    /// The editor is opened by the node's window, not on the plug-in's request.
    platform::vst3::tresult requestOpenEditor(platform::vst3::FIDString) override { return platform::vst3::kResultFalse; }
    /// Groups nest; a finish without its start answers kResultFalse.
    platform::vst3::tresult startGroupEdit() override;
    platform::vst3::tresult finishGroupEdit() override;

    // --- Own -----------------------------------------------------------------------------------
    /// The modules's audio classes as (id text, name), in factory order.
    const ClassList& getClassList() const noexcept { return m_classes; }
    const std::string& getClassId() const noexcept { return m_classId; }
    /// A node parameter changed: posts its value for the processor and tells the controller.
    void parameterChanged(void* sender, float value);
    platform::vst3::IComponent* getComponent() const noexcept { return m_component; }
    platform::vst3::IEditController* getController() const noexcept { return m_controller; }
    VST3ParameterChanges* getInputChanges() const noexcept { return m_inputChanges; }
    VST3ParameterChanges* getOutputChanges() const noexcept { return m_outputChanges; }
    VST3RunLoop& getRunLoop() noexcept { return m_runLoop; }
    platform::vst3::IPlugView* getView() const noexcept { return m_view; }
    /// The host application the plug-in finds in its context.
    platform::vst3::IHostApplication* getHostContext() noexcept { return &m_hostContext; }
    /// The event list (null for a plug-in without an event input).
    vardun::dsp::Vst3MidiAdapter* getEvents() const noexcept { return m_events.get(); }
    /// Whether the plug-in is active (between setActive true and false).
    bool isActive() const noexcept { return m_active.load(); }
    /// Whether the plug-in said its state changed since the last getState.
    bool isDirty() const noexcept { return m_dirty.load(); }
    /// How deep the plug-in's grouped edits are nested now.
    int groupEditDepth() const noexcept { return m_groupDepth.load(); }
    /// The subcategories of the hosted class ("Fx|Delay"), empty when the factory gives none.
    const std::string& getSubCategories() const noexcept { return m_subCategories; }

private:
    /// The host context: the host application "Corvane", which makes messages and attribute lists.
    class HostContext final : public platform::vst3::IHostApplication {
    public:
        platform::vst3::tresult queryInterface(const platform::vst3::TUID iid, void** object) override;
        platform::vst3::uint32 addRef() override { return 1; }
        platform::vst3::uint32 release() override { return 1; }
        platform::vst3::tresult getName(platform::vst3::char16* name) override;
        platform::vst3::tresult createInstance(platform::vst3::TUID cid, platform::vst3::TUID iid, void** object) override;
    };

    /// One parameter's way to the processor: written by any thread, read by the audio thread.
    struct Slot {
        platform::vst3::ParamID id = 0;
        platform::vst3::int32 inputQueue = -1;
        std::atomic<double> value{0.0};
        std::atomic<bool> pending{false};
        std::atomic<bool> controllerPending{false};  // an output change the controller has not heard of
        bool readOnly = false;       // the plug-in's flags, set at open
        bool programChange = false;
    };

    void readClassList();
    void createComponent();
    void createController();
    void readBusArrangements();
    void readEventInputs();
    void fillProcessContext(int count) noexcept;
    void mapParameters();
    void readParameterValues();
    /// The node's parameter `index` takes the controller's `value` (and its text), unheard by the
    /// plug-in.
    void followController(int index, double value);
    /// Tells the controller a node change. A program change loads a program into the controller:
    /// the values it took there reach the processor too, as edits, so that the plug-in plays (and
    /// saves) the program chosen also when its processor leaves programs to its controller.
    void tellController(int index, double value);
    void readParameterTitles();
    void readMidiAssignments();
    void restart(platform::vst3::int32 flags);
    /// The controller's catching up (audio-thread changes, restarts asked there). Any thread but the audio thread.
    void serveHostWork();
    /// Asks for serveHostWork off the audio thread: the view's idle serves it while the view is open.
    void requestHostWork() noexcept;
    bool onAudioThread() const noexcept;
    void followMappedChanges() noexcept;
    /// Moves the posted values into the input change list. Inside the process gate.
    void takePendingChanges() noexcept;
    /// Hands edits no block has delivered to the processor in a flush (no samples, no buffers),
    /// between blocks; nothing while the plug-in is inactive or when blocks keep the gate.
    void flushPendingChanges();
    void setBusesActive(bool active);
    void post(int index, double value) noexcept;
    /// A read-only parameter someone set gets the plug-in's value back; the plug-in hears nothing.
    /// Any thread, the audio thread included (no allocation).
    void restoreReadOnly(::processing::parameter::Parameter& parameter, int index) noexcept;
    /// The parameter's display text as the controller gives it for its value, or for `value`
    /// (set before the value itself, so that whoever follows the value finds its text).
    void refreshDisplay(int index);
    void refreshDisplay(int index, double value);
    void applyOutputChanges() noexcept;
    void flushControllerUpdates();
    void tellView(int width, int height);
    void onWindowProperty(const vardun::com::events::PropertyChanged& event);
    void releaseView();
    void releaseAll() noexcept;

    std::timed_mutex m_editLock;
    platform::vst3::IComponent* m_component = nullptr;
    platform::vst3::IAudioProcessor* m_processor = nullptr;
    platform::vst3::IEditController* m_controller = nullptr;
    bool m_controllerIsComponent = false;
    platform::vst3::IConnectionPoint* m_componentPoint = nullptr;
    platform::vst3::IConnectionPoint* m_controllerPoint = nullptr;
    HostContext m_hostContext;
    platform::vst3::IPlugView* m_view = nullptr;
    VST3ParameterChanges* m_inputChanges = nullptr;
    VST3ParameterChanges* m_outputChanges = nullptr;
    std::string m_classId;
    ClassList m_classes;
    std::vector<std::string> m_classSubCategories;  // by m_classes' order
    std::string m_subCategories;
    std::string m_stateBuffer;
    std::unordered_map<platform::vst3::ParamID, int> m_parameterMap;
    std::atomic<int> m_editGuard{-1};
    std::atomic<std::thread::id> m_editThread{};  // the thread inside performEdit
    boost::signals2::scoped_connection m_windowSubscription;
    std::shared_ptr<vardun::dsp::Vst3MidiAdapter> m_events;
    std::unordered_map<platform::vst3::IPlugView*, std::weak_ptr<vardun::tavik::components::Window>> m_viewWindows;
    std::pair<int, int> m_toldSize{0, 0};

    std::unique_ptr<Slot[]> m_slots;
    int m_slotCount = 0;
    std::atomic<std::thread::id> m_audioThread{};  // the thread of the last process call
    std::vector<platform::vst3::SpeakerArrangement> m_inputArrangements;
    std::vector<platform::vst3::SpeakerArrangement> m_outputArrangements;
    std::vector<platform::vst3::AudioBusBuffers> m_inputBuses;
    std::vector<platform::vst3::AudioBusBuffers> m_outputBuses;
    int m_numInputs = 0;
    int m_numOutputs = 0;
    std::atomic<int> m_latency{0};
    std::atomic<bool> m_acceptsMidi{false};
    std::atomic<bool> m_dirty{false};
    std::atomic<int> m_groupDepth{0};
    platform::vst3::ProcessContext m_processContext{};  // the audio thread's
    platform::vst3::TSamples m_samplesPlayed = 0;       // the audio thread's, without host time
    std::atomic<double> m_sampleRate{0.0};  // of the last set-up
    std::atomic<bool> m_active{false};
    std::atomic<int> m_audioGuard{-1};  // the node parameter the audio thread sets from a mapped controller
    std::atomic<platform::vst3::int32> m_pendingRestart{0};  // flags asked for on the audio thread
    std::atomic<bool> m_viewOpen{false};
    std::atomic<int> m_processGate{0};  // free, a block or a flush in the plug-in's process
    std::recursive_mutex m_hostWorkMutex;  // serveHostWork against close; never taken on the audio thread
    VST3RunLoop m_runLoop;
    std::vector<boost::signals2::scoped_connection> m_parameterConnections;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);  // deferred calls end with it
    std::unique_ptr<::processing::HandOver> m_hostWork;  // ended first in the destructor
};

}  // namespace kel::processing
