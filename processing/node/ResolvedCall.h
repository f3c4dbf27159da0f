#pragma once
// The plain function through which the graph's plan runs a processor on the blocks it resolved when
// it was compiled (ProcessAdapter::resolvedCall), and the ports that function is told about. Kept
// apart from ProcessAdapter so that the plan's step record can hold one without its header.

#include <cstdint>

namespace processing {

class Frames;
class ProcessAdapter;

/// The one input node and the one output node of a processor that carry a block in the circuit
/// at hand, by index: both 0 for a processor with one of each; for a switch or step the channel
/// its block comes in by (inputs) or goes out by (outputs).
struct LivePorts {
    std::uint16_t input;
    std::uint16_t output;
};

/// One cycle of n samples on resolved blocks: `input` is the block the live input would have
/// popped; `result` (null: in place) the block a processor working out of place writes, or adds to
/// when `adds`. Returns the block that holds the result, which the plan hands on from the live
/// output: `result` or `input` for most, a block of the processor's own where its cycle chose one.
/// Audio thread.
using ResolvedCall = Frames& (*)(ProcessAdapter& adapter, Frames& input, Frames* result, bool adds, LivePorts ports,
                                 int n);

}  // namespace processing
