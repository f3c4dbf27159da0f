#pragma once
// The built-in envelope trigger: turns the loudness of its stereo input into a control value. The
// block's mean rectified mid level gates a four-stage envelope that runs once per sample, and the
// envelope value is published through the output parameter "ADSR Output", refreshed whenever at
// least 2048 samples have passed. Its audio output is silence.
//
// Threads: process runs on the audio thread and sets the output parameter there (its listeners run
// on that thread); the parameter's unit text, which names the running stage, is written from the
// hand-over thread when the stage changed. The envelope's parameters may change on any thread (see
// ADSR).

#include <atomic>
#include <cstdint>
#include <memory>

#include <boost/serialization/access.hpp>

#include "com/Serializable.h"
#include "processing/base/HandOver.h"
#include "processing/dspTools/ADSR.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"

namespace processing {

class ADSRTrigger : public ProcessAdapter,
                    public parameter::HasParameter,
                    public parameter::HasOutParameter,
                    public com::Serializable {
public:
    static constexpr std::uint32_t kRefreshInterval = 2048;
    static constexpr float kMaxStageTime = 5.f;

    explicit ADSRTrigger(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);
    ~ADSRTrigger() override;

    // --- ProcessAdapter ----------------------------------------------------------------------
    /// The envelope re-reads block size and sample rate. Throws vardun::com::exceptions::
    /// IllegalStateException "Hostinfo == NULL" without host information.
    void hostSettingsChanged() override;
    /// Audio thread; allocates nothing.
    void process(int n) override;
    /// The same cycle on a block of its own that the plan resolved (in place). Audio thread.
    void processResolved(Frames& block, Frames* result, bool adds, int n) override;
    ResolvedCall resolvedCall() const noexcept override { return &resolvedCallOf<ADSRTrigger>; }
    int blockLines(const void* (&lines)[kBlockLines]) const override;
    bool processesResolved() const override { return true; }
    /// Never asks for the host's time.
    bool readsHostTime() const override { return false; }

    // --- HasParameter: the envelope's 14 parameters; empty outside them -------------------------
    std::shared_ptr<parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override;
    // --- HasOutParameter: "ADSR Output", whatever the index ------------------------------------
    std::shared_ptr<parameter::Parameter> getOutParameter(int index) const override;
    int getNumOutParameters() const override { return 1; }

    const ADSR& getEnvelope() const noexcept { return *m_envelope; }
    ADSR& getEnvelope() noexcept { return *m_envelope; }

    /// The process adapter part, the output parameter, the envelope (whose reading needs the host
    /// information). The sample counter starts again at 0.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    ADSRTrigger();  // archives only

    void showStage();

    std::unique_ptr<ADSR> m_envelope;
    std::uint32_t m_sampleCounter = 0;
    std::shared_ptr<parameter::Parameter> m_output;
    int m_shownStage = -1;                 // the stage last handed to the text (audio thread)
    std::atomic<int> m_stageToShow{0};
    HandOver m_stageText{[this] { showStage(); }};  // last: ends first
};

}  // namespace processing
