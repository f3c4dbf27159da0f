#pragma once
// A tree of nodes carrying data of type T, identified by stable indexes: node 0 is the root, made
// from the empty text. Removing a node only detaches it (its storage stays), so the indexes of all
// other nodes remain valid. Children keep the order in which they were added. Window thread only.

#include <algorithm>
#include <string>
#include <vector>

#include "vardun/com/events/EventSender.h"

namespace vardun::tavik::components {

/// Sent by a tree model when a node is added, a node's data is set, or a child is removed through
/// removeChildren (once per child).
struct TreeModelStateChanged {};

template <class T>
class DefaultTreeModel : public vardun::com::events::EventSender<TreeModelStateChanged> {
public:
    using DataType = T;
    using NodeIndex = unsigned int;
    using TreeSender = vardun::com::events::EventSender<TreeModelStateChanged>;

    DefaultTreeModel() { m_nodes.push_back(Node{T(std::string()), kNoParent, {}}); }
    virtual ~DefaultTreeModel() = default;

    NodeIndex getRootNode() const { return 0; }
    int getNodeCount() const { return m_nodeCount; }

    NodeIndex addNode(NodeIndex parent) { return addNode(parent, T(std::string())); }
    NodeIndex addNode(NodeIndex parent, const T& data)
    {
        const auto node = static_cast<NodeIndex>(m_nodes.size());
        m_nodes.push_back(Node{data, parent, {}});
        m_nodes.at(parent).children.push_back(node);
        ++m_nodeCount;
        fireTreeChanged();
        return node;
    }

    void setNode(NodeIndex node, const T& data)
    {
        m_nodes.at(node).data = data;
        fireTreeChanged();
    }

    const T& getNode(NodeIndex node) const { return m_nodes.at(node).data; }

    void getChildren(NodeIndex node, std::vector<NodeIndex>& out) const
    {
        const auto& children = m_nodes.at(node).children;
        out.insert(out.end(), children.begin(), children.end());
    }
    int getNumChildren(NodeIndex node) const { return static_cast<int>(m_nodes.at(node).children.size()); }
    bool isLeaf(NodeIndex node) const { return getNumChildren(node) == 0; }

    /// Removes the node's subtree depth first, then detaches the node; sends no event.
    void removeNode(NodeIndex node)
    {
        const std::vector<NodeIndex> children = m_nodes.at(node).children;
        for (const NodeIndex child : children)
            removeNode(child);
        Node& entry = m_nodes.at(node);
        entry.children.clear();
        if (entry.parent != kNoParent) {
            auto& siblings = m_nodes.at(entry.parent).children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
            entry.parent = kNoParent;
        }
        --m_nodeCount;
    }

    void removeChildren(NodeIndex node)
    {
        const std::vector<NodeIndex> children = m_nodes.at(node).children;
        for (const NodeIndex child : children) {
            if (child == getRootNode())
                continue;
            removeNode(child);
            fireTreeChanged();
        }
    }

    boost::signals2::connection addTreeModelListener(TreeSender::Listener listener)
    {
        return TreeSender::addEventListener(std::move(listener));
    }

private:
    static constexpr NodeIndex kNoParent = static_cast<NodeIndex>(-1);
    struct Node {
        T data;
        NodeIndex parent;
        std::vector<NodeIndex> children;
    };

    void fireTreeChanged() { TreeSender::fireEvent(static_cast<void*>(this), TreeModelStateChanged{}); }

    std::vector<Node> m_nodes;
    int m_nodeCount = 1;
};

}  // namespace vardun::tavik::components
