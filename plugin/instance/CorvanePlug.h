#pragma once
// The one object per plug-in instance behind the VST 2 wrapper: it runs the host's audio callback,
// maps the host parameters, keeps the host information that processing objects see, and enters its
// circuit view in the editor's registry (gui::ViewOwnerRegistry), through which editor components
// find their plug-in instance.
//
// The first open builds the processing graph. Every host block runs through it under the plug-in
// lock and the graph lock; the host's 512 parameters are the graph's host parameters, and every
// change of one reaches the host as one automation report; the graph's delay reaches the host as
// its initial delay. Before open (no graph) parameter calls answer 0 and the empty name and every
// block is silent.
//
// Threads: the wrapper calls processReplacing and processEvents on the host's audio thread, the rest
// on the host's window or main thread; the thread of the first open is the main thread. Hosts also
// set and read parameters on the audio thread or any other, while another thread may be loading a
// chunk: those calls find the graph through a published pointer and a reader count, never waiting,
// and a graph replaced by a load is released on the loading thread (or a later editing call) once
// no such call can still be using it, never on the audio thread. Block and event calls, and
// parameter calls on the thread that runs the blocks, are marked as the audio thread
// (processing::AudioThread), so that what they set off is handed over instead of done there.

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/IViewOwner.h"
#include "gui/ViewOwnerRegistry.h"
#include "processing/base/AudioThread.h"
#include "processing/graph/GraphLock.h"
#include "processing/graph/HostMidiBuffer.h"
#include "processing/node/Frames.h"
#include "processing/node/IHostInfo.h"
#include "scripts/IScriptPlug.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/dsp/HostTimeInfo.h"
#include "vardun/dsp/PluginProcessorBase.h"

namespace vardun::tavik::components {
class AComponent;
}

namespace processing {
class Graph;
class GraphPlan;
}

namespace boost::archive {
class text_oarchive;
}
namespace kel::gui {
class ViewModelMap;
}

namespace kel::scripts {
class LuaUserData;
class PluginScriptCtrl;
}

namespace kel::processing {

class ModelController;

class CorvanePlug : public vardun::dsp::PluginProcessorBase,
                    public IHostInfo,
                    public gui::IViewOwner,
                    public scripts::IScriptPlug,
                    public vardun::com::events::EventSender<HostIOChanged> {
public:
    using Component = std::shared_ptr<vardun::tavik::components::AComponent>;

    CorvanePlug();
    ~CorvanePlug() override;

    CorvanePlug(const CorvanePlug&) = delete;
    CorvanePlug& operator=(const CorvanePlug&) = delete;

    // ---- calls from the wrapper --------------------------------------------------------------
    /// Builds the processing side on the first call; later calls after close only validate the graph.
    void open() override;
    /// Marks the object closed and stops the host information answering for it (the graph's jobs
    /// then get neutral answers) until the next open; nothing is released.
    void close() override;
    /// Store the value and hand the host settings to the graph; a value the graph refuses is
    /// reported and left out of the graph.
    void setSampleRate(float rate);
    void setBlockSize(std::int32_t frames);
    /// Audio thread. Runs the block through the graph under the block lock (one try, no wait), in
    /// slices of the prepared block size; first copies the host's time information when the graph
    /// holds a processor that may read it (ProcessAdapter::readsHostTime). Never throws: a block that
    /// meets an edit or a load (the lock taken), a failing node, no graph or no prepared block size
    /// give a silent block. Writes nothing into the host's input buffers but those it also passed
    /// as outputs (a host may read its inputs again after the block).
    void processReplacing(float** inputs, float** outputs, std::int32_t frames);
    /// Audio thread. Copies the host's MIDI events for the graph's next block; takes no lock.
    void processEvents(const platform::vst2::VstEvents& events);
    /// 0 for a parameter the instance does not have. Any thread; never waits.
    void getParameter(std::int32_t index, float& value);
    /// Any thread; never waits. On the thread that runs the blocks it counts as the audio thread.
    void setParameter(std::int32_t index, float value);
    /// The empty text for a parameter the instance does not have.
    void getParameterName(std::int32_t index, std::string& text);
    /// The whole state as the text of a state archive; the buffer stays valid until the next call
    /// or the object's end. Opens the object first when needed. 0 after a failure, which a message
    /// box reports.
    std::int32_t getChunk(void** data) override;
    /// Loads a state written by getChunk (or by an older version, which is retried with the
    /// version it carries). Everything is read into new objects and replaces the running state only
    /// when the whole chunk was read: a damaged chunk gives a message box, 0, and the instance
    /// keeps its circuit. Returns `size` on success.
    std::int32_t setChunk(const void* data, std::int32_t size, std::int32_t version) override;
    /// The archive writer and reader behind the chunk calls. loadState throws what reading raises
    /// and leaves the running state untouched then.
    void saveState(std::ostream& stream);
    void loadState(std::istream& stream, std::int32_t version);
    /// The view part of the state: the view classes, the map's class, the view text, the map. With
    /// the editor open the text is a view archive of the live view, written under the UI lock (10 s)
    /// and the editor's lock with a copy of the map swapped in (the copy, locked, is what is
    /// written); closed, the editor's last text; without an editor, the text kept from the last load.
    void saveViewState(boost::archive::text_oarchive& archive);
    /// Hands a loaded view text (archive `version`) and map to the editor: open, it reads and shows
    /// the view under the UI lock; closed, it keeps the text for its next opening; without an editor
    /// the text is kept. Called after the graph was swapped in, outside the plug-in lock.
    void loadViewState(std::string text, std::shared_ptr<gui::ViewModelMap> map, std::int32_t version);

    /// Right after construction, by the instance's creator.
    void setEffect(platform::vst2::AudioEffectX* effect) noexcept { m_effect = effect; }
    void setAudioMaster(platform::vst2::HostCallback host) noexcept { m_audioMaster = host; }

    // ---- IHostInfo ---------------------------------------------------------------------------
    float getSampleRate() override { return m_sampleRate; }
    std::int32_t getBlockSize() override { return m_blockSize; }
    const vardun::dsp::HostTimeInfo* getTimeInfo(std::int32_t filter) override;
    platform::vst2::AudioEffectX* getEffect() override { return m_effect; }
    platform::vst2::HostCallback getAudioMaster() override { return m_audioMaster; }
    std::int32_t getHostType() override { return 0; }
    bool fireHostIOChanged() override;
    boost::signals2::connection addHostIOChangedListener(HostIOChangedListener listener) override;
    boost::signals2::connection addTrackedHostIOChangedListener(HostIOChangedListener listener,
                                                                const std::weak_ptr<void>& tracked) override;
    /// The script controller (getScriptCtrl).
    std::shared_ptr<IScriptApi> getScriptApi() override;

    // ---- for the rest of the system ----------------------------------------------------------
    /// The editor's script controller: made (restricted) and initialised on first use, then kept for
    /// the object's life; a controller whose init failed (no editor) is kept too: it still equips
    /// script plug-ins. Any thread.
    std::shared_ptr<scripts::PluginScriptCtrl> getScriptCtrl();
    /// The host information processing objects hold (a HostInfoAdapter over this object); empty
    /// before the first open.
    std::shared_ptr<IHostInfo> getHostInfo() const { return m_hostInfo; }
    bool isOpened() const noexcept { return m_opened; }
    /// The editor the wrapper handed to the host, or null.
    platform::vst2::AEffEditor* getEditor() override
    {
        auto* host = getHost();
        return host != nullptr ? host->getEditor() : nullptr;
    }
    std::int32_t getInputPairs() const noexcept { return m_inputPairs; }
    std::int32_t getOutputPairs() const noexcept { return m_outputPairs; }
    /// Number of plug-in objects alive in the process. Any thread.
    static int getLiveInstanceCount() noexcept;
    /// The model controller bound to the graph; empty before the first open.
    const std::shared_ptr<ModelController>& getModelController() const noexcept override { return m_modelController; }
    const std::shared_ptr<gui::ViewModelMap>& getViewModelMap() const noexcept override { return m_viewModelMap; }
    /// The scripts' persistent data, stored with the state.
    const std::shared_ptr<scripts::LuaUserData>& getScriptData() const noexcept override { return m_scriptData; }
    /// The processing graph; empty before the first open.
    const std::shared_ptr<::processing::Graph>& getGraph() const noexcept { return m_graph; }
    /// Hands the host's sample rate and block size to the graph once both are known. Throws what
    /// the graph's transaction throws (lock time-out, InvalidBlockSize, InvalidSampleRate).
    void validateGraph();

    /// Makes `component` (the editor's circuit view) the one entry of this instance in the
    /// component registry. Window thread.
    void registerView(const Component& component);
    /// Removes the registry entries of `component`. Window thread.
    static void unregisterView(const Component& component);

private:
    /// What the parameter and event calls hold while they use the published graph.
    class GraphReader;

    /// Makes `graph` the instance's graph; the previous one is retired. Editing threads, under the
    /// plug-in lock once blocks may run.
    void publishGraph(std::shared_ptr<::processing::Graph> graph);
    /// Releases the retired graphs when no reader is left. Editing threads, outside the plug-in lock.
    void releaseRetiredGraphs() noexcept;
    /// The class numbers one reading of a state text assumes.
    struct StateLayout {
        /// The view classes of this archive version come before the map (kNoViewClasses: none, the
        /// layout of chunks written before they were registered ahead of the map).
        int viewClasses;
        /// The processing classes as numbered before the class table (version-3 chunks of the
        /// earliest builds), instead of the version's own set.
        bool beforeClassTable;
    };
    /// loadState's reading of the whole text: each layout is tried on `text` in place.
    void loadStateText(std::string_view text, std::int32_t version);
    void readState(std::string_view text, std::int32_t version, StateLayout layout);
    /// StateLayout's `viewClasses` for chunks written before the view classes came ahead of the map.
    static constexpr int kNoViewClasses = -1;
    void connectGraphDelay();
    void connectHostParameters();
    void reportParameter(std::int32_t index);
    /// Whether the host's input pair may go into the graph as it lies (no output overlaps it).
    bool hostInputUsable(float* const* inputs, float* const* outputs, std::int32_t numOutputs, std::int32_t n) noexcept
    {
        const InPlaceCheck& last = m_inPlaceCheck;
        if (numOutputs == 2 && inputs != nullptr && inputs[0] == last.inputs[0] && inputs[1] == last.inputs[1] &&
            outputs[0] == last.outputs[0] && outputs[1] == last.outputs[1] && n == last.frames)
            return last.usable;
        return checkHostInput(inputs, outputs, numOutputs, n);
    }
    /// The check itself; kept for the next block when the host has one stereo output pair.
    bool checkHostInput(float* const* inputs, float* const* outputs, std::int32_t numOutputs, std::int32_t n) noexcept;
    /// processReplacing for a block that is not the usual one (see there): marks the thread,
    /// enters the block lock and runs the block (lockedBlock).
    [[gnu::noinline]] void checkedBlock(float** inputs, float** outputs, std::int32_t frames) noexcept;
    /// checkedBlock for a block already marked (AudioThread::enterKnownBlock) and let in through the
    /// block lock's light door, both of which it ends.
    [[gnu::noinline]] void knownBlock(float** inputs, float** outputs, std::int32_t frames) noexcept;
    /// A silent block for one marked and noted like knownBlock's that an editor keeps out.
    [[gnu::noinline, gnu::cold]] void refusedKnownBlock(float** outputs, std::int32_t frames) noexcept;
    /// The block under the block lock: repeated, or through renderBlock.
    void lockedBlock(float** inputs, float** outputs, std::int32_t frames) noexcept;
    /// The block through the graph, every check taken; the block lock is held. A failing node gives
    /// a silent block.
    void renderBlock(vardun::dsp::IHost* host, float** inputs, float** outputs, std::int32_t frames,
                     std::int32_t numOutputs) noexcept;
    /// The block through `plan`, the graph's, without the checks: the block repeats the last one
    /// that passed them (repeatsLastBlock). The block lock is held; throws what a node throws.
    [[gnu::always_inline]] void runRepeatedBlock(::processing::Graph& graph, const ::processing::GraphPlan& plan,
                                                 float** inputs, float** outputs, std::int32_t frames);
    /// After a block that threw: nothing of it is left for the next block, and the host hears silence.
    void failedBlock(::processing::Graph& graph, float** outputs, std::int32_t numOutputs, std::int32_t frames) noexcept;
    /// failedBlock for a repeated block (repeatsLastBlock), from the last block's record.
    [[gnu::cold]] void failedRepeatedBlock() noexcept;
    /// The slice of the host's input pair at `offset` copied into the input block (silence for a
    /// missing channel).
    ::processing::Frames& copyInput(float* const* inputs, std::int32_t offset, std::int32_t n) noexcept;
    /// True when this block repeats the last one that passed every check of renderBlock and ran the
    /// plan over the host's buffers in one go: the same plan (`plan`: its serial, GraphPlan::getSerial),
    /// buffers, length and stereo outputs. All those checks depend only on these and on what the plan
    /// fixes, so it runs without them.
    bool repeatsLastBlock(std::uint64_t plan, float* const* inputs, float* const* outputs, std::int32_t frames,
                          std::int32_t numOutputs) const noexcept
    {
        const RepeatedBlock& last = m_lastBlock;
        return frames == last.frames && numOutputs == 2 && plan == last.plan && inputs != nullptr &&
               outputs != nullptr && inputs[0] == last.inputs[0] && inputs[1] == last.inputs[1] &&
               outputs[0] == last.outputs[0] && outputs[1] == last.outputs[1];
    }
    void validateGraphReported() noexcept;
    std::int32_t loadChunk(const void* data, std::int32_t size, std::int32_t version, bool retried);

    platform::vst2::AudioEffectX* m_effect = nullptr;
    platform::vst2::HostCallback m_audioMaster = nullptr;
    std::int32_t m_blockSize = 0;
    std::int32_t m_inputPairs = 0;
    std::int32_t m_outputPairs = 0;
    float m_sampleRate = 0.0f;
    bool m_opened = false;
    std::shared_ptr<IHostInfo> m_hostInfo;
    vardun::dsp::HostTimeInfo m_timeInfo;      // the audio thread's copy, taken at the start of each block
    vardun::dsp::HostTimeInfo m_liveTimeInfo;  // the main thread's live query
    std::atomic<std::thread::id> m_mainThread{};
    // State loads against each other; editing threads only.
    ::processing::GraphLock m_pluginLock;
    // The graph lock of every graph this object publishes (Graph::shareGraphLock): a block enters it
    // with one try (GraphLock::enterBlock: a store and a load, no fence) and then reads the live
    // graph, which a load replaces only while holding it.
    const std::shared_ptr<::processing::GraphLock> m_blockLock = std::make_shared<::processing::GraphLock>();
    std::shared_ptr<::processing::Graph> m_graph;  // editing threads; blocks use it under the block lock
    // The graph as readers without a lock see it, and the number of them using it right now.
    std::atomic<::processing::Graph*> m_liveGraph{nullptr};
    std::atomic<int> m_graphReaders{0};
    std::vector<std::shared_ptr<::processing::Graph>> m_retiredGraphs;  // editing threads
    // The audio thread's mark, kept across blocks; it names the thread of the last block.
    ::processing::AudioThread::BlockMark m_blockMark;
    std::shared_ptr<ModelController> m_modelController;
    std::shared_ptr<gui::ViewModelMap> m_viewModelMap;
    std::shared_ptr<scripts::LuaUserData> m_scriptData;  // one store for the object's life
    std::mutex m_scriptCtrlMutex;                        // guards m_scriptCtrl's creation
    std::shared_ptr<scripts::PluginScriptCtrl> m_scriptCtrl;
    std::string m_viewText;         // the view archive kept from the last load (no editor)
    std::vector<char> m_chunk;      // the last buffer handed to the host
    // The host's input pair is copied into this block (sized to the host block size under the graph
    // lock), so nodes copy blocks of one length and the audio thread never allocates.
    ::processing::Frames m_inputBlock;
    // Borrows the host's input pair for a block whose graph only reads it (see renderBlock).
    ::processing::Frames m_hostInput{nullptr, nullptr, 0};
    // The host's buffers of the last stereo block and whether its input could be borrowed: hosts
    // hand the same buffers block after block, so the overlap check runs again when they change.
    struct InPlaceCheck {
        const float* inputs[2] = {};
        const float* outputs[2] = {};
        std::int32_t frames = -1;
        bool usable = false;
    };
    InPlaceCheck m_inPlaceCheck;
    // The last block that ran the plan over the host's stereo buffers in one go (repeatsLastBlock):
    // the plan's serial (0: none, the next block takes every check), its buffers and length, and
    // whether its input went in as it lay (m_hostInput still points at it) or was copied, and
    // whether it then ran the plan inline (GraphPlan::runsOnlyResolved, input in place), and that as
    // the plan's one call (runsAlone: GraphPlan::runsOneStep, input in place). Cleared by
    // every block that takes the checks and by every change of the input block's size.
    struct RepeatedBlock {
        std::uint64_t plan = 0;
        const float* inputs[2] = {};
        float* outputs[2] = {};
        std::int32_t frames = 0;
        bool inPlace = false;
        bool runsInline = false;
        bool runsAlone = false;
    };
    RepeatedBlock m_lastBlock;
    std::vector<float*> m_outputChannels;  // the host's output channels shifted to the current slice
    HostMidiBuffer m_hostMidi;
    boost::signals2::scoped_connection m_graphDelayConnection;
    std::vector<boost::signals2::scoped_connection> m_hostParameterConnections;
};

/// The plug-in object registered for `component`, or null. Window thread.
CorvanePlug* findPlugForComponent(const CorvanePlug::Component& component);
/// The script controller of the plug-in object registered for `component` (made on first use);
/// empty when none is registered. Window thread.
std::shared_ptr<scripts::PluginScriptCtrl> getScriptCtrlForComponent(const CorvanePlug::Component& component);
}  // namespace kel::processing
