/*
 * Keeps flat arrays of channel pointers, two per node, lined up with two-channel blocks. allocate
 * fixes the sizes, gather then aims the input pointers and clears the outputs, and push passes the
 * filled output blocks on. push does not check its count, so it must get the limited value that
 * gather returned.
 */
#include "processing/hosting/HostedChannels.h"

#include <algorithm>
#include <cstring>

namespace processing {

void HostedChannels::allocate(int inputNodes, int outputNodes, int blockSize)
{
    blockSize = std::max(blockSize, 1);
    m_inputs.assign(2 * static_cast<std::size_t>(std::max(inputNodes, 0)), nullptr);
    m_outputs.assign(2 * static_cast<std::size_t>(std::max(outputNodes, 0)), nullptr);
    m_outputBlocks.resize(static_cast<std::size_t>(std::max(outputNodes, 0)));
    for (std::size_t i = 0; i < m_outputBlocks.size(); ++i) {
        auto& block = m_outputBlocks[i];
        // A block from an earlier call is kept and resized, so only new slots are created.
        if (!block)
            block = std::make_unique<Frames>();
        block->resizeIfDifferent(blockSize);
        block->clear(blockSize);
        m_outputs[2 * i] = block->channel(0);
        m_outputs[2 * i + 1] = block->channel(1);
    }
    m_silence.resizeIfDifferent(blockSize);
    m_silence.clear(blockSize);
    // Even slots take channel 0 and odd slots channel 1, so the inputs are readable before the
    // first gather.
    for (std::size_t i = 0; i < m_inputs.size(); ++i)
        m_inputs[i] = m_silence.channel(static_cast<int>(i % 2));
}

int HostedChannels::gather(const ProcessAdapter::InputNodes& inputs, int n)
{
    const int count = std::clamp(n, 0, m_silence.getLength());
    for (std::size_t i = 0; i < inputs.size() && 2 * i + 1 < m_inputs.size(); ++i) {
        auto& node = *inputs[i];
        Frames* block = node.hasBlock() ? &node.popFrames() : nullptr;
        // A shorter block would be read past its end; silence holds at least count samples because
        // count was clamped to its length.
        if (block == nullptr || block->getLength() < count)
            block = &m_silence;
        m_inputs[2 * i] = block->channel(0);
        m_inputs[2 * i + 1] = block->channel(1);
    }
    for (auto& block : m_outputBlocks)
        block->clear(count);
    return count;
}

void HostedChannels::push(const ProcessAdapter::OutputNodes& outputs, bool mono, int count)
{
    if (mono && !m_outputBlocks.empty() && !outputs.empty()) {
        auto& block = *m_outputBlocks.front();
        std::memcpy(block.channel(1), block.channel(0), sizeof(float) * static_cast<std::size_t>(count));
        outputs.front()->pushAndCopy(block, count);
        return;
    }
    for (std::size_t i = 0; i < outputs.size() && i < m_outputBlocks.size(); ++i)
        outputs[i]->pushAndCopy(*m_outputBlocks[i], count);
}

}  // namespace processing
