#pragma once
// The built-in step sequencer over inputs: several stereo inputs, one stereo output. At any moment
// it passes one input (the current step) and moves on to the next when the step's time has run
// out, cyclically, fading between them with each step's own settings. Step times are fixed (10 ms
// to 1 s) or note values at the host tempo ("Step Type"); when the host transport starts, the
// sequence restarts on the quarter-note grid. Inputs can be added while it runs. Every change of
// step is announced as the property "switch state" with (true, old index) and (true, new index).
//
// Threads: process runs on the audio thread and addInput on an editing thread under the processor's
// lock (1 s). The audio thread only tries that lock: while an edit holds it (and restarts the
// sequence), the block is silent, the inputs it saw before (PublishedNodes) being served all the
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
#include "processing/node/VariableInputAdapter.h"

namespace processing {

class InputStep : public ProcessAdapter,
                  public SequencedSteps,
                  public com::Serializable,
                  public VariableInputAdapter {
public:
    /// The value of each side of a "switch state" event: (input side, index).
    using StateValue = std::pair<bool, std::int32_t>;

    /// n inputs, every gain at 0 until the first change of step. Throws
    /// vardun::com::exceptions::IllegalArgumentException for n outside 1..256.
    InputStep(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int n);
    ~InputStep() override;

    // --- ProcessAdapter ----------------------------------------------------------------------
    /// Translators and fades follow the sample rate, the output block the block size. Throws
    /// vardun::com::exceptions::IllegalStateException "Hostinfo == NULL" without host information.
    void hostSettingsChanged() override;
    /// Runs the step clock and mixes the active inputs with their gains; samples beyond the output
    /// block are never written. Audio thread. Throws IllegalStateException "Hostinfo == NULL"
    /// without host information. Never waits.
    void process(int n) override;
    /// A silent input adds nothing to the mix: it is left out.
    bool skipsSilentInputs() const override { return true; }
    /// With one input live, the plan runs processLive on the block that input would pop.
    bool processesResolved() const override { return true; }
    ResolvedCall resolvedCall() const noexcept override { return &runLive; }
    int blockLines(const void* (&lines)[kBlockLines]) const override;
    /// The cycle of process where only input `channel` carries a block (`input`): the same clock,
    /// fades, mix and silence during an edit, without reading any input node. Returns the block
    /// holding the result (`input` itself where it covers the block, else the step's own). Audio
    /// thread; throws as process does.
    Frames& processLive(Frames& input, int channel, int n);
    /// Sends "switch state"; on the audio thread it is queued and sent from the hand-over thread.
    virtual void onStepChanged(std::uint32_t oldIndex, std::uint32_t newIndex);

    // --- VariableInputAdapter ----------------------------------------------------------------
    /// A new input "stepinput inputNode(<inputs before + 2>)"; the sequence starts again at step 0.
    /// Throws com::qebError::DeadlockException when the lock is not free within 1 s.
    std::shared_ptr<ProcessAdapter::InputNode> addInput() override;

    // --- IHasState ---------------------------------------------------------------------------
    /// The current step while the processor's node is active in the graph, else -1.
    int getState() override;

    const Frames& getOutputBlock() const noexcept { return m_outputBlock; }

    /// The process adapter part, then the sequencer's fields. Reading checks that they fit the
    /// inputs and needs the host information; the sample rate follows with hostSettingsChanged.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    InputStep();  // archives only

    /// The cycle's work on the blocks taken (one entry per input, null where none): with the lock
    /// (`locked`), the clock and the mix over the first block where it can, else into the step's
    /// own block; without it, silence in its own block. Returns the block holding the result.
    Frames& mix(kel::processing::IHostInfo& host, bool locked, Frames* const* blocks, int count, int n);
    static Frames& runLive(ProcessAdapter& adapter, Frames& input, Frames*, bool, LivePorts ports, int n)
    {
        return static_cast<InputStep&>(adapter).processLive(input, ports.input, n);
    }

    std::timed_mutex m_lock;
    Frames m_outputBlock;
    // The one output node, which never changes: a block reaches it without the node list.
    ProcessAdapter::OutputNode* m_output = nullptr;
    PublishedNodes<ProcessAdapter::InputNode> m_inputs;
    // The event itself, on the thread that sends it.
    void sendSwitchState(std::uint32_t oldIndex, std::uint32_t newIndex);

    // Last: ends first, while everything the sending uses is still there.
    SwitchStateEvents m_stateEvents{[this](std::uint32_t o, std::uint32_t n) { sendSwitchState(o, n); }};
};

}  // namespace processing
