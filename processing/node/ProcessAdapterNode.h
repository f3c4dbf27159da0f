#pragma once
// The vertex that runs a process adapter. The graph calls its processNext like any node's; it gathers
// the adapter's input nodes (aligning several inputs to its own delay), then runs the adapter's
// process. The input and output nodes are never run by the graph themselves.

#include <string>

#include "com/Serializable.h"
#include "processing/node/ProcessorNode.h"

namespace processing {

class ProcessAdapter;

class ProcessAdapterNode : public ProcessorNode, public com::Serializable {
public:
    explicit ProcessAdapterNode(ProcessAdapter* adapter = nullptr) : ProcessorNode("unnamed"), m_adapter(adapter) {}

    // --- Processor -------------------------------------------------------------------------------
    void process(Frames&, int) override {}
    /// Stores the node's delay (its inputs' largest delay plus the processor's own) and aligns the
    /// adapter's inputs to delay minus the processor's own (with two and more inputs every input
    /// node's stream is sized for that alignment and zeroed). Change transaction.
    void setDelay(int delay) override;
    /// The adapter's cycle. Audio thread.
    void processNext(int n) override;
    int processDelay() const override;
    bool gathersInput() const override { return false; }

    ProcessAdapter* getAdapter() const noexcept { return m_adapter; }
    /// The delay the inputs are aligned to before the processor runs (set with the delay).
    int getAlignTo() const noexcept { return m_alignTo; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    ProcessAdapter* m_adapter;
    int m_alignTo = 0;  // the delay the inputs are aligned to before the processor runs
};

}  // namespace processing
