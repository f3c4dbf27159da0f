#pragma once
// A vertex of the processing graph. A node hands its output to its consumers through its frame
// stack: pushAndCopy pushes the block once per consumer (the block itself, then copies in spare
// blocks) and every consumer pops exactly one block per cycle. A node whose consumers only read
// pushes nothing: they all get the one block it handed out in the cycle. A node with several inputs mixes them
// through its delay-compensation stream so that they line up with the slowest one.
//
// Block operations run on the audio thread under the graph lock; activity, delays, inputs, spare
// blocks and stream sizes change only under a graph change transaction, which holds the same lock.
// The frame stack never owns the blocks on it.

#include <memory>
#include <string>
#include <vector>

#include "processing/base/PObject.h"
#include "processing/node/Frames.h"
#include "processing/node/GenericDCStream.h"
#include "processing/node/Processor.h"

namespace processing {

class ProcessorNode : public Processor, public PObject {
public:
    explicit ProcessorNode(std::string name);
    ~ProcessorNode() override;

    // --- Processor --------------------------------------------------------------------------
    void setDelay(int delay) override { m_delay = delay; }
    /// process (gatherInputFrames (n), n).
    void processNext(int n) override;
    bool isStart() const override { return false; }
    bool isEnd() const override { return false; }
    int processDelay() const override { return 0; }

    // --- Block passing (audio thread) -------------------------------------------------------
    /// Pushes `block` once per consumer: the block itself, then copies in the first consumers − 1
    /// spare blocks; an end node pushes it once. Throws IllegalStateException when spare blocks are
    /// missing (nothing pushed).
    void pushAndCopy(Frames& block, int n)
    {
        if (m_handsOn) {
            // Forwarding or sharing: the consumers read the block from here.
            *m_handOut = &block;
            return;
        }
        if (m_pushesOnce || m_consumers == 1) {
            // Capacity reserved when the consumers were counted.
            m_stack.push_back(&block);
            return;
        }
        pushAndCopySpread(block, n);
    }
    /// Removes and returns the top block; with an empty stack, the block a sharing node (or the
    /// sharing node this one reads from) handed out in this cycle. Throws com::qebError::
    /// StackUnderflow when there is none.
    Frames& popFrames()
    {
        if (m_stack.empty()) {
            if (*m_handOut != nullptr)
                return **m_handOut;
            if (m_readsFrom != nullptr && *m_readsFrom->m_handOut != nullptr)
                return **m_readsFrom->m_handOut;
            throwStackUnderflow();
        }
        Frames* top = m_stack.back();
        m_stack.pop_back();
        return *top;
    }
    /// Forgets the block a forwarding or sharing node handed out: the cycle that read it has ended.
    void dropSharedBlock() noexcept { *m_handOut = nullptr; }
    /// Where a forwarding or sharing node keeps the block it hands out in the running cycle: the
    /// plan resolves its readers (and a processor writing this node's block) to this place once,
    /// so a block passes from processor to processor with one store and one load. Null while no
    /// block is handed out. The node's own place, or the one handOutThrough gave it.
    Frames** handedBlock() noexcept { return m_handOut; }
    /// Makes the node keep the block it hands out in `place` (null: its own place again), which
    /// must hold null and outlive its use: the plan gives every node that hands on a place of one
    /// array of its own, so that a block walks those places in order instead of one line of each
    /// node. Set by the plan, cleared with the other marks. Change transaction.
    void handOutThrough(Frames** place) noexcept { m_handOut = place != nullptr ? place : &m_shared; }
    /// True when pushAndCopy hands the block out (forwarding or sharing) instead of pushing it.
    bool handsOn() const noexcept { return m_handsOn; }
    /// True when popFrames has a block to give.
    bool hasBlock() const noexcept
    {
        return !m_stack.empty() || *m_handOut != nullptr ||
               (m_readsFrom != nullptr && *m_readsFrom->m_handOut != nullptr);
    }
    /// This node's input for the cycle: silence in the own block (no input), the single input's
    /// block itself, or the delay-compensated mix of several inputs in the own block.
    Frames& gatherInputFrames(int n);
    /// Adds one block of every active input into the stream, each shifted by alignTo − its delay.
    void addActiveInputsToStream(int n, int alignTo);
    /// Reads n samples of the stream into the own block and returns it.
    Frames& readStreamIntoOwnFrames(int n);

    // --- Graph bookkeeping (change transaction) ----------------------------------------------
    /// Makes the number of spare blocks n: new ones (empty) are appended, surplus ones removed from the end.
    void setNumFrameCopies(int n);
    int getNumFrameCopies() const noexcept { return static_cast<int>(m_spares.size()); }
    int getStackSize() const noexcept { return static_cast<int>(m_stack.size()); }

    bool isActive() const noexcept { return m_active; }
    void setActive(bool active) noexcept { m_active = active; }
    int getConsumerCount() const noexcept { return m_consumers; }
    void setConsumerCount(int consumers);
    int getDelay() const noexcept { return m_delay; }
    int getVertexIndex() const noexcept { return m_vertex; }
    void setVertexIndex(int vertex) noexcept { m_vertex = vertex; }

    const std::vector<ProcessorNode*>& getActiveInputs() const noexcept { return m_activeInputs; }
    void addActiveInput(ProcessorNode* input) { m_activeInputs.push_back(input); }

    /// Back to the state before an order is computed: inactive, no inputs, no consumers, delay 0,
    /// own block sized to the host block (empty for a node that gathers no input).
    void resetForOrder(int blockSize);
    /// Sizes the stream to block length + this node's delay and zeroes it; after the delay is known.
    /// A node that gathers no input keeps an empty stream.
    void prepareStream(int blockSize)
    {
        const bool gathers = gathersInput();
        m_stream.prepare(gathers ? blockSize : 0, gathers ? m_delay : 0);
    }
    /// Makes pushAndCopy hand the block to `destination` (null: push it as usual), for a node with
    /// one consumer that would only pop it and push it on: nothing is pushed, the destination
    /// (which the caller makes readFrom this node) takes it from here. Set by the graph's plan,
    /// cleared by resetForOrder. Change transaction.
    void forwardTo(ProcessorNode* destination) noexcept
    {
        m_forwardTo = destination;
        m_handsOn = m_forwardTo != nullptr || m_sharesBlock;
    }
    ProcessorNode* getForward() const noexcept { return m_forwardTo; }
    /// Makes pushAndCopy hand the block itself to every consumer, without copies and without
    /// pushing it: each consumer's popFrames gets it until the cycle ends (dropSharedBlock). Set by
    /// the plan only where every consumer reads the block once per cycle and none writes it.
    /// Cleared by resetForOrder.
    void shareBlock(bool share) noexcept
    {
        m_sharesBlock = share;
        m_handsOn = m_forwardTo != nullptr || m_sharesBlock;
    }
    bool sharesBlock() const noexcept { return m_sharesBlock; }
    /// Makes a node whose one source forwards or shares its block read that block straight from
    /// the source (null: off), so nothing is pushed onto this node. Set by the plan, cleared with
    /// the other marks.
    void readFrom(ProcessorNode* sharingSource) noexcept { m_readsFrom = sharingSource; }
    ProcessorNode* getReadsFrom() const noexcept { return m_readsFrom; }
    /// Marks an input node whose block may be shared with other readers: its processor must not
    /// write it (it writes its result into this node's own block instead). Set by the plan,
    /// cleared by resetForOrder.
    void setReadsShared(bool shared) noexcept { m_readsShared = shared; }
    bool readsShared() const noexcept { return m_readsShared; }
    /// Marks an active input node without any active source whose processor takes such an input
    /// as absent (ProcessAdapter::skipsSilentInputs): the plan pushes no silence onto it and the
    /// processor does not pop it. Set by the plan, cleared with the other marks.
    void setSilent(bool silent) noexcept { m_silent = silent; }
    bool isSilent() const noexcept { return m_silent; }
    /// For an input node of a processor working out of place: the block its result goes to instead
    /// of this node's own block (a sum's destination, the host's output pair), and whether the
    /// result is added to what the block holds (a later term of the sum) or written over it. Set by
    /// the plan, cleared with the other marks.
    void setResultTarget(Frames* target, bool adds) noexcept
    {
        m_resultTarget = target;
        m_addsToTarget = adds;
    }
    Frames* getResultTarget() const noexcept { return m_resultTarget; }
    bool addsToResultTarget() const noexcept { return m_addsToTarget; }
    /// Forward, sharing, shared reading and result target off: for a node that leaves the graph or
    /// a failed order.
    void clearPlanMarks() noexcept
    {
        m_forwardTo = nullptr;
        m_readsFrom = nullptr;
        m_handOut = &m_shared;
        m_shared = nullptr;
        m_sharesBlock = false;
        m_handsOn = false;
        m_readsShared = false;
        m_silent = false;
        m_resultTarget = nullptr;
        m_addsToTarget = false;
    }
    /// Sizes the spare blocks pushAndCopy fills (consumers − 1); after the consumers are counted.
    void sizeSpares(int blockSize);
    /// False for a node whose own block and delay stream are never used: it never gathers its
    /// inputs (an adapter's output node or adapter node, a graph input), so the order leaves them empty.
    virtual bool gathersInput() const { return true; }

    Frames& getOwnFrames() noexcept { return m_ownFrames; }
    GenericDCStream<float>& getDCStream() noexcept { return m_stream; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

protected:
    /// For an end node: pushAndCopy pushes a block once, whatever the consumer count.
    void setPushesOnce() noexcept { m_pushesOnce = true; }

private:
    void reserveStack();
    void pushAndCopySpread(Frames& block, int n);
    [[noreturn]] static void throwStackUnderflow();

    // What a block reads of every node it passes (pushAndCopy, popFrames, hasBlock, the marks)
    // first, side by side, so that it takes one or two lines of the node rather than three.
    bool m_active = false;
    bool m_pushesOnce = false;  // isEnd (), kept as a flag for the block path
    bool m_sharesBlock = false;
    bool m_handsOn = false;  // forwarding or sharing: pushAndCopy hands the block out (m_shared)
    bool m_readsShared = false;
    bool m_silent = false;
    bool m_addsToTarget = false;
    int m_consumers = 0;
    int m_delay = 0;
    BlockMemory::Vector<Frames*> m_stack;
    ProcessorNode* m_readsFrom = nullptr;
    Frames** m_handOut = &m_shared;  // where the handed-out block is kept (handOutThrough)
    Frames* m_shared = nullptr;  // a sharing node's block of the running cycle, without a place of the plan
    Frames* m_resultTarget = nullptr;
    ProcessorNode* m_forwardTo = nullptr;
    Frames m_ownFrames;
    std::vector<ProcessorNode*> m_activeInputs;
    int m_vertex = 0;
    GenericDCStream<float> m_stream;
    std::vector<std::shared_ptr<Frames>> m_spares;
};

}  // namespace processing
