#pragma once
// The signal network of one plug-in instance as the audio side sees it: a directed graph whose
// vertices are processor nodes and whose edges carry stereo blocks from a source to a target node.
// Vertex 0 is the start node (input 0), vertex 1 the end node (output 0), vertex 2 the terminator,
// which every output node feeds: its active flag says whether the graph produces output, its delay
// is the graph's process delay. The graph owns every processing object of the instance, keeps the
// 512 host parameters, and is edited only through change transactions (Janitor), which hold the
// graph lock that the audio thread also takes around each block.
//
// Threads: pushInput and process run on the audio thread with the graph lock held by the caller;
// everything they read changes only inside a transaction. Queries take no lock. Delay notices and
// delayed reorders run on the timer worker (IdleHandler).

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>
#include <boost/signals2/connection.hpp>

#include "com/events/Event.h"
#include "processing/OwnedWhileReading.h"
#include "processing/base/HandOver.h"
#include "processing/graph/EndNode.h"
#include "processing/graph/GraphDelayChanged.h"
#include "processing/graph/GraphLock.h"
#include "processing/graph/GraphPlan.h"
#include "processing/graph/StartNode.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/ParameterConnectionSet.h"

namespace kel::processing {
class IHostInfo;
struct HostIOChanged;
}

namespace vardun::dsp {
class IMidiEvents;
}

namespace processing {

namespace parameter {
class Parameter;
}

class GraphOrderVisitor;
class GraphPlan;

namespace bgl {
/// The vertex property tag under which a vertex carries its node.
struct processor_node_t {
    using kind = boost::vertex_property_tag;
};
}  // namespace bgl

using NodeProperty = boost::property<bgl::processor_node_t, std::shared_ptr<ProcessorNode>>;
using NodeGraph = boost::adjacency_list<boost::listS, boost::vecS, boost::bidirectionalS, NodeProperty,
                                        boost::no_property, boost::no_property, boost::listS>;

class Graph : public com::events::EventSender<GraphDelayChanged> {
    CORVANE_OWNED_FROM_CONSTRUCTION

    class Janitor;
    class IdleHandler;
    using Job = std::function<void()>;

    static constexpr int kNumHostParameters = 512;

    /// An empty graph for the archive to fill (no nodes, no host information, no self reference).
    Graph();
    /// Start, end and terminator nodes (vertices 0, 1, 2) and the host parameters. Use create.
    explicit Graph(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);
    ~Graph() override;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    /// A graph owned by a shared pointer with `inputs` and `outputs` stereo pairs (each at least 1),
    /// every output connected to the terminator.
    static std::shared_ptr<Graph> create(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int inputs,
                                         int outputs);

    // --- Construction -----------------------------------------------------------------------
    void createExtraNodes(int inputs, int outputs);
    void connectOutputsToTerminator();
    /// Listens to the adapter's "process delay" and, for a MIDI member, routes what it sends.
    /// Registering again replaces the earlier registration.
    void registerAdapter(const std::shared_ptr<ProcessAdapter>& adapter);
    void registerAllAdapters();
    /// Ends the registrations of an adapter that leaves the graph.
    void unregisterAdapter(const ProcessAdapter* adapter);

    // --- Queries (any thread, no lock) --------------------------------------------------------
    /// 0: the start node, i: extra input i; null past the last input.
    std::shared_ptr<ProcessorNode> getInputNode(unsigned index) const;
    /// 0: the end node, i: extra output i; null past the last output.
    std::shared_ptr<ProcessorNode> getOutputNode(unsigned index) const;
    const std::shared_ptr<NOPNode>& getTerminatorNode() const noexcept { return m_terminatorNode; }
    const std::shared_ptr<StartNode>& getStartNode() const noexcept { return m_startNode; }
    const std::shared_ptr<EndNode>& getEndNode() const noexcept { return m_endNode; }
    int getNumInputs() const noexcept { return 1 + static_cast<int>(m_extraInputNodes.size()); }
    int getNumOutputs() const noexcept { return 1 + static_cast<int>(m_extraOutputNodes.size()); }
    bool isInputNode(const ProcessorNode* node) const noexcept;
    bool isOutputNode(const ProcessorNode* node) const noexcept;
    /// The host parameter at `index`; null at or past the end.
    std::shared_ptr<parameter::Parameter> getHostParameter(unsigned index) const;
    std::size_t getNumHostParameters() const noexcept { return m_hostParameters.size(); }
    /// Throws IllegalStateException "Hostinfo == NULL" when the host information is gone.
    float getSampleRate() const;
    std::int32_t getBlockSize() const;
    /// The graph's process delay in samples: the terminator's delay after the last reorder.
    std::int32_t getProcessDelay() const noexcept { return m_processDelay.load(std::memory_order_relaxed); }
    /// The block size the nodes were sized to by the last reorder; 0 before.
    std::int32_t getPreparedBlockSize() const noexcept { return m_preparedBlockSize.load(std::memory_order_relaxed); }
    bool hasCycle() const noexcept { return m_cycle; }
    const std::vector<ProcessorNode*>& getProcessingOrder() const noexcept { return m_processingOrder; }
    /// The order compiled for the audio thread by the last reorder; null before.
    const GraphPlan* getPlan() const noexcept { return m_plan.get(); }
    const NodeGraph& getNodeGraph() const noexcept { return m_nodeGraph; }
    const std::list<std::shared_ptr<PObject>>& getOwnedObjects() const noexcept { return m_ownedObjects; }
    bool isOwned(const PObject* object) const noexcept;
    /// True while the graph owns a processor that may ask the host information for the time
    /// (ProcessAdapter::readsHostTime); changes only inside a transaction.
    bool readsHostTime() const noexcept { return m_hostTimeReaders > 0; }
    parameter::ParameterConnectionSet& getParameterConnections() noexcept { return m_parameterConnections; }
    std::shared_ptr<kel::processing::IHostInfo> getHostInfo() const { return m_hostInfo.lock(); }
    std::shared_ptr<Graph> getPtr() const { return m_self.lock(); }

    // --- Host information -------------------------------------------------------------------
    /// Takes the host information and listens to its I/O changes; an empty pointer changes nothing.
    void setHostInfo(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);
    void onHostIOChanged(void* sender, const kel::processing::HostIOChanged& event);

    // --- Ownership (inside a transaction) ------------------------------------------------------
    /// False for null or an object owned here; throws com::qebError::OwnerLock for an object
    /// another graph owns.
    bool takeOwnership(const std::shared_ptr<PObject>& object);
    bool releaseOwnership(const std::shared_ptr<PObject>& object);

    // --- Transactions ---------------------------------------------------------------------------
    /// The live transaction of the calling thread, or a new one once the graph lock is free (30 s,
    /// else vardun::com::DeadLockException). Another thread's transaction is never shared.
    std::shared_ptr<Janitor> getJanitor();
    GraphLock& getGraphLock() noexcept { return *m_graphLock.load(std::memory_order_acquire); }
    /// From now on `lock` is this graph's lock instead of its own: a plug-in gives every graph it
    /// publishes the same lock, which outlives each of them, so a block takes that one lock and
    /// then reads which graph is live. Waits for a running transaction like getJanitor (30 s, else
    /// vardun::com::DeadLockException). Editing threads only; a graph shares one lock at most.
    void shareGraphLock(std::shared_ptr<GraphLock> lock);

    // --- Order and delays (inside a transaction) ---------------------------------------------------
    /// Recomputes order, activity and delays and compiles the plan the audio thread follows; a
    /// changed process delay is announced on the timer worker. Edits inside a transaction do not
    /// reorder: its release does, once.
    void reorder();
    void scheduleDelayChangedNotification();
    void scheduleReorder();
    void onAdapterPropertyChanged(const std::weak_ptr<ProcessAdapter>& adapter, const std::string& property);
    /// True when at least one output node is active.
    bool hasActiveOutput() const;

    // --- Idle jobs ------------------------------------------------------------------------------
    std::shared_ptr<IdleHandler> getIdleHandler();
    void postIdleJob(Job job);

    // --- Block processing (audio thread, graph lock held) ----------------------------------------
    /// Hands `block` to input `index`, once per consumer; nothing while the terminator is inactive.
    void pushInput(Frames* block, std::int32_t n, unsigned index);
    /// Runs the processing order and writes output pair i to outputs[2i], outputs[2i+1]. Nothing
    /// while the terminator is inactive; silence when the last reorder failed. n must not exceed
    /// the prepared block size.
    void process(float** outputs, std::int32_t n);
    /// pushInput (&input, n, 0), then process (outputs, n): one block of a graph with one input.
    /// Inline, as both are, so that a block costs little more than its processors' own work.
    void processBlock(Frames& input, float** outputs, std::int32_t n)
    {
        if (!m_terminatorNode->isActive())
            return;
        m_startNode->pushAndCopy(input, n);
        if (m_plan)
            m_plan->run(outputs, n);
        else
            processWithoutPlan(outputs, n);
    }
    /// processBlock without its checks, for a caller that saw them pass in an earlier block of the
    /// same plan (GraphPlan::getSerial): the plan is there, the terminator active and n within the
    /// prepared block size, all of which change only with the plan.
    void processPlannedBlock(Frames& input, float** outputs, std::int32_t n) { m_plan->runFrom(input, outputs, n); }
    /// True when the consumers of input `index` only read the block pushed there (GraphPlan::
    /// onlyReadsInput), so it may be the host's own buffers; false without a plan.
    bool onlyReadsInput(unsigned index) const noexcept;
    /// Drops every block left on a frame stack, after a block that failed half-way.
    void clearFrameStacks() noexcept;

    // --- MIDI -----------------------------------------------------------------------------------
    /// The host's events to every MIDI member, in owned order.
    void dispatchHostMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events);
    /// One member's events to every other MIDI member.
    void dispatchMidiEvents(void* sender, const std::shared_ptr<vardun::dsp::IMidiEvents>& events);

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    friend class Janitor;
    friend class GraphOrderVisitor;

    using Vertex = NodeGraph::vertex_descriptor;
    using Edge = NodeGraph::edge_descriptor;

    void createHostParameters();
    void setSelf(const std::shared_ptr<Graph>& self) { m_self = self; }
    ProcessorNode* nodeAt(Vertex v) const;
    /// The edge source -> target by stored vertex indices (the graph holds no parallel edges).
    bool findEdge(const ProcessorNode& source, const ProcessorNode& target, Edge& edge) const;
    /// True when `to` can be reached from `from` along edges (a new edge to -> from would close a cycle).
    bool reaches(const ProcessorNode& from, const ProcessorNode& to);
    void indexOwnedObjects();
    /// +1 or -1 to the count of owned processors that read the host's time, for `object`.
    void countHostTimeReader(const PObject* object, int step) noexcept;
    void addVertex(const std::shared_ptr<ProcessorNode>& node);
    int connect(const std::shared_ptr<ProcessorNode>& source, const std::shared_ptr<ProcessorNode>& target);
    int removeEdge(const std::shared_ptr<ProcessorNode>& source, const std::shared_ptr<ProcessorNode>& target);
    void removeNode(const std::shared_ptr<ProcessorNode>& node);
    void renumberVertices();
    void runHostSettingsHooks();
    /// Checks what an archive gave before anything uses it; throws SerializationError.
    void validateLoaded(unsigned int version) const;
    static void sendDelayChanged(const std::weak_ptr<Graph>& graph);
    static void reorderJob(const std::weak_ptr<Graph>& graph);

    std::vector<ProcessorNode*> m_processingOrder;
    // Replaced only by reorder, under the graph lock: the audio thread never sees it change or go.
    std::unique_ptr<GraphPlan> m_plan;
    bool m_cycle = false;
    NodeGraph m_nodeGraph;
    std::weak_ptr<Janitor> m_liveJanitor;
    /// Takes the graph's current lock, within `wait` or at once (wait < 0); false when not taken.
    /// A lock taken just as shareGraphLock replaced it is given back and the new one taken.
    bool takeGraphLock(std::int64_t wait);
    GraphLock m_ownLock;
    std::shared_ptr<GraphLock> m_sharedLock;
    std::atomic<GraphLock*> m_graphLock{&m_ownLock};
    std::recursive_timed_mutex m_janitorLock;
    std::list<std::shared_ptr<PObject>> m_ownedObjects;
    // Where each owned object stands in m_ownedObjects, so that owning and releasing take constant time.
    std::unordered_map<const PObject*, std::list<std::shared_ptr<PObject>>::iterator> m_ownedIndex;
    int m_hostTimeReaders = 0;  // owned processors that may ask for the host's time
    // Marks of the reachability walk, stamped with m_walk so that a walk clears nothing.
    std::vector<unsigned> m_walkMarks;
    unsigned m_walk = 0;
    std::vector<std::shared_ptr<parameter::Parameter>> m_hostParameters;
    parameter::ParameterConnectionSet m_parameterConnections;
    std::weak_ptr<Graph> m_self;
    boost::signals2::scoped_connection m_hostInfoSubscription;
    std::mutex m_idleHandlerMutex;
    std::shared_ptr<IdleHandler> m_idleHandler;
    std::weak_ptr<kel::processing::IHostInfo> m_hostInfo;
    std::shared_ptr<StartNode> m_startNode;
    std::shared_ptr<EndNode> m_endNode;
    std::shared_ptr<NOPNode> m_terminatorNode;
    std::vector<std::shared_ptr<StartNode>> m_extraInputNodes;
    std::vector<std::shared_ptr<EndNode>> m_extraOutputNodes;

    std::atomic<std::int32_t> m_processDelay{0};
    std::atomic<std::int32_t> m_preparedBlockSize{0};
    // The listeners the graph installed on each adapter, ended when the adapter leaves.
    std::map<const ProcessAdapter*, std::vector<boost::signals2::scoped_connection>> m_adapterRegistrations;
    // A reorder asked for on the audio thread (an adapter's new process delay) is posted from the
    // hand-over thread: posting allocates. Last: ends first.
    HandOver m_reorderRequest{[this] { scheduleReorder(); }};

    /// process without a plan (the last reorder failed): silence.
    void processWithoutPlan(float** outputs, std::int32_t n);
};

inline void Graph::pushInput(Frames* block, std::int32_t n, unsigned index)
{
    if (!m_terminatorNode->isActive() || block == nullptr)
        return;
    ProcessorNode* input = index == 0 ? m_startNode.get()
                           : index <= m_extraInputNodes.size() ? m_extraInputNodes[index - 1].get()
                                                               : nullptr;
    if (input != nullptr)
        input->pushAndCopy(*block, n);
}

inline void Graph::process(float** outputs, std::int32_t n)
{
    if (!m_terminatorNode->isActive())
        return;
    if (m_plan)
        m_plan->run(outputs, n);
    else
        processWithoutPlan(outputs, n);
}

}  // namespace processing

BOOST_CLASS_VERSION(processing::Graph, 2)
