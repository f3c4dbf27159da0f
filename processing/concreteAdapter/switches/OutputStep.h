#pragma once
// The built-in step sequencer over outputs: one stereo input, several stereo outputs. At any moment
// it sends the input to one output (the current step) and moves on to the next when the step's time
// has run out, cyclically, fading between them with each step's own settings. Step times, step type
// and the restart on the quarter-note grid are those of the input step. Outputs can be added while it
// runs. Every change of step is announced as the property "switch state" with (false, old index) and
// (false, new index).
//
// Threads: process runs on the audio thread and addOutput on an editing thread under the processor's
// lock (1 s). The audio thread only tries that lock: while an edit holds it (and restarts the
// sequence), the block is silent, the outputs it saw before (PublishedNodes) being served all the
// same. The step changes happen on the audio thread; their "switch state" events are handed over.

#include <memory>
#include <mutex>
#include <utility>

#include <boost/serialization/access.hpp>

#include "com/Serializable.h"
#include "processing/concreteAdapter/switches/PublishedNodes.h"
#include "processing/concreteAdapter/switches/SequencedSteps.h"
#include "processing/concreteAdapter/switches/SwitchStateEvents.h"
#include "processing/node/Frames.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/node/VariableOutputAdapter.h"

namespace processing {

class OutputStep : public ProcessAdapter,
                   public SequencedSteps,
                   public com::Serializable,
                   public VariableOutputAdapter {
public:
    /// The value of each side of a "switch state" event: (input side, index).
    using StateValue = std::pair<bool, std::int32_t>;

    /// n outputs, every gain at 0 until the first change of step. Throws
    /// vardun::com::exceptions::IllegalArgumentException for n outside 1..256.
    OutputStep(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int n);
    ~OutputStep() override;

    // --- ProcessAdapter ----------------------------------------------------------------------
    /// Translators and fades follow the sample rate. Throws vardun::com::exceptions::
    /// IllegalStateException "Hostinfo == NULL" without host information.
    void hostSettingsChanged() override;
    /// Runs the step clock and hands every active output the input times its gain; samples beyond
    /// a block are never written. Audio thread. Throws IllegalStateException "Hostinfo == NULL"
    /// without host information. Never waits.
    void process(int n) override;
    /// With one output live, the plan runs processLive on the input's block.
    bool processesResolved() const override { return true; }
    ResolvedCall resolvedCall() const noexcept override { return &runLive; }
    int blockLines(const void* (&lines)[kBlockLines]) const override;
    /// The cycle of process where only output `channel` is active: the same clock, fades and
    /// silence during an edit, the input block scaled in place for that output, without reading
    /// any node. Returns `input`. Audio thread; throws as process does.
    Frames& processLive(Frames& input, int channel, int n);
    /// Sends "switch state"; on the audio thread it is queued and sent from the hand-over thread.
    virtual void onStepChanged(std::uint32_t oldIndex, std::uint32_t newIndex);

    // --- VariableOutputAdapter ---------------------------------------------------------------
    /// A new output "StepOutput outputNode(<outputs before + 2>)"; the sequence starts again at
    /// step 0. Throws com::qebError::DeadlockException when the lock is not free within 1 s.
    std::shared_ptr<ProcessAdapter::OutputNode> addOutput() override;

    // --- IHasState ---------------------------------------------------------------------------
    /// The current step while the processor's node is active in the graph, else -1.
    int getState() override;


    /// The process adapter part, then the sequencer's fields. Reading checks that they fit the
    /// outputs; the sample rate follows with hostSettingsChanged.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    OutputStep();  // archives only

    /// The cycle's work on the blocks taken (one entry per output, null where none): with the lock
    /// (`locked`), the clock and the spread; without it, silence.
    void spread(kel::processing::IHostInfo& host, bool locked, Frames& input, Frames* const* blocks, int outputs,
                int n);
    static Frames& runLive(ProcessAdapter& adapter, Frames& input, Frames*, bool, LivePorts ports, int n)
    {
        return static_cast<OutputStep&>(adapter).processLive(input, ports.output, n);
    }

    std::timed_mutex m_lock;
    // The one input node, which never changes: a block reaches it without the node list.
    ProcessAdapter::InputNode* m_input = nullptr;
    PublishedNodes<ProcessAdapter::OutputNode> m_outputs;
    // The event itself, on the thread that sends it.
    void sendSwitchState(std::uint32_t oldIndex, std::uint32_t newIndex);

    // Last: ends first, while everything the sending uses is still there.
    SwitchStateEvents m_stateEvents{[this](std::uint32_t o, std::uint32_t n) { sendSwitchState(o, n); }};
};

}  // namespace processing
