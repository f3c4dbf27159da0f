#pragma once
// The built-in input switch: routes one of several stereo inputs to its one output. The parameter
// "switch selector" (0..1, split into equal parts) or the state setter chooses the input; the change
// crossfades, every input's gain fading with its own fade-in and fade-out settings. Inputs can be
// added while it runs. Every change of the selected input is announced as the property "switch
// state" with (true, old index) and (true, new index).
//
// Threads: process runs on the audio thread and addInput on an editing thread under the processor's
// lock (1 s). The audio thread only tries that lock: while an edit holds it, the block mixes the
// inputs it saw before (PublishedNodes) and leaves a requested selection for the next block. The selector and the state setter may be set on any thread: they only hand
// the wanted input over, and the audio thread selects it at the start of its next block (where the
// "switch state" event is then sent), so a fade is never seen half retargeted.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/serialization/access.hpp>
#include <boost/signals2/connection.hpp>

#include "com/IHasState.h"
#include "com/Serializable.h"
#include "processing/concreteAdapter/switches/PublishedNodes.h"
#include "processing/concreteAdapter/switches/SelectorSwitch.h"
#include "processing/concreteAdapter/switches/SwitchStateEvents.h"
#include "processing/node/Frames.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/node/VariableInputAdapter.h"

namespace processing {

class InputSwitch : public ProcessAdapter,
                    public com::Serializable,
                    public SelectorSwitch,
                    public VariableInputAdapter,
                    public com::IHasState {
public:
    /// The value of each side of a "switch state" event: (input side, index).
    using StateValue = std::pair<bool, std::int32_t>;

    /// n inputs, input 1 fading in. Throws vardun::com::exceptions::IllegalArgumentException for n
    /// outside 1..256.
    InputSwitch(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int n);
    ~InputSwitch() override;

    // --- ProcessAdapter ----------------------------------------------------------------------
    /// Output block to the host block size, fade lengths from the sample rate. Throws
    /// vardun::com::exceptions::IllegalStateException "Hostinfo == NULL" without host information.
    void hostSettingsChanged() override;
    /// Mixes the active inputs with their gains. Audio thread; allocates nothing, never waits.
    void process(int n) override;
    /// Never asks for the host's time.
    bool readsHostTime() const override { return false; }
    /// A silent input adds nothing to the mix: it is left out.
    bool skipsSilentInputs() const override { return true; }
    /// With one input live, the plan runs processLive on the block that input would pop.
    bool processesResolved() const override { return true; }
    ResolvedCall resolvedCall() const noexcept override { return &runLive; }
    int blockLines(const void* (&lines)[kBlockLines]) const override;
    /// The cycle of process where only input `channel` carries a block (`input`): the same
    /// selection, fades and mix, without reading any input node. Returns the block holding the mix
    /// (`input` itself where it covers the block, else the switch's own). Audio thread.
    Frames& processLive(Frames& input, int channel, int n);

    // --- Switch ------------------------------------------------------------------------------
    /// Sends "switch state"; on the audio thread it is queued and sent from the hand-over thread.
    void onSelectionChanged(std::uint32_t oldIndex, std::uint32_t newIndex) override;

    // --- VariableInputAdapter ----------------------------------------------------------------
    /// A new input "Inputswitch InputNode(<inputs before + 2>)", silent until selected. Throws
    /// com::qebError::DeadlockException when the lock is not free within 1 s.
    std::shared_ptr<ProcessAdapter::InputNode> addInput() override;

    // --- IHasState ---------------------------------------------------------------------------
    /// Asks for input `index` modulo the number of inputs (taken at the next block).
    void setState(int index) override;
    /// The selected input while the processor's node is active in the graph, else -1.
    int getState() override;

    const Frames& getOutputBlock() const noexcept { return m_outputBlock; }

    /// The process adapter part, the switch part, the parameter list, the selector. Reading checks
    /// that they fit together, needs the host information and connects the selector again.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    InputSwitch();  // archives only

    /// The mix of the blocks taken (one entry per channel, null where none) over the first one where
    /// it can, else into the switch's own block; returns that block.
    Frames& mix(Frames* const* blocks, int n, int count) noexcept;
    static Frames& runLive(ProcessAdapter& adapter, Frames& input, Frames*, bool, LivePorts ports, int n)
    {
        return static_cast<InputSwitch&>(adapter).processLive(input, ports.input, n);
    }

    std::timed_mutex m_lock;
    // What every block reads, together and just before the announcements' first line.
    // The one output node, which never changes: a block reaches it without the node list.
    ProcessAdapter::OutputNode* m_output = nullptr;
    PublishedNodes<ProcessAdapter::InputNode> m_inputs;
    Frames m_outputBlock;
    // The event itself, on the thread that sends it.
    void sendSwitchState(std::uint32_t oldIndex, std::uint32_t newIndex);

    // Last: ends first, while everything the sending uses is still there.
    SwitchStateEvents m_stateEvents{[this](std::uint32_t o, std::uint32_t n) { sendSwitchState(o, n); }};
};

}  // namespace processing
