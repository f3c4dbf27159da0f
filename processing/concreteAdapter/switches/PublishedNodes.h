#pragma once
// The nodes of a switch's or step's variable side (its inputs or its outputs) as the audio thread
// sees them. Room for the most channels a processor may have is reserved up front, so an editing
// thread that appends a node never moves what the audio thread reads; the count is published after
// the node (and whatever the owner appended for the channel before), so the audio thread sees
// either the previous configuration or the new one, whole. This is what lets the audio thread only
// try the processor's lock: when an edit holds it, the block runs with the configuration it saw.
//
// Threads: assign while the audio thread is kept out (construction, loading); append on an editing
// thread under the processor's lock; count and data on any thread.

#include <atomic>
#include <memory>
#include <vector>

#include "processing/base/BlockMemory.h"
#include "processing/concreteAdapter/switches/ChannelCount.h"

namespace processing {

template <class Node>
class PublishedNodes {
public:
    PublishedNodes() { m_nodes.reserve(kMaxChannels); }
    PublishedNodes(const PublishedNodes&) = delete;
    PublishedNodes& operator=(const PublishedNodes&) = delete;

    void assign(const BlockMemory::Vector<std::shared_ptr<Node>>& nodes)
    {
        m_nodes.clear();
        for (const auto& node : nodes)
            if (m_nodes.size() < static_cast<std::size_t>(kMaxChannels))
                m_nodes.push_back(node.get());
        m_count.store(static_cast<int>(m_nodes.size()), std::memory_order_release);
    }
    /// Publishes one more node; nothing beyond the reserved room (the processors refuse more).
    void append(Node* node) noexcept
    {
        if (m_nodes.size() >= static_cast<std::size_t>(kMaxChannels))
            return;
        m_nodes.push_back(node);
        m_count.store(static_cast<int>(m_nodes.size()), std::memory_order_release);
    }
    int count() const noexcept { return m_count.load(std::memory_order_acquire); }
    Node* const* data() const noexcept { return m_nodes.data(); }

private:
    BlockMemory::Vector<Node*> m_nodes;
    std::atomic<int> m_count{0};
};

}  // namespace processing
