#include "processing/concreteAdapter/switches/OutputBlocks.h"

#include <algorithm>

#include "processing/node/ProcessAdapterNode.h"

namespace processing {

void takeOutputBlocks(ProcessAdapter& adapter, Frames& input, int n, ProcessAdapter::OutputNode* const* outputs,
                      int count, Frames** blocks)
{
    ProcessAdapterNode& node = *adapter.getAdapterNode();
    if (node.getConsumerCount() == 1 && !node.handsOn() && node.getStackSize() == 0) {
        // One active output wired (the usual case): the push would leave the input itself for the
        // first active output, and nothing for any other, without a copy; so taken here, leaving
        // the node's stack unread.
        Frames* left = &input;
        for (int i = 0; i < count; ++i) {
            const bool active = outputs[i]->isActive();
            blocks[i] = active ? left : nullptr;
            left = active ? nullptr : left;
        }
        return;
    }
    node.pushAndCopy(input, n);
    for (int i = 0; i < count; ++i) {
        const bool active = outputs[i]->isActive();
        blocks[i] = active && node.getStackSize() > 0 ? &node.popFrames() : nullptr;
    }
    while (node.getStackSize() > 0)
        node.popFrames();
}

void pushOutputBlocks(ProcessAdapter::OutputNode* const* outputs, int count, Frames* const* blocks, int n)
{
    for (int i = 0; i < count; ++i) {
        if (Frames* block = blocks[i])
            outputs[i]->pushAndCopy(*block, std::clamp(n, 0, block->getLength()));
    }
}

}  // namespace processing
