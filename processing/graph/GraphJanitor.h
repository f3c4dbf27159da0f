#pragma once
// A change transaction of a graph (processing::Graph::Janitor). While it lives it holds the graph
// lock, so no block runs on a half-edited graph; when its last holder drops it, the graph runs the
// host-settings hooks (when the transaction was marked), reorders once and releases the lock.
// Operations answer 0 when done and 1 when refused (nothing changed).
//
// The reorder is left out when every edit of the transaction was one that cannot change what the
// last order computed: adding nodes and processors, and adding or removing edges into, or nodes
// that are, neither active nor graph inputs, outputs or the terminator (a node that feeds no
// output stays out of the order, and its sources count only active consumers). Building a circuit
// towards the output one call at a time thus costs no reorder until the call that makes it heard.
// A transaction without any edit (a reorder asked for), host settings, a renumbering, or a graph
// without a plan always reorders.
//
// A transaction belongs to the thread that took it: getJanitor on that thread returns it again
// (nested edits merge), another thread waits for the graph lock instead of sharing it. The release
// may still run on any thread, which is why the graph lock is not a standard mutex.

#include <memory>
#include <thread>

#include "processing/graph/Graph.h"

namespace processing {

class Graph::Janitor {
public:
    /// `locked`: the caller took the graph lock for this transaction (false while the graph is not
    /// owned by a shared pointer: inside its constructor, while it is read).
    Janitor(Graph& graph, bool locked);
    /// Hooks (when marked), reorder, unlock. Never throws: a failure is reported and the lock freed.
    virtual ~Janitor();
    Janitor(const Janitor&) = delete;
    Janitor& operator=(const Janitor&) = delete;

    int takeOwnership(const std::shared_ptr<PObject>& object);
    int releaseOwnership(const std::shared_ptr<PObject>& object);
    int addNode(const std::shared_ptr<ProcessorNode>& node);
    int addVertex(const std::shared_ptr<ProcessorNode>& node);
    /// Refused: a null or foreign node, an existing edge, an edge that would close a cycle.
    int connect(const std::shared_ptr<ProcessorNode>& source, const std::shared_ptr<ProcessorNode>& target);
    int removeEdge(const std::shared_ptr<ProcessorNode>& source, const std::shared_ptr<ProcessorNode>& target);
    int addAdapterInput(const std::shared_ptr<ProcessAdapter::InputNode>& input);
    int addAdapterOutput(const std::shared_ptr<ProcessAdapter::OutputNode>& output);
    /// The adapter node, then its inputs, then its outputs as consecutive vertices, with their edges.
    int addProcessAdapter(const std::shared_ptr<ProcessAdapter>& adapter);
    int removeAdapterInput(const std::shared_ptr<ProcessAdapter::InputNode>& input);
    int removeAdapterOutput(const std::shared_ptr<ProcessAdapter::OutputNode>& output);
    int removeProcessAdapter(const std::shared_ptr<ProcessAdapter>& adapter);
    int removeNode(const std::shared_ptr<ProcessorNode>& node);
    void renumberVertices();
    /// Orders the graph at once, a failure thrown to the caller; the release orders again only for
    /// edits made after this (or changed host settings).
    void reorderNow();
    /// Checks the host's block size and sample rate; on release every owned object re-reads them.
    /// Throws com::qebError::InvalidBlockSize / InvalidSampleRate.
    void updateHostSettings();

    bool isChanged() const noexcept { return m_changed; }
    bool holdsLock() const noexcept { return m_locked; }
    std::thread::id getOwnerThread() const noexcept { return m_owner; }

private:
    /// Notes an edit; `ordersAgain`: it may change the order, so the release must reorder.
    void note(bool ordersAgain) noexcept
    {
        ++m_edits;
        m_ordersAgain = m_ordersAgain || ordersAgain;
    }
    /// True when edges at `node` matter to the current order (see the file comment).
    bool inOrder(const ProcessorNode* node) const noexcept;
    bool inOrder(const ProcessAdapter* adapter) const noexcept;

    Graph* m_graph;
    // A locked transaction keeps its graph alive, so its release never reaches a destroyed graph.
    std::shared_ptr<Graph> m_keepAlive;
    bool m_changed = false;
    bool m_ordersAgain = false;
    bool m_ordered = false;  // reorderNow ran after the last edit that orders again
    int m_edits = 0;
    bool m_locked;
    std::thread::id m_owner;
};

}  // namespace processing
