#pragma once
// The built-in output switch: routes its one stereo input to one of several stereo outputs. The
// parameter "switch selector" (0..1, split into equal parts) or the state setter chooses the output;
// a change crossfades, the old output fading out and the new one in with their own settings.
// Outputs can be added while it runs. Every change of the selected output is announced as the
// property "switch state" with (false, old index) and (false, new index).
//
// Threads: process runs on the audio thread and addOutput on an editing thread under the processor's
// lock (1 s). The audio thread only tries that lock: while an edit holds it, the block feeds the
// outputs it saw before (PublishedNodes) and leaves a requested selection for the next block. The selector and the state setter may be set on any thread: they hand the
// wanted output over whole, and the audio thread selects it at the start of its next block (where
// the "switch state" event is then sent).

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
#include "processing/node/VariableOutputAdapter.h"

namespace processing {

class OutputSwitch : public ProcessAdapter,
                     public com::Serializable,
                     public SelectorSwitch,
                     public VariableOutputAdapter,
                     public com::IHasState {
public:
    /// The value of each side of a "switch state" event: (input side, index).
    using StateValue = std::pair<bool, std::int32_t>;

    /// n outputs, output 1 fading in. Throws vardun::com::exceptions::IllegalArgumentException for
    /// n outside 1..256.
    OutputSwitch(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int n);
    ~OutputSwitch() override;

    // --- ProcessAdapter ----------------------------------------------------------------------
    /// Fade lengths from the sample rate. Throws vardun::com::exceptions::IllegalStateException
    /// "Hostinfo == NULL" without host information.
    void hostSettingsChanged() override;
    /// Hands every active output the input times its gain. Audio thread; never waits.
    void process(int n) override;
    /// Never asks for the host's time.
    bool readsHostTime() const override { return false; }
    /// With one output live, the plan runs processLive on the input's block.
    bool processesResolved() const override { return true; }
    ResolvedCall resolvedCall() const noexcept override { return &runLive; }
    int blockLines(const void* (&lines)[kBlockLines]) const override;
    /// The cycle of process where only output `channel` is active: the same selection and fades,
    /// the input block scaled in place for that output, without reading any node. Returns `input`.
    /// Audio thread.
    Frames& processLive(Frames& input, int channel, int n);

    // --- Switch ------------------------------------------------------------------------------
    /// Sends "switch state"; on the audio thread it is queued and sent from the hand-over thread.
    void onSelectionChanged(std::uint32_t oldIndex, std::uint32_t newIndex) override;

    // --- VariableOutputAdapter ---------------------------------------------------------------
    /// A new output "outputswitch outputNode(<outputs before + 2>)", silent; the selection stays.
    /// Throws com::qebError::DeadlockException when the lock is not free within 1 s.
    std::shared_ptr<ProcessAdapter::OutputNode> addOutput() override;

    // --- IHasState ---------------------------------------------------------------------------
    /// Asks for output `index` modulo the number of outputs (taken at the next block).
    void setState(int index) override;
    /// The selected output while the processor's node is active in the graph, else -1.
    int getState() override;


    /// The process adapter part, the switch part, the parameter list, the selector. Reading checks
    /// that they fit together, needs the host information and connects the selector again; the
    /// selected output and the fades continue as stored.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    OutputSwitch();  // archives only

    static Frames& runLive(ProcessAdapter& adapter, Frames& input, Frames*, bool, LivePorts ports, int n)
    {
        return static_cast<OutputSwitch&>(adapter).processLive(input, ports.output, n);
    }

    std::timed_mutex m_lock;
    // What every block reads, together and just before the announcements' first line.
    // The one input node, which never changes: a block reaches it without the node list.
    ProcessAdapter::InputNode* m_input = nullptr;
    PublishedNodes<ProcessAdapter::OutputNode> m_outputs;
    // The event itself, on the thread that sends it.
    void sendSwitchState(std::uint32_t oldIndex, std::uint32_t newIndex);

    // Last: ends first, while everything the sending uses is still there.
    SwitchStateEvents m_stateEvents{[this](std::uint32_t o, std::uint32_t n) { sendSwitchState(o, n); }};
};

}  // namespace processing
