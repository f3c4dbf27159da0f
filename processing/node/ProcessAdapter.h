#pragma once
// Base of every processor of the circuit (built-in processors, hosted and script plug-ins): numbered
// stereo inputs and outputs around a processing routine. In the graph an adapter occupies one input
// node per input, one output node per output and one adapter node between them that runs the cycle:
// the adapter node gathers and aligns the inputs, then calls process (n), which pops its input nodes
// and pushes its results into its output nodes with pushAndCopy.
//
// The adapter owns its nodes; a node only points back at its adapter. Node lists change only under a
// graph change transaction (the add and remove operations here do not touch the graph).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/events/Event.h"
#include "processing/base/BlockMemory.h"
#include "processing/base/PObject.h"
#include "processing/node/NOPNode.h"
#include "processing/node/ResolvedCall.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/com/events/PropertyChanged.h"

namespace kel::processing {
class IHostInfo;
}

namespace processing {

class ProcessAdapterNode;

/// Tells that an adapter's inputs or outputs changed.
struct IOChangedEvent : com::events::Event {
};

class ProcessAdapter : public PObject,
                       public com::events::EventSender<IOChangedEvent>,
                       public vardun::com::events::EventSender<vardun::com::events::PropertyChanged> {
public:
    /// What input and output nodes share: a pass-through node that points back at its adapter and
    /// is never run by the graph (the adapter node drives it).
    class PortNode : public NOPNode {
    public:
        void processNext(int) override {}
        ProcessAdapter* getOwner() const noexcept { return m_owner; }

    protected:
        PortNode() : NOPNode("") {}
        PortNode(std::string name, ProcessAdapter* owner) : NOPNode(std::move(name)), m_owner(owner) {}
        /// The owner as a tracked pointer, after the NOPNode part that the record names as its base.
        template <class Archive>
        void serializeOwner(Archive& ar);

    private:
        ProcessAdapter* m_owner = nullptr;
    };

    /// A node through which audio enters the adapter.
    class InputNode : public PortNode {
    public:
        InputNode() = default;
        InputNode(std::string name, ProcessAdapter* owner) : PortNode(std::move(name), owner) {}
        template <class Archive>
        void serialize(Archive& ar, const unsigned int);
    };

    /// A node into which the adapter's process pushes its results; its consumers pop from it.
    class OutputNode : public PortNode {
    public:
        OutputNode() = default;
        OutputNode(std::string name, ProcessAdapter* owner) : PortNode(std::move(name), owner) {}
        bool gathersInput() const override { return false; }
        template <class Archive>
        void serialize(Archive& ar, const unsigned int);
    };

    /// nIn input nodes "ProcessAdapter InputNode(i)" and nOut output nodes "ProcessAdapter
    /// OutputNode(i)" (i from 1), and the adapter node.
    ProcessAdapter(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int nIn, int nOut);
    ~ProcessAdapter() override;

    // --- Processing (audio thread, under the graph lock) ---------------------------------------
    /// The processor's own latency in samples.
    virtual int processDelay() const { return 0; }
    /// A text the processor shows about itself.
    virtual std::string getText() const { return {}; }
    /// One cycle of n samples: pop every active input node once, push results into the output nodes.
    virtual void process(int n) = 0;
    /// True for a processor that, when its input node readsShared(), leaves the popped block as it
    /// is and writes its result into that input node's own block; the graph's plan then hands a
    /// fanned-out block to it without a copy. When the input node has a result target (set by the
    /// plan), the result goes there instead, written or added as the node says, and nothing is
    /// pushed on (the plan's feed of that block expects nothing). Single-input, single-output
    /// processors only.
    virtual bool processesOutOfPlace() const { return false; }
    /// True for a processor whose cycle the graph's plan may run on blocks it resolved when it was
    /// compiled (resolvedCall) instead of through its nodes' frame stacks. Every processor working
    /// out of place does. A processor with several inputs or outputs that says so is resolved only
    /// where one input and one output are live (the others silent or unwired) and must give its own
    /// resolvedCall, which is told those ports.
    virtual bool processesResolved() const { return processesOutOfPlace(); }
    /// The cycle on blocks the plan resolved, instead of popping the input node and pushing the
    /// output node: with no `result`, works on `input` in place (the block is this processor's
    /// alone); a processor working out of place may also be given a `result` block, which it
    /// writes, or adds to when `adds`, leaving `input` as it is. The caller hands the result on.
    /// Called only where processesResolved is true, which every override of it provides
    /// (single-input, single-output processors; the others give resolvedCall instead).
    virtual void processResolved(Frames& input, Frames* result, bool adds, int n);
    /// The resolved cycle as a plain function of the adapter, which the plan keeps in its step: a
    /// block then calls it without reading the adapter's virtual table, a line of its own.
    using ResolvedCall = processing::ResolvedCall;
    /// The default calls processResolved through the table; a class whose processResolved no
    /// subclass overrides answers resolvedCallOf<itself>.
    virtual ResolvedCall resolvedCall() const noexcept { return &callResolved; }
    /// True for a processor that takes an input node the plan marks silent (isSilent: active, but
    /// without any active source) as absent: it neither pops it nor mixes it, and its result is
    /// bit for bit what mixing that node's silent block would give. The plan then leaves such a
    /// node's silence out. The switches and steps, which add each input's gain times its samples
    /// onto a cleared block (adding a zero product there changes no sample), say so.
    virtual bool skipsSilentInputs() const { return false; }
    /// False for a processor that never asks the host information for the time: while a graph
    /// owns none that does, its blocks do not fetch the host's time information.
    virtual bool readsHostTime() const { return true; }
    /// Most lines blockLines names.
    static constexpr int kBlockLines = 4;
    /// Where a block of this processor waits for memory: the first byte of each cache line its
    /// cycle reads or writes besides the blocks and the plan's own records (its members that every
    /// block uses, the objects it reaches through pointers), at most kBlockLines, most used first;
    /// returns how many. The plan fetches them a few steps before the processor's own, so that a
    /// large circuit's block does not wait for each line in turn. An address left out or no longer
    /// read costs only that wait. The default names the adapter's first line. Editing side.
    virtual int blockLines(const void* (&lines)[kBlockLines]) const
    {
        lines[0] = this;
        return 1;
    }

    // --- Nodes ---------------------------------------------------------------------------------
    /// Throws com::qebError::IndexOutOfBoundException "OutOfBound-InputNodes" for a bad index.
    /// The reference stays valid until the node list changes. Audio thread as well (every processor
    /// asks for its nodes in each block, hence inline).
    const std::shared_ptr<InputNode>& getInputNode(int index) const
    {
        if (index < 0 || index >= getNumInputNodes())
            throwNodeIndex(true);
        return m_inputNodes[static_cast<std::size_t>(index)];
    }
    /// Throws com::qebError::IndexOutOfBoundException "OutOfBound-OutputNodes" for a bad index.
    const std::shared_ptr<OutputNode>& getOutputNode(int index) const
    {
        if (index < 0 || index >= getNumOutputNodes())
            throwNodeIndex(false);
        return m_outputNodes[static_cast<std::size_t>(index)];
    }
    int getNumInputNodes() const noexcept { return static_cast<int>(m_inputNodes.size()); }
    int getNumOutputNodes() const noexcept { return static_cast<int>(m_outputNodes.size()); }
    /// The node lists lie in the block memory: a block reads them (getInputNode, getOutputNode).
    using InputNodes = BlockMemory::Vector<std::shared_ptr<InputNode>>;
    using OutputNodes = BlockMemory::Vector<std::shared_ptr<OutputNode>>;
    const InputNodes& getInputNodes() const noexcept { return m_inputNodes; }
    const OutputNodes& getOutputNodes() const noexcept { return m_outputNodes; }
    /// Appends a node; the caller then enters it into the graph through a change transaction.
    std::shared_ptr<InputNode> addInputNode(const std::string& name);
    std::shared_ptr<OutputNode> addOutputNode(const std::string& name);
    /// Removes the first entry holding `node`; nothing when none does. The graph is not touched.
    void removeInputNode(const std::shared_ptr<InputNode>& node);
    void removeOutputNode(const std::shared_ptr<OutputNode>& node);

    const std::shared_ptr<ProcessAdapterNode>& getAdapterNode() const noexcept { return m_adapterNode; }
    int getAdapterNodeConsumerCount() const;

    /// The host information; empty once it is gone.
    std::shared_ptr<kel::processing::IHostInfo> getHostInfo() const { return m_hostInfo.lock(); }

    /// Connects a listener to the adapter's property changes (for example "process delay").
    boost::signals2::connection addPropertyListener(
        vardun::com::events::EventSender<vardun::com::events::PropertyChanged>::Listener listener)
    {
        return vardun::com::events::EventSender<vardun::com::events::PropertyChanged>::addEventListener(
            std::move(listener));
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

protected:
    /// Archives only: no nodes, no host information.
    ProcessAdapter();

    /// For blockLines: the lines of the bytes [begin, end), at most `most` of them, into `lines`;
    /// returns how many.
    static int linesOf(const void* begin, const void* end, const void** lines, int most) noexcept
    {
        constexpr std::uintptr_t kLine = 64;
        const auto last = reinterpret_cast<std::uintptr_t>(end) - 1;
        int named = 0;
        for (auto at = reinterpret_cast<std::uintptr_t>(begin); named < most && at <= last; at = (at | (kLine - 1)) + 1)
            lines[named++] = reinterpret_cast<const void*>(at);
        return named;
    }

    /// T's own processResolved as a ResolvedCall, for T::resolvedCall.
    template <class T>
    static Frames& resolvedCallOf(ProcessAdapter& adapter, Frames& input, Frames* result, bool adds, LivePorts, int n)
    {
        static_cast<T&>(adapter).T::processResolved(input, result, adds, n);
        return result != nullptr ? *result : input;
    }

    /// Sends a property change with this adapter as the sender. Any thread.
    template <class T>
    void firePropertyChanged(const std::string& name, const T& oldValue, const T& newValue)
    {
        vardun::com::events::EventSender<vardun::com::events::PropertyChanged>::fireEvent(
            static_cast<void*>(this), vardun::com::events::PropertyChanged(name, oldValue, newValue));
    }

private:
    static Frames& callResolved(ProcessAdapter& adapter, Frames& input, Frames* result, bool adds, LivePorts, int n)
    {
        adapter.processResolved(input, result, adds, n);
        return result != nullptr ? *result : input;
    }
    [[noreturn]] static void throwNodeIndex(bool input);

    OutputNodes m_outputNodes;
    InputNodes m_inputNodes;
    std::shared_ptr<ProcessAdapterNode> m_adapterNode;
    std::weak_ptr<kel::processing::IHostInfo> m_hostInfo;
};

}  // namespace processing
