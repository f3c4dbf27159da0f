#pragma once
// The channel pointers a hosted plug-in node hands its plug-in, and the blocks behind them: one
// owned output block per output node, a zeroed silence block for inputs that receive nothing.
// Sized off the audio thread (allocate); per block only pointers are written, the outputs zeroed
// and pushed. Shared by the current node and the older VST 2 node.

#include <memory>
#include <vector>

#include "processing/node/Frames.h"
#include "processing/node/ProcessAdapter.h"

namespace processing {

class HostedChannels {
public:
    /// Two pointers per input and per output node, output blocks and silence of `blockSize`
    /// samples, all zeroed. The graph-changing thread.
    void allocate(int inputNodes, int outputNodes, int blockSize);

    /// Points the inputs at each input node's popped block (silence when the node has none or it
    /// is too short) and zeroes the outputs; returns n limited to the allocated block size.
    /// Audio thread.
    int gather(const ProcessAdapter::InputNodes& inputs, int n);
    /// Pushes output block i into output node i; with `mono`, channel 0 of the first block is
    /// copied into its channel 1 and only that block is pushed. Audio thread.
    void push(const ProcessAdapter::OutputNodes& outputs, bool mono, int count);

    float** inputs() noexcept { return m_inputs.data(); }
    float** outputs() noexcept { return m_outputs.data(); }
    int getBlockSize() const noexcept { return m_silence.getLength(); }

private:
    std::vector<std::unique_ptr<Frames>> m_outputBlocks;
    Frames m_silence;
    std::vector<float*> m_inputs;
    std::vector<float*> m_outputs;
};

}  // namespace processing
