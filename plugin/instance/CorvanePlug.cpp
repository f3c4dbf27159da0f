#include "plugin/instance/CorvanePlug.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/interprocess/streams/bufferstream.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "com/qebError/QebTimedLock.h"
#include "gui/ViewArchiveTypes.h"
#include "gui/ViewModelMap.h"
#include "gui/ViewOwnerRegistry.h"
#include "processing/ArchiveRegistration.h"
#include "processing/OwnedWhileReading.h"
#include "processing/StateInputArchive.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/base/AudioThread.h"
#include "processing/graph/Graph.h"
#include "processing/graph/GraphJanitor.h"
#include "processing/graph/GraphPlan.h"
#include "plugin/instance/IViewStateEditor.h"
#include "processing/model/ModelController.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/script/LuaUserData.h"
#include "scripts/PluginScriptCtrl.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/exceptions/Exceptions.h"

#include "vardun/com/threads/BoostTimerImpl2.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/com/threads/WorkerThread.h"
#include "vardun/tavik/components/windows/UILock.h"

namespace kel::processing {

// ---------------------------------------------------------------------------------------------
// Host information adapter: what processing objects hold and what the state archive stores
// ---------------------------------------------------------------------------------------------

class HostInfoAdapter : public IHostInfo {
    CORVANE_OWNED_FROM_CONSTRUCTION

    HostInfoAdapter() = default;  // archives: the reader links it to the plug-in object
    HostInfoAdapter(CorvanePlug* plug, std::int32_t version) : m_version(version) { m_link->plug = plug; }

    std::int32_t getVersion() const noexcept { return m_version; }
    void setPlug(CorvanePlug* plug) noexcept { m_link->plug = plug; }
    /// Answers for the plug-in object `current` answers for, and is detached with it. Only while
    /// this adapter is being read, before another thread can reach it.
    void shareLink(const HostInfoAdapter& current) { m_link = current.m_link; }
    /// Any thread: every adapter of this link answers neutrally from now on; returns once no call
    /// into the plug-in object is under way. The plug-in object's destructor calls it first, since
    /// the graph's jobs on the timer worker may be asking the host information meanwhile.
    void detach() noexcept
    {
        m_link->plug.store(nullptr);
        while (m_link->users.load() != 0)
            std::this_thread::yield();
    }

    // An adapter being read, or one detached, answers neutrally.
    std::shared_ptr<IScriptApi> getScriptApi() override
    {
        return ask(std::shared_ptr<IScriptApi>(), [](CorvanePlug& plug) { return plug.getScriptApi(); });
    }
    float getSampleRate() override { return ask(0.0f, [](CorvanePlug& plug) { return plug.getSampleRate(); }); }
    std::int32_t getBlockSize() override
    {
        return ask(std::int32_t{0}, [](CorvanePlug& plug) { return plug.getBlockSize(); });
    }
    const vardun::dsp::HostTimeInfo* getTimeInfo(std::int32_t filter) override
    {
        return ask<const vardun::dsp::HostTimeInfo*>(nullptr, [filter](CorvanePlug& plug) { return plug.getTimeInfo(filter); });
    }
    platform::vst2::AudioEffectX* getEffect() override
    {
        return ask<platform::vst2::AudioEffectX*>(nullptr, [](CorvanePlug& plug) { return plug.getEffect(); });
    }
    platform::vst2::HostCallback getAudioMaster() override
    {
        return ask<platform::vst2::HostCallback>(nullptr, [](CorvanePlug& plug) { return plug.getAudioMaster(); });
    }
    std::int32_t getHostType() override { return ask(std::int32_t{0}, [](CorvanePlug& plug) { return plug.getHostType(); }); }
    bool fireHostIOChanged() override { return ask(false, [](CorvanePlug& plug) { return plug.fireHostIOChanged(); }); }
    boost::signals2::connection addHostIOChangedListener(HostIOChangedListener listener) override
    {
        return ask(boost::signals2::connection(), [&listener](CorvanePlug& plug) {
            return plug.addHostIOChangedListener(std::move(listener));
        });
    }
    boost::signals2::connection addTrackedHostIOChangedListener(HostIOChangedListener listener,
                                                                const std::weak_ptr<void>& tracked) override
    {
        return ask(boost::signals2::connection(), [&](CorvanePlug& plug) {
            return plug.addTrackedHostIOChangedListener(std::move(listener), tracked);
        });
    }

    /// The class version written with the adapter is the state's version.
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version)
    {
        archive & boost::serialization::base_object<IHostInfo>(*this);
        m_version = static_cast<std::int32_t>(version);
    }

private:
    // The plug-in object the adapters of one instance answer for (not owned), and how many calls
    // into it are under way; sequentially consistent, so that detach never misses a call that saw
    // the object.
    struct Link {
        std::atomic<CorvanePlug*> plug{nullptr};
        std::atomic<int> users{0};
    };

    template <class Result, class Call>
    Result ask(Result neutral, Call&& call)
    {
        Link& link = *m_link;
        link.users.fetch_add(1);
        struct Leave {
            Link& link;
            ~Leave() { link.users.fetch_sub(1); }
        } leave{link};
        CorvanePlug* plug = link.plug.load();
        return plug != nullptr ? call(*plug) : neutral;
    }

    std::shared_ptr<Link> m_link = std::make_shared<Link>();
    std::int32_t m_version = 0;
};

/// Thrown by the state reader when the chunk carries another version than the one it tried.
struct LegacyArchive {
    std::int32_t version;
};

}  // namespace kel::processing

BOOST_CLASS_VERSION(kel::processing::HostInfoAdapter, 3)

namespace kel::processing {

// ---------------------------------------------------------------------------------------------
// Process-wide state: live instances and the component registry
// ---------------------------------------------------------------------------------------------

namespace {

std::atomic<int> s_liveInstances{0};
// The timer worker is held from the first instance's construction to the last one's destruction.
std::mutex s_instancesMutex;  // guards the count's 0 <-> 1 steps together with the worker reference
std::shared_ptr<vardun::com::WorkerThread> s_timerWorker;

// The automation report of one host parameter calls setParameter back with the same index on the
// same thread; only that call is ignored, never another thread's or another parameter's.
struct Reporting {
    const CorvanePlug* plug = nullptr;
    std::int32_t index = -1;
};
thread_local Reporting t_reporting;

void reportFailure(const char* what, const std::exception* e) noexcept
{
    std::fprintf(stderr, "Corvane: %s: %s\n", what, e != nullptr ? e->what() : "unknown exception");
}

void writeSilence(float** channels, std::int32_t count, std::int32_t frames) noexcept
{
    if (channels == nullptr || frames <= 0)
        return;
    for (std::int32_t c = 0; c < count; ++c)
        if (channels[c] != nullptr)
            std::memset(channels[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
}

/// True when the host's input pair can go into the graph as it is for n samples: both channels are
/// there and none of the output channels overlaps them (a host that processes in place hands the
/// same buffers, which the graph's outputs would overwrite while other consumers still read them).
/// Whether n samples from a and n samples from b share any sample (as addresses: buffers of
/// different arrays compare as well).
bool overlaps(const float* a, const float* b, std::int32_t n) noexcept
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    const auto bytes = sizeof(float) * static_cast<std::uintptr_t>(n);
    return x < y + bytes && y < x + bytes;
}

bool overlapsInput(const float* channel, float* const* inputs, std::int32_t n) noexcept
{
    return overlaps(channel, inputs[0], n) || overlaps(channel, inputs[1], n);
}

bool inputUsableInPlace(float* const* inputs, float* const* outputs, std::int32_t numOutputs, std::int32_t n) noexcept
{
    if (inputs == nullptr || inputs[0] == nullptr || inputs[1] == nullptr)
        return false;
    // An output wholly before or after both input channels needs no closer look (the usual case).
    const auto bytes = sizeof(float) * static_cast<std::uintptr_t>(n);
    const auto first = std::min(reinterpret_cast<std::uintptr_t>(inputs[0]), reinterpret_cast<std::uintptr_t>(inputs[1]));
    const auto end = std::max(reinterpret_cast<std::uintptr_t>(inputs[0]), reinterpret_cast<std::uintptr_t>(inputs[1])) + bytes;
    for (std::int32_t c = 0; c < numOutputs; ++c) {
        const auto output = reinterpret_cast<std::uintptr_t>(outputs[c]);
        if (output + bytes <= first || output >= end)
            continue;
        if (outputs[c] != nullptr && overlapsInput(outputs[c], inputs, n))
            return false;
    }
    return true;
}

/// For a plan that only passes the input on (GraphPlan::passesInputThrough): the host's input pair
/// straight into the output pairs the plan feeds from it (nothing to do where the host processes in
/// place), zeros into the graph's other output pairs; what the plan would write, without its blocks.
/// False, with nothing written, where an output overlaps an input other than by being that very
/// channel, or a buffer is missing: the graph then runs as usual.
bool passInputThrough(const ::processing::GraphPlan& plan, float* const* inputs, float* const* outputs,
                      std::int32_t channels, std::int32_t n) noexcept
{
    if (inputs == nullptr || inputs[0] == nullptr || inputs[1] == nullptr)
        return false;
    for (std::int32_t c = 0; c < channels; ++c) {
        const bool passes = plan.passesInputTo(static_cast<std::size_t>(c / 2));
        if (outputs[c] == nullptr || (!(passes && outputs[c] == inputs[c % 2]) && overlapsInput(outputs[c], inputs, n)))
            return false;
    }
    for (std::int32_t c = 0; c < channels; ++c) {
        if (!plan.passesInputTo(static_cast<std::size_t>(c / 2)))
            std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(n));
        else if (outputs[c] != inputs[c % 2])
            std::memcpy(outputs[c], inputs[c % 2], sizeof(float) * static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

// A reader counts itself before it loads the pointer, so a graph retired after the load is kept
// until the count has been seen at 0: every reader that could have loaded it has left by then, and a
// later reader loads the new pointer. Readers never wait; the retiring side never frees in their way.
class CorvanePlug::GraphReader {
public:
    explicit GraphReader(CorvanePlug& plug) noexcept : m_plug(plug)
    {
        m_plug.m_graphReaders.fetch_add(1, std::memory_order_seq_cst);
        m_graph = m_plug.m_liveGraph.load(std::memory_order_seq_cst);
    }
    ~GraphReader() { m_plug.m_graphReaders.fetch_sub(1, std::memory_order_release); }
    GraphReader(const GraphReader&) = delete;
    GraphReader& operator=(const GraphReader&) = delete;

    ::processing::Graph* get() const noexcept { return m_graph; }

private:
    CorvanePlug& m_plug;
    ::processing::Graph* m_graph = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

CorvanePlug::CorvanePlug() : m_scriptData(std::make_shared<scripts::LuaUserData>())
{
    std::lock_guard lock(s_instancesMutex);
    if (s_liveInstances.fetch_add(1) == 0)
        s_timerWorker = vardun::com::getTimerWorker();
}

std::shared_ptr<IScriptApi> CorvanePlug::getScriptApi() { return getScriptCtrl(); }

std::shared_ptr<scripts::PluginScriptCtrl> CorvanePlug::getScriptCtrl()
{
    std::lock_guard lock(m_scriptCtrlMutex);
    if (!m_scriptCtrl) {
        m_scriptCtrl = std::make_shared<scripts::PluginScriptCtrl>(true);
        try {
            m_scriptCtrl->init(this);
        } catch (const std::exception&) {
            // No editor (a host without one, a tool): the controller has no state of its own but
            // still equips the script plug-ins of this instance.
        }
    }
    return m_scriptCtrl;
}

CorvanePlug::~CorvanePlug()
{
    // The graph's jobs on the timer worker ask the host information, which calls into this object:
    // every host information adapter of this instance stops answering for it first.
    if (const auto adapter = std::dynamic_pointer_cast<HostInfoAdapter>(m_hostInfo))
        adapter->detach();
    // These listeners call into this object from other threads (host parameters set anywhere,
    // delay notices on the timer worker): they end before anything else.
    m_hostParameterConnections.clear();
    m_graphDelayConnection.disconnect();
    {
        std::lock_guard lock(s_instancesMutex);
        if (s_liveInstances.fetch_sub(1) == 1) {
            // The last instance: no timer may tick into a module the host is about to unload.
            vardun::com::stopAllTimers();
            s_timerWorker.reset();
        }
    }
    // No host call runs any more: nothing reads the graph.
    m_liveGraph.store(nullptr);
    m_retiredGraphs.clear();
    m_graph.reset();
    m_viewModelMap.reset();
    m_hostInfo.reset();
    gui::ViewOwnerRegistry::instance().removeOwner(this);
    m_modelController.reset();
}

int CorvanePlug::getLiveInstanceCount() noexcept
{
    return s_liveInstances.load();
}

void CorvanePlug::open()
{
    if (m_opened)
        return;
    m_opened = true;
    if (m_graph != nullptr) {
        // Opened again after a close: the host information answers for this object again.
        if (const auto adapter = std::dynamic_pointer_cast<HostInfoAdapter>(m_hostInfo))
            adapter->setPlug(this);
        validateGraphReported();
        return;
    }
    m_hostInfo = std::make_shared<HostInfoAdapter>(this, 0);
    std::int32_t outputs = 0;
    if (auto* host = getHost()) {
        m_inputPairs = host->getNumInputs() / 2;
        m_outputPairs = host->getNumOutputs() / 2;
        outputs = host->getNumOutputs();
    }
    m_outputChannels.assign(static_cast<std::size_t>(std::max(outputs, 0)), nullptr);
    publishGraph(::processing::Graph::create(m_hostInfo, std::max(m_inputPairs, 1), std::max(m_outputPairs, 1)));
    connectGraphDelay();
    m_modelController = ModelController::create();
    m_modelController->setGraph(m_graph);
    m_viewModelMap = gui::ViewModelMap::create();
    validateGraphReported();
    connectHostParameters();
    m_mainThread.store(std::this_thread::get_id());
}

void CorvanePlug::publishGraph(std::shared_ptr<::processing::Graph> graph)
{
    if (graph == m_graph)
        return;
    graph->shareGraphLock(m_blockLock);
    // No block and no edit of the old graph runs while the live graph changes.
    auto blockLock = QEB_TIMED_LOCK(*m_blockLock, vardun::com::kLockWaitGraph);
    auto retired = std::exchange(m_graph, std::move(graph));
    m_liveGraph.store(m_graph.get(), std::memory_order_seq_cst);
    if (retired)
        m_retiredGraphs.push_back(std::move(retired));
}

void CorvanePlug::releaseRetiredGraphs() noexcept
{
    if (m_retiredGraphs.empty() || m_graphReaders.load(std::memory_order_seq_cst) != 0)
        return;  // a later editing call, or the destructor, tries again
    std::vector<std::shared_ptr<::processing::Graph>> released;
    released.swap(m_retiredGraphs);
}

void CorvanePlug::validateGraph()
{
    if (!m_graph || m_sampleRate == 0.0f || m_blockSize == 0)
        return;
    auto janitor = m_graph->getJanitor();
    janitor->updateHostSettings();
    // The janitor holds the graph lock: no block uses the input block meanwhile, and the next one
    // takes every check against its new size.
    m_inputBlock.resizeIfDifferent(m_blockSize);
    m_lastBlock.plan = 0;
}

void CorvanePlug::validateGraphReported() noexcept
{
    try {
        validateGraph();
    } catch (const std::exception& e) {
        reportFailure("the host settings were not applied", &e);
    } catch (...) {
        reportFailure("the host settings were not applied", nullptr);
    }
}

void CorvanePlug::connectGraphDelay()
{
    m_graphDelayConnection = m_graph->addTrackedEventListener(
        [this](void*, const ::processing::GraphDelayChanged& event) {
            if (auto* host = getHost())
                host->setInitialDelay(event.processDelay);
        },
        std::weak_ptr<IHostInfo>(m_hostInfo));
}

void CorvanePlug::connectHostParameters()
{
    const auto count = m_graph->getNumHostParameters();
    m_hostParameterConnections.clear();
    m_hostParameterConnections.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::int32_t>(i);
        m_hostParameterConnections.emplace_back(m_graph->getHostParameter(static_cast<unsigned>(i))
                                                    ->addValueChangedListener([this, index](void*, float) {
                                                        reportParameter(index);
                                                    }));
    }
}

void CorvanePlug::reportParameter(std::int32_t index)
{
    auto* host = getHost();
    if (host == nullptr)
        return;
    const Reporting saved = t_reporting;
    t_reporting = {this, index};
    try {
        // A knob turned on the window thread: the host may take its own lock here, which a thread
        // waiting for the UI lock may hold.
        const vardun::tavik::components::UILock::Release release;
        host->automateParameter(index);
    } catch (...) {
        t_reporting = saved;
        throw;
    }
    t_reporting = saved;
}

void CorvanePlug::close()
{
    m_opened = false;
    // The host deletes the effect after closing it: the graph's jobs stop asking this object first.
    if (const auto adapter = std::dynamic_pointer_cast<HostInfoAdapter>(m_hostInfo))
        adapter->detach();
}

void CorvanePlug::setSampleRate(float rate)
{
    m_sampleRate = rate;
    validateGraphReported();
}

void CorvanePlug::setBlockSize(std::int32_t frames)
{
    m_blockSize = frames;
    validateGraphReported();
}

// ---------------------------------------------------------------------------------------------
// Audio thread
// ---------------------------------------------------------------------------------------------

inline void CorvanePlug::runRepeatedBlock(::processing::Graph& graph, const ::processing::GraphPlan& plan,
                                          float** inputs, float** outputs, std::int32_t frames)
{
    // m_hostInput still borrows this very pair: only the block that remembered it bound it since.
    ::processing::Frames& input = m_lastBlock.inPlace ? m_hostInput : copyInput(inputs, 0, frames);
    // The plan's last run was the last block's, over these outputs: its Direct outputs point there.
    if (plan.runsOnlyResolved())
        plan.runResolvedBound(input, outputs, frames);
    else
        graph.processPlannedBlock(input, outputs, frames);
}

void CorvanePlug::processReplacing(float** inputs, float** outputs, std::int32_t frames)
{
    using ::processing::AudioThread;
    // The usual block makes no call but its one processor's: the thread of the last block, the
    // block lock's light door, and the plan, buffers and length of the last block, with a plan of
    // one step. Any other block goes on the checked way, each branch as its last act, so that the
    // usual one keeps nothing of its caller's in saved registers.
    if (!AudioThread::enterKnownBlock(m_blockMark)) [[unlikely]]
        return checkedBlock(inputs, outputs, frames);
    ::processing::GraphLock& lock = *m_blockLock;
    if (!lock.noteLightBlock()) [[unlikely]] {
        AudioThread::endKnownBlock(m_blockMark);
        return checkedBlock(inputs, outputs, frames);
    }
    if (lock.editorPresent()) [[unlikely]]
        return refusedKnownBlock(outputs, frames);
    ::processing::Graph* live = m_liveGraph.load(std::memory_order_acquire);
    const ::processing::GraphPlan* plan = live != nullptr ? live->getPlan() : nullptr;
    const std::int32_t* numOutputs = getHostOutputsRecord();
    if (plan == nullptr || !m_lastBlock.runsAlone || numOutputs == nullptr || !m_hostMidi.empty() ||
        live->readsHostTime() || !repeatsLastBlock(plan->getSerial(), inputs, outputs, frames, *numOutputs)) [[unlikely]]
        return knownBlock(inputs, outputs, frames);
    try {
        plan->runSoleStep(m_hostInput, frames);
    } catch (...) {
        failedRepeatedBlock();
    }
    lock.leaveLightBlock();
    AudioThread::endKnownBlock(m_blockMark);
}

void CorvanePlug::checkedBlock(float** inputs, float** outputs, std::int32_t frames) noexcept
{
    const ::processing::AudioThread::BlockScope audioThread(m_blockMark);
    // One try: an edit or a load holding the graph gives a silent block rather than a wait. The
    // host hears silence, never what its buffers held.
    if (!m_blockLock->enterBlock()) {
        writeSilence(outputs, getHostOutputs(), frames);
        return;
    }
    lockedBlock(inputs, outputs, frames);
    m_blockLock->leaveBlock();
}

void CorvanePlug::knownBlock(float** inputs, float** outputs, std::int32_t frames) noexcept
{
    lockedBlock(inputs, outputs, frames);
    m_blockLock->leaveLightBlock();
    ::processing::AudioThread::endKnownBlock(m_blockMark);
}

void CorvanePlug::refusedKnownBlock(float** outputs, std::int32_t frames) noexcept
{
    m_blockLock->leaveLightBlock();
    writeSilence(outputs, getHostOutputs(), frames);
    ::processing::AudioThread::endKnownBlock(m_blockMark);
}

inline void CorvanePlug::lockedBlock(float** inputs, float** outputs, std::int32_t frames) noexcept
{
    const std::int32_t numOutputs = getHostOutputs();
    // A repeated block goes straight through: nothing to ask the host or hand on first, and the
    // same plan and buffers as the block before.
    ::processing::Graph* live = m_liveGraph.load(std::memory_order_acquire);
    const ::processing::GraphPlan* plan = live != nullptr ? live->getPlan() : nullptr;
    if (plan != nullptr && m_hostMidi.empty() && !live->readsHostTime() &&
        repeatsLastBlock(plan->getSerial(), inputs, outputs, frames, numOutputs)) [[likely]] {
        // Nothing of this frame is needed once the steps run: the way out after a throw finds all
        // it needs in the last block's record, so the steps keep their own values in registers.
        try {
            if (m_lastBlock.runsInline)
                plan->runResolvedBound(m_hostInput, outputs, frames);
            else
                runRepeatedBlock(*live, *plan, inputs, outputs, frames);
        } catch (...) {
            failedRepeatedBlock();
        }
    } else {
        renderBlock(getHost(), inputs, outputs, frames, numOutputs);
    }
}

void CorvanePlug::failedBlock(::processing::Graph& graph, float** outputs, std::int32_t numOutputs,
                              std::int32_t frames) noexcept
{
    // A node failed half-way: blocks it left on frame stacks would be popped by the next block.
    m_hostMidi.clear();
    graph.clearFrameStacks();
    writeSilence(outputs, numOutputs, frames);
}

void CorvanePlug::failedRepeatedBlock() noexcept
{
    // A repeated block ran the live graph over the last block's stereo outputs and length.
    float* outputs[2] = {m_lastBlock.outputs[0], m_lastBlock.outputs[1]};
    failedBlock(*m_liveGraph.load(std::memory_order_relaxed), outputs, 2, m_lastBlock.frames);
}

void CorvanePlug::renderBlock(vardun::dsp::IHost* host, float** inputs, float** outputs, std::int32_t frames,
                              std::int32_t numOutputs) noexcept
{
    // Under the block lock, the graph lock of the live graph, which every replacement takes too.
    ::processing::Graph* live = m_liveGraph.load(std::memory_order_acquire);
    if (live == nullptr) {
        writeSilence(outputs, numOutputs, frames);
        return;
    }
    ::processing::Graph& graph = *live;
    try {
        // Asking the host costs a call per block: only when a processor of the graph may read it.
        if (host != nullptr && graph.readsHostTime())
            host->getTimeInfo(vardun::dsp::HostTimeInfo::kRequestAll, m_timeInfo);
        if (!m_hostMidi.empty()) {
            graph.dispatchHostMidiEvents(m_hostMidi.events());
            m_hostMidi.clear();
        }
        const ::processing::GraphPlan* plan = graph.getPlan();
        if (plan != nullptr && repeatsLastBlock(plan->getSerial(), inputs, outputs, frames, numOutputs)) {
            runRepeatedBlock(graph, *plan, inputs, outputs, frames);
            return;
        }
        // This block takes every check; one that passes them all is remembered below.
        m_lastBlock.plan = 0;
        const std::int32_t slice = std::min(graph.getPreparedBlockSize(), m_inputBlock.getLength());
        const bool fits = numOutputs >= 2 * graph.getNumOutputs() &&
                          m_outputChannels.size() >= static_cast<std::size_t>(numOutputs);
        // The host's inputs stay as they are: a host may read them again after the block (a send,
        // a meter, the next plug-in on the track).
        if (!graph.getTerminatorNode()->isActive() || slice <= 0 || !fits || outputs == nullptr) {
            writeSilence(outputs, numOutputs, frames);
            return;
        }
        // A circuit that only hands its input on costs the host a copy at most.
        if (plan != nullptr && plan->passesInputThrough() && frames > 0 &&
            passInputThrough(*plan, inputs, outputs, 2 * graph.getNumOutputs(), frames))
            return;
        // Where every consumer of the input only reads it, the host's buffers go in as they are.
        const bool inPlace = plan != nullptr && plan->onlyReadsInput(0) && hostInputUsable(inputs, outputs, numOutputs, frames);
        // The input of the slice at `offset`: a borrowed block over the host's buffers, or a copy.
        const auto input = [&](std::int32_t offset, std::int32_t n) -> ::processing::Frames* {
            if (inPlace) {
                m_hostInput.rebind(inputs[0] + offset, inputs[1] + offset, n);
                return &m_hostInput;
            }
            return &copyInput(inputs, offset, n);
        };
        if (frames > 0 && frames <= slice) {
            // The usual block, one slice: the host's output channels as they are.
            graph.processBlock(*input(0, frames), outputs, frames);
            if (plan != nullptr && numOutputs == 2 && graph.getNumOutputs() == 1 && inputs != nullptr &&
                inputs[0] != nullptr && inputs[1] != nullptr)
                m_lastBlock = {plan->getSerial(),
                               {inputs[0], inputs[1]},
                               {outputs[0], outputs[1]},
                               frames,
                               inPlace,
                               inPlace && plan->runsOnlyResolved(),
                               inPlace && plan->runsOneStep()};
        } else {
            // A host block longer than announced runs in slices of the prepared size.
            for (std::int32_t offset = 0; offset < frames; offset += slice) {
                const std::int32_t n = std::min(slice, frames - offset);
                for (std::int32_t c = 0; c < numOutputs; ++c)
                    m_outputChannels[static_cast<std::size_t>(c)] = outputs[c] + offset;
                graph.processBlock(*input(offset, n), m_outputChannels.data(), n);
            }
        }
        // The graph writes its own pairs; outputs past them (an effect's state in a build with more
        // outputs) would otherwise hold whatever the host's buffers held.
        if (numOutputs > 2 * graph.getNumOutputs())
            writeSilence(outputs + 2 * graph.getNumOutputs(), numOutputs - 2 * graph.getNumOutputs(), frames);
    } catch (...) {
        failedBlock(graph, outputs, numOutputs, frames);
    }
}

::processing::Frames& CorvanePlug::copyInput(float* const* inputs, std::int32_t offset, std::int32_t n) noexcept
{
    for (int c = 0; c < 2; ++c) {
        float* own = m_inputBlock.channel(c);
        const float* host = inputs != nullptr ? inputs[c] : nullptr;
        if (host != nullptr)
            std::memcpy(own, host + offset, sizeof(float) * static_cast<std::size_t>(n));
        else
            std::memset(own, 0, sizeof(float) * static_cast<std::size_t>(n));
    }
    return m_inputBlock;
}

bool CorvanePlug::checkHostInput(float* const* inputs, float* const* outputs, std::int32_t numOutputs,
                                 std::int32_t n) noexcept
{
    const bool usable = inputUsableInPlace(inputs, outputs, numOutputs, n);
    if (numOutputs == 2 && inputs != nullptr)
        m_inPlaceCheck = {{inputs[0], inputs[1]}, {outputs[0], outputs[1]}, n, usable};
    return usable;
}

void CorvanePlug::processEvents(const platform::vst2::VstEvents& events)
{
    const ::processing::AudioThread::Scope audioThread;
    if (m_liveGraph.load(std::memory_order_acquire) != nullptr)
        m_hostMidi.append(events);
}

// ---------------------------------------------------------------------------------------------
// Parameters: the host parameters are the graph's
// ---------------------------------------------------------------------------------------------

void CorvanePlug::getParameter(std::int32_t index, float& value)
{
    value = 0.0f;
    const GraphReader reader(*this);
    if (reader.get() == nullptr || index < 0)
        return;
    if (auto parameter = reader.get()->getHostParameter(static_cast<unsigned>(index)))
        value = parameter->getValue();
}

void CorvanePlug::setParameter(std::int32_t index, float value)
{
    if (t_reporting.plug == this && t_reporting.index == index)
        return;  // the automation report's own call
    const GraphReader reader(*this);
    if (reader.get() == nullptr || index < 0)
        return;
    auto parameter = reader.get()->getHostParameter(static_cast<unsigned>(index));
    if (!parameter)
        return;
    if (std::this_thread::get_id() == m_blockMark.lastThread()) {
        const ::processing::AudioThread::Scope audioThread;
        parameter->setValue(value);
    } else {
        parameter->setValue(value);
    }
}

void CorvanePlug::getParameterName(std::int32_t index, std::string& text)
{
    text.clear();
    const GraphReader reader(*this);
    if (reader.get() == nullptr || index < 0)
        return;
    if (auto parameter = reader.get()->getHostParameter(static_cast<unsigned>(index)))
        text = parameter->getName();
}

// ---------------------------------------------------------------------------------------------
// Host information
// ---------------------------------------------------------------------------------------------

const vardun::dsp::HostTimeInfo* CorvanePlug::getTimeInfo(std::int32_t filter)
{
    if (std::this_thread::get_id() == m_mainThread.load()) {
        if (auto* host = getHost())
            host->getTimeInfo(filter, m_liveTimeInfo);
        return &m_liveTimeInfo;
    }
    return &m_timeInfo;
}

bool CorvanePlug::fireHostIOChanged()
{
    fireEvent(static_cast<void*>(this), HostIOChanged{});
    return true;
}

boost::signals2::connection CorvanePlug::addHostIOChangedListener(HostIOChangedListener listener)
{
    return addEventListener(std::move(listener));
}

boost::signals2::connection CorvanePlug::addTrackedHostIOChangedListener(HostIOChangedListener listener,
                                                                         const std::weak_ptr<void>& tracked)
{
    return addTrackedEventListener(std::move(listener), tracked);
}

// ---------------------------------------------------------------------------------------------
// State chunk
// ---------------------------------------------------------------------------------------------

namespace {

void showError(const std::string& text)
{
    int kind = 2;  // warning
    vardun::com::showMessageBox("Error", text, kind);
}

/// Answers an empty archive text.
char s_emptyChunk[1] = {0};

/// How every text archive begins: the length of the library's signature, then the signature.
constexpr const char* kArchiveHeader = "22 serialization::archive ";

}  // namespace

std::int32_t CorvanePlug::getChunk(void** data)
{
    try {
        if (!m_opened)
            open();
        std::ostringstream stream;
        saveState(stream);
        const std::string text = stream.str();
        if (text.empty()) {
            *data = s_emptyChunk;
            return 1;
        }
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::length_error("the state is too large for one chunk");
        m_chunk.assign(text.begin(), text.end());
        *data = m_chunk.data();
        return static_cast<std::int32_t>(m_chunk.size());
    } catch (const std::exception& e) {
        showError(std::string("serialization corvane: FAILED, ") + e.what());
    } catch (...) {
        showError("serialization failed: unkown reason.");
    }
    return 0;
}

void CorvanePlug::saveState(std::ostream& stream)
{
    boost::archive::text_oarchive archive(stream);
    archive.register_type<HostInfoAdapter>();
    registerArchiveTypes(archive, 3);
    archive << m_hostInfo;
    archive << m_graph;
    saveViewState(archive);
    archive << *m_scriptData;
}

namespace {

void logViewState(const std::string& text)
{
    std::fprintf(stderr, "state: %s\n", text.c_str());
}

/// Puts `copy` in `slot` for its lifetime, then what was there back (also when an archive throws).
class MapSwap {
public:
    MapSwap(std::shared_ptr<gui::ViewModelMap>& slot, const std::shared_ptr<gui::ViewModelMap>& copy)
        : m_slot(slot), m_working(std::exchange(slot, copy))
    {
    }
    ~MapSwap() { m_slot = std::move(m_working); }
    MapSwap(const MapSwap&) = delete;
    MapSwap& operator=(const MapSwap&) = delete;

private:
    std::shared_ptr<gui::ViewModelMap>& m_slot;
    std::shared_ptr<gui::ViewModelMap> m_working;
};

IViewStateEditor* viewStateEditor(platform::vst2::AEffEditor* editor)
{
    return dynamic_cast<IViewStateEditor*>(editor);
}

}  // namespace

void CorvanePlug::saveViewState(boost::archive::text_oarchive& archive)
{
    using vardun::tavik::components::UILock;
    // A copy under the map's own lock: the window thread may pair components meanwhile.
    std::shared_ptr<gui::ViewModelMap> viewModelMap = m_viewModelMap ? m_viewModelMap->clone() : nullptr;
    std::string viewText = m_viewText;
    if (auto* editor = viewStateEditor(getEditor())) {
        int version = 3;
        // The live view is read under the UI lock: the window thread is between two units of work
        // (on the window thread itself both locks re-enter). Both locks go before the outer archive
        // takes the text.
        if (UILock::tryLockFor(UILock::kStateWait)) {
            struct Unlock {
                ~Unlock() { UILock::unlock(); }
            } unlock;
            std::optional<IViewStateEditor::ViewStateLock> editorLock;
            try {
                editorLock.emplace(editor->lockViewState(UILock::kStateWait));
            } catch (const std::exception& error) {
                logViewState(std::string("the editor stayed locked; its last view text is saved: ") + error.what());
            }
            if (editorLock && editor->isOpen()) {
                // The editor's view archive locks the map it finds for the view: a copy, swapped in
                // for the nested archive and out again, so the working map stays open.
                const MapSwap swap(m_viewModelMap, viewModelMap);
                std::ostringstream nested;
                {
                    boost::archive::text_oarchive viewArchive(nested);
                    gui::registerViewArchiveTypes(viewArchive, 3);
                    editor->saveMainView(viewArchive);
                }
                viewText = nested.str();
            } else if (editorLock) {
                viewText = editor->getLastViewState(version);
                if (version != 3 && !viewText.empty()) {
                    // A text kept from an older chunk: its class numbers are not this chunk's. It is
                    // read and written again against the copy of the map, which keeps its models.
                    {
                        const MapSwap swap(m_viewModelMap, viewModelMap);
                        viewText = editor->rewriteViewState(viewText, version);
                    }
                    if (viewText.empty())
                        logViewState("the kept view of an older version could not be read; it is left out");
                }
            } else {
                viewText = editor->getLastViewState(version);
                viewModelMap = m_viewModelMap ? m_viewModelMap->clone() : nullptr;
            }
        } else {
            logViewState("the window thread kept the UI lock; the editor's last view text is saved");
            viewText = editor->getLastViewState(version);
        }
    }
    // The circuit component classes come before the map, so the map's views can be components.
    gui::registerViewArchiveTypes(archive, 3);
    archive.register_type<gui::ViewModelMap>();
    archive << viewText;
    archive << viewModelMap;
}

void CorvanePlug::loadViewState(std::string text, std::shared_ptr<gui::ViewModelMap> map, std::int32_t version)
{
    using vardun::tavik::components::UILock;
    auto* editor = viewStateEditor(getEditor());
    if (editor == nullptr) {
        m_viewModelMap = std::move(map);
        m_viewText = std::move(text);
        return;
    }
    if (!UILock::tryLockFor(UILock::kStateWait)) {
        logViewState("the window thread kept the UI lock; the loaded view is shown later");
        m_viewModelMap = std::move(map);
        m_viewText = text;
        editor->showViewStateLater(text, version);
        return;
    }
    struct Unlock {
        ~Unlock() { UILock::unlock(); }
    } unlock;
    m_viewModelMap = std::move(map);
    m_viewText = text;
    std::optional<IViewStateEditor::ViewStateLock> editorLock;
    try {
        editorLock.emplace(editor->lockViewState(UILock::kStateWait));
    } catch (const std::exception& error) {
        logViewState(std::string("the editor stayed locked; the loaded view is shown later: ") + error.what());
        editor->showViewStateLater(text, version);
        return;
    }
    if (!editor->isOpen() || text.empty()) {
        editor->setStoredViewState(text, version);
        // The old view shows a circuit that is gone: an open editor shows the new one at once.
        if (editor->isOpen())
            editor->showNewMainView();
        return;
    }
    std::istringstream in(text);
    StateInputArchive viewArchive(in);
    if (!editor->loadMainView(viewArchive, version)) {
        // The loaded map stays usable: its kept models have no views to pair with.
        m_viewModelMap->reopen();
        logViewState("the loaded view could not be read; the shown view stays");
    }
}

std::int32_t CorvanePlug::setChunk(const void* data, std::int32_t size, std::int32_t version)
{
    return loadChunk(data, size, version, false);
}

std::int32_t CorvanePlug::loadChunk(const void* data, std::int32_t size, std::int32_t version, bool retried)
{
    try {
        if (!m_opened)
            open();
        if (size <= 0 || data == nullptr)
            return 0;
        // The archive library takes the header's first number as the length of its signature and
        // allocates that much before it compares: anything but our own header is refused first.
        const std::string_view header = kArchiveHeader;
        if (static_cast<std::size_t>(size) < header.size() ||
            std::string_view(static_cast<const char*>(data), header.size()) != header)
            throw boost::archive::archive_exception(boost::archive::archive_exception::invalid_signature);
        // Read where the host's chunk lies: no copy of a text that may run to megabytes.
        loadStateText(std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)), version);
        return size;
    } catch (const LegacyArchive& legacy) {
        // The stored version is the same whatever was registered, so one retry settles it.
        if (legacy.version == version || retried)
            showError("unhandled version exception");
        else
            return loadChunk(data, size, legacy.version, true);
    } catch (const std::exception& e) {
        showError(std::string("serialization failed: ") + e.what());
    } catch (...) {
        showError("serialization failed: unkown reason.");
    }
    return 0;
}

void CorvanePlug::loadState(std::istream& stream, std::int32_t version)
{
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    loadStateText(text, version);
}

void CorvanePlug::loadStateText(std::string_view text, std::int32_t version)
{
    // The view classes registered before the map depend on the version (the packet joined in
    // version 2; version 0 has the oldest writer's set). A chunk whose map does not read with its own
    // version's classes is read again with the current classes, then as chunks were written before
    // the view classes came ahead of the map (the map straight after the graph, kNoViewClasses), and
    // a version-3 chunk last with the numbers of the builds before the class table (which wrote the
    // map in that layout too). The first failure stands when none reads.
    std::vector<StateLayout> attempts{{version, false}};
    if (version > 0 && version < 3)
        attempts.push_back({3, false});
    attempts.push_back({kNoViewClasses, false});
    if (version >= 3)
        attempts.push_back({kNoViewClasses, true});
    std::exception_ptr first;
    for (const StateLayout& layout : attempts) {
        try {
            readState(text, version, layout);
            return;
        } catch (const LegacyArchive&) {
            throw;
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    std::rethrow_exception(first);
}

void CorvanePlug::readState(std::string_view text, std::int32_t version, StateLayout layout)
{
    // Everything is read into new objects first: a chunk that fails half-way changes nothing.
    // The chunk is outside input: this archive refuses bookkeeping numbers that would make the
    // archive library use an object as one of another class.
    boost::interprocess::ibufferstream stream(text.data(), text.size());
    StateInputArchive archive(stream);
    archive.register_type<HostInfoAdapter>();
    if (layout.beforeClassTable)
        registerArchiveTypesBeforeClassTable(archive);
    else
        registerArchiveTypes(archive, version);

    std::shared_ptr<IHostInfo> hostInfo;
    archive >> hostInfo;
    auto adapter = std::dynamic_pointer_cast<HostInfoAdapter>(hostInfo);
    if (!adapter)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "CorvanePlug: serialization failed.");
    if (adapter->getVersion() != version)
        throw LegacyArchive{adapter->getVersion()};
    // Objects that ask for the host settings while they are read reach this object through it; it is
    // detached with the adapters before it.
    if (const auto current = std::dynamic_pointer_cast<HostInfoAdapter>(m_hostInfo))
        adapter->shareLink(*current);
    else
        adapter->setPlug(this);

    std::shared_ptr<::processing::Graph> graph;
    archive >> graph;
    if (!graph)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "CorvanePlug: serialization failed.");

    if (layout.viewClasses != kNoViewClasses)
        gui::registerViewArchiveTypes(archive, layout.viewClasses);
    archive.register_type<gui::ViewModelMap>();
    std::string viewText;
    std::shared_ptr<gui::ViewModelMap> viewModelMap;
    archive >> viewText;
    archive >> viewModelMap;
    if (!viewModelMap)
        viewModelMap = gui::ViewModelMap::create();

    auto scriptData = std::make_shared<scripts::LuaUserData>();
    if (version >= 3) {
        archive >> *scriptData;
    } else if (version >= 1) {
        std::vector<std::pair<std::string, std::string>> pairs;
        archive >> pairs;
        for (const auto& [key, value] : pairs)
            scriptData->add(key, value);
    }

    // Swap under the plug-in lock: no block runs while the instance changes circuits. The old
    // objects are released after the lock, outside the audio thread's way.
    std::shared_ptr<IHostInfo> oldHostInfo;
    {
        auto pluginLock = QEB_TIMED_LOCK(m_pluginLock, vardun::com::kLockWaitGraph);
        oldHostInfo = std::exchange(m_hostInfo, hostInfo);
        publishGraph(graph);
        // The store is kept (the script controller holds it); its texts are replaced.
        m_scriptData->replace(scriptData->copyTree());
        connectGraphDelay();
        if (!m_modelController)
            m_modelController = ModelController::create();
        m_modelController->setGraph(m_graph);
        validateGraphReported();
        connectHostParameters();
    }
    releaseRetiredGraphs();
    // The view after the graph: the plug-in lock is never held while the UI lock is awaited. The
    // circuit is loaded by now, so a failure here is logged, not retried.
    try {
        loadViewState(std::move(viewText), std::move(viewModelMap), version);
    } catch (const std::exception& error) {
        logViewState(std::string("handing the view to the editor failed: ") + error.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Component registry
// ---------------------------------------------------------------------------------------------

void CorvanePlug::registerView(const Component& component)
{
    gui::ViewOwnerRegistry::instance().enter(component, this);
}

void CorvanePlug::unregisterView(const Component& component)
{
    gui::ViewOwnerRegistry::instance().removeComponent(component);
}

CorvanePlug* findPlugForComponent(const CorvanePlug::Component& component)
{
    return dynamic_cast<CorvanePlug*>(gui::ViewOwnerRegistry::instance().find(component));
}

std::shared_ptr<scripts::PluginScriptCtrl> getScriptCtrlForComponent(const CorvanePlug::Component& component)
{
    auto* plug = findPlugForComponent(component);
    return plug != nullptr ? plug->getScriptCtrl() : nullptr;
}

}  // namespace kel::processing
