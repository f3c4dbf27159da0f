/*
 * Moves blocks between an adapter's node stack and its output nodes: one function pushes the input
 * and collects a block per active output, the other hands such a list on to the outputs. Both pair
 * entry i with output i.
 */
#include "processing/concreteAdapter/OutputBlocks.h"

#include <algorithm>

#include "processing/ProcessAdapterNode.h"

namespace processing {

void takeOutputBlocks(ProcessAdapter& adapter, Frames& input, int n, std::vector<Frames*>& blocks)
{
    ProcessAdapterNode& node = *adapter.getAdapterNode();
    node.pushAndCopy(input, n);
    const auto& outputs = adapter.getOutputNodes();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const bool active = i < outputs.size() && outputs[i]->isActive();
        // Inactive outputs pop nothing: with only 0 and 2 active, output 2 gets the second block
        // popped.
        blocks[i] = active && node.getStackSize() > 0 ? &node.popFrames() : nullptr;
    }
    // Leftover blocks would otherwise be popped by the next call.
    while (node.getStackSize() > 0)
        node.popFrames();
}

void pushOutputBlocks(ProcessAdapter& adapter, const std::vector<Frames*>& blocks, int n)
{
    const auto& outputs = adapter.getOutputNodes();
    for (std::size_t i = 0; i < blocks.size() && i < outputs.size(); ++i) {
        if (Frames* block = blocks[i])
            outputs[i]->pushAndCopy(*block, std::clamp(n, 0, block->getLength()));
    }
}

}  // namespace processing
