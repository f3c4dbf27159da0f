#pragma once
// Drives a processor with several inputs or outputs without a graph, the way the graph wires it:
// active input nodes each hand one block, the adapter node has one consumer per active output (so
// it can hand each output a block of its own), and every output node keeps what it received for the
// test to take. Inputs and outputs can be switched off to stand for unconnected ones.

#include <algorithm>
#include <memory>
#include <vector>

#include "processing/node/Frames.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/node/ProcessAdapterNode.h"

namespace corvane::test {

class ChannelRig {
public:
    ChannelRig(processing::ProcessAdapter& adapter, int blockSize) : m_adapter(adapter), m_blockSize(blockSize)
    {
        adapter.getAdapterNode()->setActive(true);
        sync();
    }

    /// Takes in inputs and outputs added since (all active) and rewires the adapter node.
    void sync()
    {
        while (m_inputs.size() < m_adapter.getInputNodes().size()) {
            auto block = std::make_unique<processing::Frames>();
            block->allocate(m_blockSize);
            block->clear(m_blockSize);
            m_inputs.push_back(std::move(block));
            m_adapter.getInputNodes()[m_inputs.size() - 1]->setActive(true);
            m_adapter.getInputNodes()[m_inputs.size() - 1]->setConsumerCount(1);
        }
        for (std::size_t i = m_outputsSeen; i < m_adapter.getOutputNodes().size(); ++i) {
            m_adapter.getOutputNodes()[i]->setActive(true);
            m_adapter.getOutputNodes()[i]->setConsumerCount(1);
        }
        m_outputsSeen = m_adapter.getOutputNodes().size();
        wireAdapterNode();
    }

    void setInputActive(int i, bool active) { m_adapter.getInputNodes()[static_cast<std::size_t>(i)]->setActive(active); }
    void setOutputActive(int i, bool active)
    {
        m_adapter.getOutputNodes()[static_cast<std::size_t>(i)]->setActive(active);
        wireAdapterNode();
    }

    processing::Frames& input(int i = 0) { return *m_inputs[static_cast<std::size_t>(i)]; }

    /// Gives input i constant levels, written again before every cycle (processors may hand the
    /// input block itself on as an output and write into it).
    void fill(int i, float left, float right)
    {
        m_levels.resize(std::max(m_levels.size(), static_cast<std::size_t>(i) + 1));
        m_levels[static_cast<std::size_t>(i)] = {true, left, right};
    }

    /// One cycle of n samples; per output the block it received, or null when it received none.
    std::vector<processing::Frames*> run(int n)
    {
        for (std::size_t i = 0; i < m_levels.size() && i < m_inputs.size(); ++i) {
            if (!m_levels[i].set)
                continue;
            for (int s = 0; s < m_blockSize; ++s) {
                m_inputs[i]->channel(0)[s] = m_levels[i].left;
                m_inputs[i]->channel(1)[s] = m_levels[i].right;
            }
        }
        for (std::size_t i = 0; i < m_inputs.size(); ++i) {
            const auto& node = m_adapter.getInputNodes()[i];
            if (node->isActive())
                node->pushAndCopy(*m_inputs[i], n);
        }
        m_adapter.process(n);
        std::vector<processing::Frames*> out;
        for (const auto& node : m_adapter.getOutputNodes())
            out.push_back(node->getStackSize() > 0 ? &node->popFrames() : nullptr);
        return out;
    }

private:
    void wireAdapterNode()
    {
        int active = 0;
        for (const auto& node : m_adapter.getOutputNodes())
            active += node->isActive() ? 1 : 0;
        m_adapter.getAdapterNode()->setConsumerCount(active);
        m_adapter.getAdapterNode()->setNumFrameCopies(active > 0 ? active - 1 : 0);
    }

    processing::ProcessAdapter& m_adapter;
    int m_blockSize;
    std::size_t m_outputsSeen = 0;
    std::vector<std::unique_ptr<processing::Frames>> m_inputs;
    struct Level {
        bool set = false;
        float left = 0.f;
        float right = 0.f;
    };
    std::vector<Level> m_levels;
};

}  // namespace corvane::test
