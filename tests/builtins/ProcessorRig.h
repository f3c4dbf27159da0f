#pragma once
// Drives a process adapter block by block without a graph: every input node hands one block to the
// processor, every output node keeps one block for the test to take.

#include <memory>
#include <vector>

#include "processing/node/Frames.h"
#include "processing/node/ProcessAdapter.h"

namespace corvane::test {

class ProcessorRig {
public:
    ProcessorRig(processing::ProcessAdapter& adapter, int blockSize) : m_adapter(adapter)
    {
        for (const auto& node : adapter.getInputNodes())
            node->setConsumerCount(1);
        for (const auto& node : adapter.getOutputNodes())
            node->setConsumerCount(1);
        m_inputs.resize(adapter.getInputNodes().size());
        for (auto& block : m_inputs) {
            block = std::make_unique<processing::Frames>();
            block->allocate(blockSize);
            block->clear(blockSize);
        }
    }

    processing::Frames& input(int i = 0) { return *m_inputs[static_cast<std::size_t>(i)]; }

    /// One cycle of n samples; the block output 0 received, or null for a processor without outputs.
    processing::Frames* run(int n)
    {
        for (std::size_t i = 0; i < m_inputs.size(); ++i)
            m_adapter.getInputNodes()[i]->pushAndCopy(*m_inputs[i], n);
        m_adapter.process(n);
        processing::Frames* out = nullptr;
        for (const auto& node : m_adapter.getOutputNodes()) {
            processing::Frames& block = node->popFrames();
            if (!out)
                out = &block;
        }
        return out;
    }

    /// Runs `left`/`right` through in blocks of `block` samples (input 0) and returns output 0.
    void runSignal(const std::vector<float>& left, const std::vector<float>& right, int block,
                   std::vector<float>& outLeft, std::vector<float>& outRight)
    {
        outLeft.clear();
        outRight.clear();
        for (std::size_t start = 0; start < left.size(); start += static_cast<std::size_t>(block)) {
            const int n = static_cast<int>(std::min(left.size() - start, static_cast<std::size_t>(block)));
            for (int i = 0; i < n; ++i) {
                input().channel(0)[i] = left[start + static_cast<std::size_t>(i)];
                input().channel(1)[i] = right[start + static_cast<std::size_t>(i)];
            }
            processing::Frames* out = run(n);
            outLeft.insert(outLeft.end(), out->channel(0), out->channel(0) + n);
            outRight.insert(outRight.end(), out->channel(1), out->channel(1) + n);
        }
    }

private:
    processing::ProcessAdapter& m_adapter;
    std::vector<std::unique_ptr<processing::Frames>> m_inputs;
};

}  // namespace corvane::test
