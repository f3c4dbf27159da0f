#pragma once
// How the processors with several outputs (output switch, output step) obtain a block per output:
// the input block goes onto the processor's adapter node, which the graph wires with one consumer
// per active output, so pushAndCopy leaves one block (the input itself or a copy) for each of them.

#include "processing/node/Frames.h"
#include "processing/node/ProcessAdapter.h"

namespace processing {

/// Pushes `input` onto the adapter node and gives every active output among the first `count` of
/// `outputs` one of the blocks it left (null for an inactive output). Blocks left over by a wiring
/// that does not match the outputs are dropped, so none stays behind for the next cycle. Audio
/// thread; `blocks` holds at least `count` entries.
void takeOutputBlocks(ProcessAdapter& adapter, Frames& input, int n, ProcessAdapter::OutputNode* const* outputs,
                      int count, Frames** blocks);

/// Pushes every block taken (n samples, at most its length) to its output node.
void pushOutputBlocks(ProcessAdapter::OutputNode* const* outputs, int count, Frames* const* blocks, int n);

}  // namespace processing
