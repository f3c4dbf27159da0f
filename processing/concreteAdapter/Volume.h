#pragma once
// The built-in gain processor: one stereo input, one stereo output, one parameter "Volume" (0..1).
// The gain never jumps: every change of the parameter starts a linear 5 ms fade from the gain in use.
//
// Threads: process runs on the audio thread. The parameter may change on any thread; its handler
// only posts the new target, which the audio thread takes at the start of its next block, so the
// fade is never seen half retargeted. hostSettingsChanged and loading run while the audio thread is
// kept out (graph change transaction, state loading).

#include <atomic>
#include <memory>

#include <boost/serialization/access.hpp>
#include <boost/signals2/connection.hpp>

#include "com/Serializable.h"
#include "processing/dspTools/FadeValueImpl.h"
#include "processing/dspTools/Tweens.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"

namespace processing {

class Volume : public ProcessAdapter, public parameter::HasParameter, public com::Serializable {
public:
    /// Gain and parameter at `initialVolume`, no ramp; fade length 5 ms of the host sample rate.
    Volume(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, float initialVolume);
    ~Volume() override;

    // --- ProcessAdapter ----------------------------------------------------------------------
    /// Fade length = 5 ms of the host sample rate. Throws vardun::com::exceptions::
    /// IllegalStateException "Hostinfo == NULL" without host information.
    void hostSettingsChanged() override;
    /// Multiplies both channels of input 0's block by the fade, sample by sample; when the input
    /// node reads a shared block, writes the product into the input node's own block. Audio thread.
    void process(int n) override;
    /// The same cycle on blocks the plan resolved (see ProcessAdapter). Audio thread.
    void processResolved(Frames& input, Frames* result, bool adds, int n) override;
    ResolvedCall resolvedCall() const noexcept override;
    int blockLines(const void* (&lines)[kBlockLines]) const override;
    /// Never asks for the host's time.
    bool readsHostTime() const override { return false; }

    /// Handler of the volume parameter: the fade heads for `value` from the gain in use. Any thread.
    virtual void parameterChanged(void* sender, float value);
    /// Connects the parameter to parameterChanged (the creator's step after construction).
    void connectVolumeParameter();

    // --- HasParameter ------------------------------------------------------------------------
    /// The volume parameter, whatever the index.
    std::shared_ptr<parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return 1; }

    const FadeValueImpl<Tweens>& getFade() const noexcept { return m_fade; }

    /// Multiplies `count` samples of both channels by the fade's next values, exactly as one call
    /// of next () per sample would. Audio thread; the channels must not overlap.
    static void applyGain(FadeValueImpl<Tweens>& fade, float* left, float* right, int count) noexcept;
    /// Reads a shared input block and writes its own (see ProcessAdapter).
    bool processesOutOfPlace() const override { return true; }

    /// The process adapter part and the parameter. Reading needs the host information, connects
    /// the parameter and ramps from the current gain (silence) to the stored value.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    Volume();  // archives only
    /// processResolved as the plan calls it (resolvedCall).
    static Frames& resolvedBlock(ProcessAdapter& adapter, Frames& block, Frames* result, bool adds, LivePorts ports, int n);
    /// resolvedBlock while a target is posted or the fade runs, or for a block shorter than n (or n
    /// not above 0): the clamps and the silence past a shorter input.
    [[gnu::noinline]] static Frames& fadingBlock(Volume& self, Frames& block, Frames* result, bool adds, LivePorts ports,
                                                 int n);

    /// The target the parameter's handler posted, if one is still there, becomes the fade's.
    void takePostedTarget() noexcept;
    /// Keeps the two nodes at hand for the block, which then reaches them without the node lists.
    void keepNodes() noexcept
    {
        m_input = getInputNode(0).get();
        m_output = getOutputNode(0).get();
    }

    // A target posted by the handler and not yet taken by the audio thread; NaN when none (a
    // parameter value is never NaN). First, with the fade: every block reads both, and a block
    // of a large circuit finds neither at hand, so they share one line wherever the object lies.
    std::atomic<float> m_pendingTarget;
    FadeValueImpl<Tweens> m_fade;
    InputNode* m_input = nullptr;  // the nodes of the lists, which a Volume never changes
    OutputNode* m_output = nullptr;
    std::shared_ptr<parameter::Parameter> m_volume;
    boost::signals2::scoped_connection m_volumeConnection;  // the parameter may outlive the processor
};

}  // namespace processing
