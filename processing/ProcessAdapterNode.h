#pragma once
// The vertex that runs a process adapter. The graph calls its processNext like any node's; it gathers
// the adapter's input nodes (aligning several inputs to its own delay), then runs the adapter's
// process. The input and output nodes are never run by the graph themselves.

#include <string>

#include "com/Serializable.h"
#include "processing/ProcessorNode.h"

namespace processing {

class ProcessAdapter;

class ProcessAdapterNode : public ProcessorNode, public com::Serializable {
public:
    explicit ProcessAdapterNode(ProcessAdapter* adapter = nullptr) : ProcessorNode("unnamed"), m_adapter(adapter) {}

    // --- Processor -------------------------------------------------------------------------------
    void process(Frames&, int) override {}
    /// Aligns the adapter's inputs to `delay` (with two and more inputs every input node's stream is
    /// sized to block length + delay and zeroed), then stores the delay. Change transaction.
    void setDelay(int delay) override;
    /// The adapter's cycle. Audio thread.
    void processNext(int n) override;
    int processDelay() const override;

    ProcessAdapter* getAdapter() const noexcept { return m_adapter; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    ProcessAdapter* m_adapter;
};

}  // namespace processing
