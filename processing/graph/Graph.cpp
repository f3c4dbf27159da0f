/*
 * Keeps a directed graph of processing nodes together with the objects it owns, and turns each
 * edited structure into a plan for the audio blocks. Edits run inside a janitor transaction that
 * normally holds the graph lock; its release reorders the graph, compiles a new plan and publishes
 * the resulting delay. Nodes cache their vertex index, and the edge and path searches depend on
 * those numbers being current. Notices and reorders asked for outside a transaction go through an
 * idle handler as jobs holding weak references. Loading reads the fields, validates them, and only
 * then opens transactions and connects listeners.
 */
#include "processing/graph/Graph.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <utility>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/pending/property_serialize.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/weak_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/base/AudioThread.h"
#include "processing/graph/GraphIdleHandler.h"
#include "processing/graph/GraphJanitor.h"
#include "processing/graph/GraphOrderVisitor.h"
#include "processing/graph/GraphPlan.h"
#include "processing/node/IHostInfo.h"
#include "processing/node/IMidiEventProcessor.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/dsp/IMidiEvents.h"

// The node graph is written in the graph library's adjacency-list form, but read by our own code:
// a stored graph is outside input, and the library's reader trusts counts and vertex indices.
BOOST_CLASS_TRACKING(processing::NodeGraph, boost::serialization::track_never)

namespace processing {

namespace {

// The graph's errors name the graph's source as a whole, whichever file raises them.
constexpr const char* kSource = "processing/Graph";

// More vertices or edges than this is a damaged archive, not a circuit.
constexpr int kMaxStoredVertices = 1 << 20;
// That is 4,194,304 edges against 1,048,576 vertices; both limits are inclusive, so a count equal
// to the limit still loads.
constexpr int kMaxStoredEdges = 1 << 22;

// The number is only text for the exception; callers pass a fixed label that does not follow their
// position in the source.
[[noreturn]] void throwHostInfoGone(int line)
{
    throw vardun::com::exceptions::IllegalStateException("Hostinfo == NULL", kSource, std::to_string(line));
}

// Takes no position, because the text says which check failed. Does not return, so callers may
// rely on the tested condition afterwards.
[[noreturn]] void throwDamaged(const std::string& what)
{
    throw com::qebError::SerializationError("damaged graph archive: " + what, kSource, 0);
}

}  // namespace

// Writes the two counts, the nodes in vertex order, the edges as index pairs with their property,
// then the graph property. Two nodes joined by one edge give 2, 1, node, node, 0, 1 and two empty
// properties. load reads exactly this order, so the two must change together.
template <class Archive>
void save(Archive& ar, const NodeGraph& graph, const unsigned int)
{
    const int vertices = static_cast<int>(boost::num_vertices(graph));
    const int edges = static_cast<int>(boost::num_edges(graph));
    ar << vertices;
    ar << edges;
    for (auto [it, end] = boost::vertices(graph); it != end; ++it)
        ar << boost::get(boost::vertex_all, graph, *it);
    for (auto [it, end] = boost::edges(graph); it != end; ++it) {
        const int u = static_cast<int>(boost::source(*it, graph));
        const int v = static_cast<int>(boost::target(*it, graph));
        ar << u;
        ar << v;
        ar << boost::get(boost::edge_all, graph, *it);
    }
    ar << boost::get_property(graph, boost::graph_all);
}

// Builds the graph in a local object and swaps it in at the end, so a throw halfway leaves the
// target graph as it was.
template <class Archive>
void load(Archive& ar, NodeGraph& graph, const unsigned int)
{
    int vertices = 0;
    int edges = 0;
    ar >> vertices;
    ar >> edges;
    // Tested before the loops, so a damaged count cannot drive millions of reads or additions.
    if (vertices < 0 || vertices > kMaxStoredVertices)
        throwDamaged("vertex count " + std::to_string(vertices));
    if (edges < 0 || edges > kMaxStoredEdges)
        throwDamaged("edge count " + std::to_string(edges));
    NodeGraph read;
    for (int i = 0; i < vertices; ++i) {
        NodeProperty property;
        ar >> property;
        // nodeAt callers dereference the node without a test, so an empty one must not get past
        // this point.
        if (!property.m_value)
            throwDamaged("vertex " + std::to_string(i) + " without a node");
        boost::add_vertex(property, read);
    }
    for (int i = 0; i < edges; ++i) {
        int u = -1;
        int v = -1;
        ar >> u;
        ar >> v;
        boost::no_property none;
        ar >> none;
        // Compared while still signed: an index of -1 converted to std::size_t would become a huge
        // vertex number.
        if (u < 0 || u >= vertices || v < 0 || v >= vertices)
            throwDamaged("edge " + std::to_string(u) + " -> " + std::to_string(v) + " outside the vertices");
        boost::add_edge(static_cast<std::size_t>(u), static_cast<std::size_t>(v), read);
    }
    boost::no_property graphProperty;
    ar >> graphProperty;
    graph.swap(read);
}

// Sends writing archives to save and reading ones to load.
template <class Archive>
void serialize(Archive& ar, NodeGraph& graph, const unsigned int version)
{
    boost::serialization::split_free(ar, graph, version);
}

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

Graph::Graph() = default;

// The three nodes are added in the order start, end, terminator, which makes them vertices 0, 1
// and 2. validateLoaded insists on those positions, so nothing may be added before or between
// them.
Graph::Graph(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo)
{
    setHostInfo(hostInfo);
    m_startNode = StartNode::create();
    m_endNode = EndNode::create();
    m_terminatorNode = makeObject<NOPNode>("terminator");
    // Not owned by a shared pointer yet: this transaction neither locks nor reorders.
    auto janitor = getJanitor();
    janitor->addNode(m_startNode);
    janitor->addNode(m_endNode);
    janitor->addNode(m_terminatorNode);
    createHostParameters();
}

Graph::~Graph() = default;

// The self reference must be set before the later steps: without it getJanitor hands out a
// transaction that takes no lock, and listeners would capture an empty weak pointer.
std::shared_ptr<Graph> Graph::create(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int inputs,
                                     int outputs)
{
    auto graph = std::make_shared<Graph>(hostInfo);
    graph->setSelf(graph);
    graph->setHostInfo(hostInfo);  // again, now that the subscription can follow the graph's life
    graph->createExtraNodes(inputs, outputs);
    graph->connectOutputsToTerminator();
    return graph;
}

// Parameters are numbered from 0 but named from 1, so index 0 is called "host par. 1". They are
// owned objects, not vertices.
void Graph::createHostParameters()
{
    m_hostParameters.reserve(kNumHostParameters);
    for (int i = 0; i < kNumHostParameters; ++i) {
        auto parameter = parameter::Parameter::create(i);
        parameter->setName("host par. " + std::to_string(i + 1));
        m_hostParameters.push_back(parameter);
        takeOwnership(parameter);
    }
}

// The main input and output exist already, so counting starts at 1: three inputs create two extra
// nodes, found later as getInputNode(1) and getInputNode(2). A count of 0 or 1 creates none.
void Graph::createExtraNodes(int inputs, int outputs)
{
    auto janitor = getJanitor();
    for (int i = 1; i < inputs; ++i) {
        auto node = StartNode::create();
        m_extraInputNodes.push_back(node);
        janitor->addNode(node);
    }
    for (int i = 1; i < outputs; ++i) {
        auto node = EndNode::create();
        m_extraOutputNodes.push_back(node);
        janitor->addNode(node);
    }
}

// Makes the terminator a successor of each output, so its delay can stand for the whole graph in
// reorder.
void Graph::connectOutputsToTerminator()
{
    auto janitor = getJanitor();
    // The bound is inclusive because index 0 is the main output: with one extra output the loop
    // runs for 0 and 1.
    for (unsigned i = 0; i <= m_extraOutputNodes.size(); ++i)
        janitor->connect(getOutputNode(i), m_terminatorNode);
}

void Graph::registerAdapter(const std::shared_ptr<ProcessAdapter>& adapter)
{
    if (!adapter)
        return;
    std::vector<boost::signals2::scoped_connection> connections;
    // The listeners capture weak pointers only, so a connection keeps neither the adapter nor the
    // graph alive.
    const std::weak_ptr<ProcessAdapter> weakAdapter = adapter;
    const std::weak_ptr<Graph> weakGraph = m_self;
    connections.emplace_back(adapter->addPropertyListener(
        [weakAdapter, weakGraph](void*, const vardun::com::events::PropertyChanged& event) {
            if (auto graph = weakGraph.lock())
                graph->onAdapterPropertyChanged(weakAdapter, event.getName());
        }));
    if (auto* midi = dynamic_cast<IMidiEventProcessor*>(adapter.get())) {
        connections.emplace_back(midi->addTrackedMidiListener(
            [weakGraph](void* sender, const std::shared_ptr<vardun::dsp::IMidiEvents>& events) {
                if (auto graph = weakGraph.lock())
                    graph->dispatchMidiEvents(sender, events);
            },
            std::weak_ptr<void>(weakGraph)));
    }
    // Replacing the entry destroys the previous scoped connections, so an adapter registered twice
    // is left with one set of listeners.
    m_adapterRegistrations[adapter.get()] = std::move(connections);
}

// Connections are not archived, so load calls this to restore them for the adapters among the
// owned objects.
void Graph::registerAllAdapters()
{
    for (const auto& object : m_ownedObjects)
        if (auto adapter = std::dynamic_pointer_cast<ProcessAdapter>(object))
            registerAdapter(adapter);
}

// Erasing the entry destroys its scoped connections and so disconnects the listeners. An adapter
// that was never registered is ignored.
void Graph::unregisterAdapter(const ProcessAdapter* adapter)
{
    m_adapterRegistrations.erase(adapter);
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

std::shared_ptr<ProcessorNode> Graph::getInputNode(unsigned index) const
{
    if (index == 0)
        return m_startNode;
    // Extra nodes are stored from 0 but addressed from 1: with one extra input, index 1 returns
    // element 0 and index 2 returns null.
    return index <= m_extraInputNodes.size() ? m_extraInputNodes[index - 1] : nullptr;
}

std::shared_ptr<ProcessorNode> Graph::getOutputNode(unsigned index) const
{
    if (index == 0)
        return m_endNode;
    return index <= m_extraOutputNodes.size() ? m_extraOutputNodes[index - 1] : nullptr;
}

bool Graph::isInputNode(const ProcessorNode* node) const noexcept
{
    // Tested first, since a null argument would compare equal to a main node that is not set yet.
    if (node == nullptr)
        return false;
    if (node == m_startNode.get())
        return true;
    return std::any_of(m_extraInputNodes.begin(), m_extraInputNodes.end(),
                       [node](const auto& input) { return input.get() == node; });
}

bool Graph::isOutputNode(const ProcessorNode* node) const noexcept
{
    if (node == nullptr)
        return false;
    if (node == m_endNode.get())
        return true;
    return std::any_of(m_extraOutputNodes.begin(), m_extraOutputNodes.end(),
                       [node](const auto& output) { return output.get() == node; });
}

std::shared_ptr<parameter::Parameter> Graph::getHostParameter(unsigned index) const
{
    return index < m_hostParameters.size() ? m_hostParameters[index] : nullptr;
}

float Graph::getSampleRate() const
{
    // The graph holds its host weakly; the locked pointer keeps the host alive for this call only,
    // and a host that has gone raises an exception instead of yielding a made-up rate.
    auto hostInfo = m_hostInfo.lock();
    if (!hostInfo)
        throwHostInfoGone(333);
    return hostInfo->getSampleRate();
}

std::int32_t Graph::getBlockSize() const
{
    auto hostInfo = m_hostInfo.lock();
    if (!hostInfo)
        throwHostInfoGone(346);
    return hostInfo->getBlockSize();
}

bool Graph::isOwned(const PObject* object) const noexcept
{
    return object != nullptr && m_ownedIndex.count(object) != 0;
}

// Rebuilds what is derived from the owned list: the lookup from object to list position and the
// count of host-time readers. emplace ignores a key it already has, so a repeated object leaves
// the index smaller than the list, which validateLoaded uses to detect it.
void Graph::indexOwnedObjects()
{
    m_ownedIndex.clear();
    m_ownedIndex.reserve(m_ownedObjects.size());
    m_hostTimeReaders = 0;
    for (auto it = m_ownedObjects.begin(); it != m_ownedObjects.end(); ++it) {
        m_ownedIndex.emplace(it->get(), it);
        countHostTimeReader(it->get(), 1);
    }
}

// The step is 1 on taking and -1 on releasing an object. The count balances only if readsHostTime
// gives the same answer both times.
void Graph::countHostTimeReader(const PObject* object, int step) noexcept
{
    const auto* adapter = dynamic_cast<const ProcessAdapter*>(object);
    if (adapter != nullptr && adapter->readsHostTime())
        m_hostTimeReaders += step;
}

// The vertex must exist; there is no range check here. The pointer is borrowed from the vertex's
// shared pointer, so it must not be kept beyond the vertex's removal without another owner.
ProcessorNode* Graph::nodeAt(Vertex v) const
{
    return boost::get(bgl::processor_node_t(), m_nodeGraph, v).get();
}

bool Graph::hasActiveOutput() const
{
    for (unsigned i = 0; i <= m_extraOutputNodes.size(); ++i)
        if (getOutputNode(i)->isActive())
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Host information
// ---------------------------------------------------------------------------------------------

void Graph::setHostInfo(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo)
{
    // A null host is ignored and leaves the present host and its subscription in place.
    if (!hostInfo)
        return;
    m_hostInfoSubscription.disconnect();
    m_hostInfo = hostInfo;
    // The listener keeps this pointer as it is now. During construction it is empty and the
    // listener does nothing, so the call has to be repeated once the graph has its self reference.
    const std::weak_ptr<Graph> weakGraph = m_self;
    auto listener = [weakGraph](void* sender, const kel::processing::HostIOChanged& event) {
        if (auto graph = weakGraph.lock())
            graph->onHostIOChanged(sender, event);
    };
    // The scoped connection ends with the graph; while the graph is not yet owned by a shared
    // pointer there is nothing to track.
    m_hostInfoSubscription = m_self.expired()
                                 ? hostInfo->addHostIOChangedListener(listener)
                                 : hostInfo->addTrackedHostIOChangedListener(listener, std::weak_ptr<void>(m_self));
}

void Graph::onHostIOChanged(void*, const kel::processing::HostIOChanged&)
{
}

// ---------------------------------------------------------------------------------------------
// Ownership and structure (inside a transaction)
// ---------------------------------------------------------------------------------------------

bool Graph::takeOwnership(const std::shared_ptr<PObject>& object)
{
    if (!object || isOwned(object.get()))
        return false;
    // The object is not in this graph's index at this point, so a set flag means another graph has
    // it. The throw comes before any change, leaving both graphs as they were.
    if (object->isOwned())
        throw com::qebError::OwnerLock("Object owned by another Graph.", kSource, 352);
    object->setOwned(true);
    m_ownedObjects.push_back(object);
    // The stored list position lets releaseOwnership erase without a search; list iterators stay
    // valid while other elements come and go.
    m_ownedIndex.emplace(object.get(), std::prev(m_ownedObjects.end()));
    countHostTimeReader(object.get(), 1);
    return true;
}

bool Graph::releaseOwnership(const std::shared_ptr<PObject>& object)
{
    if (!object)
        return false;
    const auto found = m_ownedIndex.find(object.get());
    if (found == m_ownedIndex.end())
        return false;
    object->setOwned(false);
    // The caller's pointer must not be a reference to this list element, because the object is
    // used once more after the erase.
    m_ownedObjects.erase(found->second);
    m_ownedIndex.erase(found);
    countHostTimeReader(object.get(), -1);
    return true;
}

// A new vertex goes to the end, so the indices cached in the other nodes remain right and no
// renumbering is needed.
void Graph::addVertex(const std::shared_ptr<ProcessorNode>& node)
{
    const Vertex v = boost::add_vertex(NodeProperty(node), m_nodeGraph);
    node->setVertexIndex(static_cast<int>(v));
}

// Scans the source's outgoing edges for the target's cached index. On false, edge is left
// untouched; a target numbered -1 matches nothing, because edge targets are real vertices.
bool Graph::findEdge(const ProcessorNode& source, const ProcessorNode& target, Edge& edge) const
{
    const auto count = boost::num_vertices(m_nodeGraph);
    const int from = source.getVertexIndex();
    if (from < 0 || static_cast<std::size_t>(from) >= count)
        return false;
    for (auto [it, end] = boost::out_edges(static_cast<Vertex>(from), m_nodeGraph); it != end; ++it) {
        if (static_cast<int>(boost::target(*it, m_nodeGraph)) == target.getVertexIndex()) {
            edge = *it;
            return true;
        }
    }
    return false;
}

bool Graph::reaches(const ProcessorNode& from, const ProcessorNode& to)
{
    const auto count = boost::num_vertices(m_nodeGraph);
    // A node without a number holds a negative index, which becomes a value far above the vertex
    // count here and is turned away by the next test.
    const auto start = static_cast<std::size_t>(from.getVertexIndex());
    const auto goal = static_cast<std::size_t>(to.getVertexIndex());
    if (start >= count || goal >= count)
        return false;
    // A node reaches itself, and that makes connect refuse an edge from a node to itself.
    if (start == goal)
        return true;
    // A vertex counts as visited when its mark equals the number of the current walk, so marks
    // need no clearing between calls. New marks get the previous number: with m_walk at 7 they are
    // 7, the walk then runs as 8, and they read as unvisited. The resize must therefore precede
    // the increment.
    if (m_walkMarks.size() < count)
        m_walkMarks.resize(count, m_walk);
    if (++m_walk == 0) {  // the stamps wrapped: start them afresh
        std::fill(m_walkMarks.begin(), m_walkMarks.end(), 0u);
        m_walk = 1;
    }
    // An explicit stack: a chain of thousands of processors must not exhaust the thread's stack.
    std::vector<Vertex> pending{static_cast<Vertex>(start)};
    m_walkMarks[start] = m_walk;
    while (!pending.empty()) {
        const Vertex v = pending.back();
        pending.pop_back();
        for (auto [it, end] = boost::out_edges(v, m_nodeGraph); it != end; ++it) {
            const auto next = boost::target(*it, m_nodeGraph);
            if (next == goal)
                return true;
            // Marked when pushed rather than when popped, so a vertex reachable along several
            // paths enters the stack once.
            if (m_walkMarks[next] != m_walk) {
                m_walkMarks[next] = m_walk;
                pending.push_back(next);
            }
        }
    }
    return false;
}

// Returns 0 when the edge was added and 1 when it was refused, with the graph unchanged. Both
// nodes must be owned by this graph, and a second edge between the same pair is refused.
int Graph::connect(const std::shared_ptr<ProcessorNode>& source, const std::shared_ptr<ProcessorNode>& target)
{
    if (!source || !target || !isOwned(source.get()) || !isOwned(target.get()))
        return 1;
    Edge edge;
    if (findEdge(*source, *target, edge))
        return 1;
    // Refused when the target already leads back to the source: the edge would close a cycle.
    if (reaches(*target, *source))
        return 1;
    boost::add_edge(static_cast<Vertex>(source->getVertexIndex()), static_cast<Vertex>(target->getVertexIndex()),
                    m_nodeGraph);
    // One more copy for each edge; removeEdge takes it back. With three consumers a source needs
    // at least two spare blocks, the minimum that validateLoaded demands.
    source->setNumFrameCopies(source->getNumFrameCopies() + 1);
    return 0;
}

// Returns 0 when an edge was removed, and 1 for a null node or a pair that is not connected.
int Graph::removeEdge(const std::shared_ptr<ProcessorNode>& source, const std::shared_ptr<ProcessorNode>& target)
{
    if (!source || !target)
        return 1;
    Edge edge;
    if (!findEdge(*source, *target, edge))
        return 1;
    boost::remove_edge(edge, m_nodeGraph);
    // A count already at 0 would become -1 and is left alone.
    const int copies = source->getNumFrameCopies() - 1;
    if (copies >= 0)
        source->setNumFrameCopies(copies);
    return 0;
}

void Graph::removeNode(const std::shared_ptr<ProcessorNode>& node)
{
    const auto index = node->getVertexIndex();
    // An index alone proves nothing, since it may come from another graph's numbering; the vertex
    // must hold this very node.
    if (index < 0 || static_cast<std::size_t>(index) >= boost::num_vertices(m_nodeGraph) ||
        nodeAt(static_cast<Vertex>(index)) != node.get())
        return;  // not a vertex of this graph
    const auto v = static_cast<Vertex>(index);
    node->clearPlanMarks();  // a node that leaves pushes onto its own stack again, with copies
    // The edges go first, because remove_vertex requires a vertex that has none.
    boost::clear_vertex(v, m_nodeGraph);
    boost::remove_vertex(v, m_nodeGraph);
    // Removing a vertex moves the later ones down: of vertices 0 to 4, removing 3 turns 4 into 3.
    // The cached indices would then point at wrong nodes until they are renewed.
    renumberVertices();
}

void Graph::renumberVertices()
{
    for (auto [it, end] = boost::vertices(m_nodeGraph); it != end; ++it)
        nodeAt(*it)->setVertexIndex(static_cast<int>(*it));
}

void Graph::runHostSettingsHooks()
{
    for (const auto& object : m_ownedObjects)
        object->hostSettingsChanged();
}

// ---------------------------------------------------------------------------------------------
// Transactions
// ---------------------------------------------------------------------------------------------

std::shared_ptr<Graph::Janitor> Graph::getJanitor()
{
    // Guards m_liveJanitor for a short time only. The lock is adopted by the returned guard, so
    // each exit from the scope releases it.
    const auto waitJanitorLock = [this] {
        if (!vardun::com::detail::acquireWithin(m_janitorLock, vardun::com::kLockWaitDefault))
            throw vardun::com::DeadLockException("deadlock exception", kSource, "476");
        return std::unique_lock<std::recursive_timed_mutex>(m_janitorLock, std::adopt_lock);
    };
    {
        auto guard = waitJanitorLock();
        auto live = m_liveJanitor.lock();
        // Nested calls on one thread share the open transaction, so several edits end in one
        // release. A transaction without a graph lock is shared regardless of thread.
        if (live && (!live->holdsLock() || live->getOwnerThread() == std::this_thread::get_id()))
            return live;
        if (m_self.expired()) {
            auto janitor = std::make_shared<Janitor>(*this, false);
            m_liveJanitor = janitor;
            return janitor;
        }
        // A negative wait only tries the lock, so the janitor lock is not held while a block runs.
        // If another thread has an open transaction the attempt is skipped.
        if (!live && takeGraphLock(-1)) {
            auto janitor = std::make_shared<Janitor>(*this, true);
            m_liveJanitor = janitor;
            return janitor;
        }
    }
    // Another thread's transaction or a block holds the graph: wait for it without holding the
    // janitor lock, so that the other thread can still reach its own transaction.
    if (!takeGraphLock(vardun::com::kLockWaitDefault))
        throw vardun::com::DeadLockException("deadlock exception", kSource, "476");
    // The graph lock is held here but no janitor owns it yet; if the wait or the allocation
    // throws, it must be released by hand or the graph would stay locked.
    try {
        auto guard = waitJanitorLock();
        auto janitor = std::make_shared<Janitor>(*this, true);
        m_liveJanitor = janitor;
        return janitor;
    } catch (...) {
        getGraphLock().unlock();
        throw;
    }
}

// Takes whichever lock is current; a negative wait means a single attempt without waiting. Returns
// false when the lock could not be had in time.
bool Graph::takeGraphLock(std::int64_t wait)
{
    for (;;) {
        GraphLock* lock = m_graphLock.load(std::memory_order_acquire);
        if (!(wait < 0 ? lock->try_lock() : vardun::com::detail::acquireWithin(*lock, wait)))
            return false;
        // shareGraphLock may have switched locks while this thread waited. Holding the old lock
        // then protects nothing, so it is given back and the loop starts on the new one, with the
        // full wait again.
        if (m_graphLock.load(std::memory_order_acquire) == lock)
            return true;
        lock->unlock();
    }
}

void Graph::shareGraphLock(std::shared_ptr<GraphLock> lock)
{
    // Nothing to share, or the lock is in use already: repeating the call with the same lock does
    // no harm.
    if (!lock || lock.get() == &getGraphLock())
        return;
    if (m_sharedLock)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Graph: the lock is shared already");
    if (!vardun::com::detail::acquireWithin(m_ownLock, vardun::com::kLockWaitDefault))
        throw vardun::com::DeadLockException("deadlock exception", kSource, "shareGraphLock");
    // No transaction runs: every later one, and every block, takes the shared lock. A thread that
    // waited for the own lock meanwhile sees the change once it has it and moves on to the shared one.
    m_sharedLock = std::move(lock);
    // Stored while the own lock is still held, and after m_sharedLock has taken ownership: a
    // waiter that then gets the own lock finds the new pointer, and that pointer refers to a
    // living lock.
    m_graphLock.store(m_sharedLock.get(), std::memory_order_release);
    m_ownLock.unlock();
}

// ---------------------------------------------------------------------------------------------
// Order and delay notices
// ---------------------------------------------------------------------------------------------

void Graph::reorder()
{
    // Read before the order runs, to tell afterwards whether the delay changed: 0 to 64 schedules
    // a notice, 64 to 64 does not. After a failed order the published delay and block size keep
    // their last values.
    const std::int32_t before = m_processDelay.load(std::memory_order_relaxed);
    int blockSize = 0;
    try {
        blockSize = GraphOrderVisitor::run(*this);
        m_plan = GraphPlan::compile(*this);  // the old plan goes here, on the editing thread
    } catch (...) {
        // The last plan, and the forwards and sharing it set, may name nodes that have left since: blocks
        // get silence until an order succeeds.
        m_plan.reset();
        for (auto [it, end] = boost::vertices(m_nodeGraph); it != end; ++it)
            nodeAt(*it)->clearPlanMarks();
        throw;
    }
    m_preparedBlockSize.store(blockSize, std::memory_order_relaxed);
    // A graph without a terminator reports a delay of 0.
    const std::int32_t after = m_terminatorNode ? m_terminatorNode->getDelay() : 0;
    m_processDelay.store(after, std::memory_order_relaxed);
    if (after != before && !m_self.expired())
        scheduleDelayChangedNotification();
}

// The job carries a weak pointer, so a queued notice does not prolong the graph's life.
void Graph::scheduleDelayChangedNotification()
{
    const std::weak_ptr<Graph> weakGraph = m_self;
    postIdleJob([weakGraph] { sendDelayChanged(weakGraph); });
}

// The delay is read when the job runs, not when it was posted: if it goes from 0 to 64 to 128
// before the jobs run, both events report 128.
void Graph::sendDelayChanged(const std::weak_ptr<Graph>& weakGraph)
{
    if (auto graph = weakGraph.lock())
        graph->fireEvent(static_cast<void*>(graph.get()), GraphDelayChanged(graph->getProcessDelay()));
}

void Graph::onAdapterPropertyChanged(const std::weak_ptr<ProcessAdapter>& adapter, const std::string& property)
{
    if (adapter.expired() || m_self.expired())
        return;
    if (property == "process delay") {
        // Posting a job locks the handler's mutex, which the audio thread must not wait for, so
        // there only a request is left. On other threads the reorder is queued at once.
        if (AudioThread::isCurrent())
            m_reorderRequest.request();
        else
            scheduleReorder();
    }
}

// Several changes in a row queue several jobs, and each opens its own transaction unless one is
// already open on that thread.
void Graph::scheduleReorder()
{
    const std::weak_ptr<Graph> weakGraph = m_self;
    postIdleJob([weakGraph] { reorderJob(weakGraph); });
}

void Graph::reorderJob(const std::weak_ptr<Graph>& weakGraph)
{
    if (auto graph = weakGraph.lock())
        graph->getJanitor();  // dropped at once: its release reorders
}

// Created on first use under the mutex, so threads that ask at the same moment get the same
// handler.
std::shared_ptr<Graph::IdleHandler> Graph::getIdleHandler()
{
    std::lock_guard guard(m_idleHandlerMutex);
    if (!m_idleHandler)
        m_idleHandler = std::make_shared<IdleHandler>();
    return m_idleHandler;
}

void Graph::postIdleJob(Job job)
{
    getIdleHandler()->post(std::move(job));
}

// ---------------------------------------------------------------------------------------------
// Block processing (audio thread, graph lock held)
// ---------------------------------------------------------------------------------------------

void Graph::processWithoutPlan(float** outputs, std::int32_t n)
{
    clearFrameStacks();  // what pushInput left has no consumer
    // Each output has two channels: with two outputs, outputs[0] to outputs[3] are filled, so the
    // array must hold that many pointers. A negative n writes nothing.
    for (int i = 0; i < 2 * getNumOutputs(); ++i)
        std::fill_n(outputs[i], std::max(n, 0), 0.0f);
}

bool Graph::onlyReadsInput(unsigned index) const noexcept
{
    // Without a plan the answer is false, so a caller must not assume that the input block stays
    // unchanged.
    return m_plan != nullptr && m_plan->onlyReadsInput(index);
}

void Graph::clearFrameStacks() noexcept
{
    for (auto [it, end] = boost::vertices(m_nodeGraph); it != end; ++it) {
        ProcessorNode* node = nodeAt(*it);
        // Blocks left behind would otherwise be taken for input by a later cycle. The loop ends
        // only because popFrames shrinks the stack.
        while (node->getStackSize() > 0)
            node->popFrames();
        node->dropSharedBlock();
    }
}

// ---------------------------------------------------------------------------------------------
// MIDI
// ---------------------------------------------------------------------------------------------

void Graph::dispatchHostMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events)
{
    // Reaches owned objects that handle MIDI, whether or not they are vertices. A handler must not
    // release itself from the graph during the call, as that would invalidate the iteration; the
    // same holds for dispatchMidiEvents.
    for (const auto& object : m_ownedObjects)
        if (auto* member = dynamic_cast<IMidiEventProcessor*>(object.get()))
            member->processMidiEvents(events);
}

void Graph::dispatchMidiEvents(void* sender, const std::shared_ptr<vardun::dsp::IMidiEvents>& events)
{
    for (const auto& object : m_ownedObjects) {
        auto* member = dynamic_cast<IMidiEventProcessor*>(object.get());
        // Skips the member the events came from, so they do not return to it: with members A, B
        // and C, events from A reach B and C.
        if (member != nullptr && member->midiSenderId() != sender)
            member->processMidiEvents(events);
    }
}

// ---------------------------------------------------------------------------------------------
// Archive form
// ---------------------------------------------------------------------------------------------

template <class Archive>
void Graph::save(Archive& ar, const unsigned int version) const
{
    // The order of these fields is the archive format, and load repeats it line by line.
    ar << m_self;
    ar << m_hostInfo;
    ar << m_startNode;
    ar << m_endNode;
    ar << m_ownedObjects;
    ar << m_hostParameters;
    ar << m_parameterConnections;
    ar << m_nodeGraph;
    // Later fields stand at the end behind a version test, so an older archive simply stops after
    // the node graph.
    if (version >= 2) {
        ar << m_extraInputNodes;
        ar << m_extraOutputNodes;
        ar << m_terminatorNode;
    }
}

template <class Archive>
void Graph::load(Archive& ar, const unsigned int version)
{
    ar >> m_self;
    ar >> m_hostInfo;
    ar >> m_startNode;
    ar >> m_endNode;
    ar >> m_ownedObjects;
    // Must follow the list at once: the index holds positions in that list, and the ownership
    // checks below look nodes up in it.
    indexOwnedObjects();
    ar >> m_hostParameters;
    ar >> m_parameterConnections;
    ar >> m_nodeGraph;
    if (version >= 2) {
        ar >> m_extraInputNodes;
        ar >> m_extraOutputNodes;
        ar >> m_terminatorNode;
    }
    // Comes before transactions and listeners, because the code they run uses nodes, indices and
    // the self reference without checking them.
    validateLoaded(version);

    if (version < 2) {
        m_terminatorNode = makeObject<NOPNode>("terminatior");
        // Kept open over both steps: connectOutputsToTerminator asks for a janitor too and gets
        // this one, so the release sees the terminator already joined.
        auto janitor = getJanitor();
        // Node records hold no vertex index and edges are found by index: number them first, or
        // the end node (read as 0) would be joined to the terminator as the start node.
        janitor->renumberVertices();
        janitor->addNode(m_terminatorNode);
        connectOutputsToTerminator();
    }
    // Done after validation, so no listener is attached for an archive that was turned away there.
    registerAllAdapters();
    {
        // The scope ends the transaction, and with it the graph lock, before the result is
        // examined.
        auto janitor = getJanitor();
        janitor->renumberVertices();
        // Ordered here so that a failure reaches the reader; the release need not order again.
        janitor->reorderNow();
    }
    // Stored edges were added directly, without the path search that connect makes, so a longer
    // cycle comes to light only once the graph is ordered.
    if (m_cycle)
        throwDamaged("a connection cycle");
}

// Changes nothing and throws at the first violation. The order matters: empty pointers are ruled
// out before later checks rely on them.
void Graph::validateLoaded(unsigned int version) const
{
    // Transactions, listeners and jobs reach the graph through this reference, so it must lead to
    // this very object.
    if (m_self.lock().get() != this)
        throwDamaged("the graph's self reference does not lead to the graph");
    if (!m_startNode || !m_endNode)
        throwDamaged("missing start or end node");
    if (version >= 2 && !m_terminatorNode)
        throwDamaged("missing terminator");
    for (const auto& object : m_ownedObjects)
        if (!object)
            throwDamaged("an empty owned object");
    // The index drops repeats: five list entries with one object named twice give an index of
    // four.
    if (m_ownedIndex.size() != m_ownedObjects.size())
        throwDamaged("an object owned twice");
    // Fewer parameters are accepted; getHostParameter returns null for the missing ones.
    if (m_hostParameters.size() > static_cast<std::size_t>(kNumHostParameters))
        throwDamaged("too many host parameters");
    for (const auto& parameter : m_hostParameters)
        if (!parameter)
            throwDamaged("an empty host parameter");
    // An archive before version 2 stores no extra nodes, so these lists are empty and the loops
    // pass.
    for (const auto& node : m_extraInputNodes)
        if (!node)
            throwDamaged("an empty input node");
    for (const auto& node : m_extraOutputNodes)
        if (!node)
            throwDamaged("an empty output node");

    const auto count = boost::num_vertices(m_nodeGraph);
    std::set<const ProcessorNode*> vertexNodes;
    for (auto [it, end] = boost::vertices(m_nodeGraph); it != end; ++it) {
        const ProcessorNode* node = nodeAt(*it);
        // A node caches a single index, so at two vertices it could be found at only one of them.
        if (!vertexNodes.insert(node).second)
            throwDamaged("a node at two vertices");
        if (!isOwned(node))
            throwDamaged("a vertex whose node the graph does not own");
    }
    // Tests the range before calling nodeAt, so a graph with too few vertices is reported rather
    // than read out of bounds.
    const auto at = [&](std::size_t v, const ProcessorNode* node) { return v < count && nodeAt(v) == node; };
    if (!at(0, m_startNode.get()) || !at(1, m_endNode.get()) || (version >= 2 && !at(2, m_terminatorNode.get())))
        throwDamaged("start, end or terminator node not at vertices 0, 1, 2");
    // Being a vertex is enough here, since the loop above has established that the graph owns the
    // node of each vertex.
    for (const auto& node : m_extraInputNodes)
        if (!vertexNodes.count(node.get()))
            throwDamaged("an input node that is no vertex");
    for (const auto& node : m_extraOutputNodes)
        if (!vertexNodes.count(node.get()))
            throwDamaged("an output node that is no vertex");

    std::set<std::pair<std::size_t, std::size_t>> edges;
    for (auto [it, end] = boost::edges(m_nodeGraph); it != end; ++it) {
        const auto u = boost::source(*it, m_nodeGraph);
        const auto v = boost::target(*it, m_nodeGraph);
        // Pairs are directed: 3 to 4 and 4 to 3 pass together here, and the cycle they form is
        // left to the check after ordering. A repeated pair would contradict connect, which allows
        // one edge per pair.
        if (u == v || !edges.emplace(u, v).second)
            throwDamaged("a loop or a repeated edge");
    }
    // Every consumer after the first needs a spare block of its source.
    for (auto [it, end] = boost::vertices(m_nodeGraph); it != end; ++it)
        if (nodeAt(*it)->getNumFrameCopies() + 1 < static_cast<int>(boost::out_degree(*it, m_nodeGraph)))
            throwDamaged("too few spare blocks for the outgoing edges");
}

// The bodies are in this file, so they are instantiated here: save for the writing text archive
// and load for the reading one. Another archive type needs its own pair of lines.
template void Graph::save(boost::archive::text_oarchive&, const unsigned int) const;
template void Graph::load(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
