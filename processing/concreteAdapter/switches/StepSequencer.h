#pragma once
// What the input step and the output step share: the step engine over their channels, its two time
// translators (fixed 10 ms to 1 s, or note values synchronised to the host tempo) switched by the
// "Step Type" parameter, the transport watch that restarts the sequence on the quarter-note grid
// when the host starts playing, and the parameter list the processors expose ("Step Type", per step
// its duration and four fade parameters, "current step", then the parameters of steps added later).
// A member of its processor; its archive fields are written as the processor's own.
//
// Threads: the step and the transport watch belong to the audio thread, or to an editing thread
// while the processor's lock keeps the audio thread out. "Step Type" may be set on any thread: the
// step swaps its translator atomically.

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "processing/concreteAdapter/switches/FixTimeValue.h"
#include "processing/concreteAdapter/switches/Step.h"
#include "processing/concreteAdapter/switches/SyncTranslator.h"

namespace kel::processing {
class IHostInfo;
}

namespace vardun::dsp {
struct HostTimeInfo;
}

namespace processing {

class StepSequencer {
public:
    using ParameterList = std::vector<std::shared_ptr<parameter::Parameter>>;
    /// Base of the fixed step time in milliseconds.
    static constexpr float kBaseTimeMs = 10.f;

    /// Empty, for a processor made for loading: no step, a fixed-time translator with zero rates.
    StepSequencer();
    ~StepSequencer();
    StepSequencer(const StepSequencer&) = delete;
    StepSequencer& operator=(const StepSequencer&) = delete;

    /// n steps at the host's sample rate, "Step Type" at "fix", the parameter list; every change
    /// of step goes to `stepChanged`. n is checked by the caller.
    void create(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int n, Step::StepChanged stepChanged);

    /// One more step with its five parameters, then the sequence starts again at step 0.
    void appendStep();
    /// Restarts the sequence when the transport has just started playing. Audio thread.
    void watchTransport(const vardun::dsp::HostTimeInfo* time);
    /// Step 0 again, faded in, its length aligned to the quarter-note grid of the transport
    /// position: shortened by the part of the quarter already played in its first half, else
    /// lengthened to the next quarter.
    void restart(const vardun::dsp::HostTimeInfo* time);
    /// Both translators and the step follow a new sample rate.
    void setSampleRate(float sampleRate);
    /// The processor's host information, kept beside the step for its blocks: the owner gives it
    /// again after loading (create keeps the one it is given).
    void keepHost(const std::shared_ptr<kel::processing::IHostInfo>& host) noexcept { m_host = host; }
    /// The host information kept; empty once it is gone.
    std::shared_ptr<kel::processing::IHostInfo> lockHost() const noexcept { return m_host.lock(); }

    Step& getStep() noexcept { return *m_step; }
    const Step& getStep() const noexcept { return *m_step; }
    /// The lines a block reads of the sequencer and its step (Switch::switchLines), the
    /// sequencer's own first, at most `most`; into `lines`, returns how many.
    int blockLines(const void** lines, int most) const noexcept
    {
        if (m_step)
            return m_step->switchLines(&m_host, lines, most);
        if (most <= 0)
            return 0;
        lines[0] = &m_host;
        return 1;
    }
    std::shared_ptr<parameter::Parameter> getStepType() const { return m_stepType; }
    const ParameterList& getParameters() const noexcept { return m_parameters; }
    /// Throws std::out_of_range outside the list.
    std::shared_ptr<parameter::Parameter> getParameter(int index) const;
    /// The current step, for the processors' state.
    int getCurrent() const noexcept { return m_step ? static_cast<int>(m_step->getCurrent()) : -1; }

    /// The parameter list, "Step Type", the fixed-time translator (by value), the synchronised
    /// translator and the step; the two translator classes are announced to the archive first.
    /// Reading checks that they fit together (com::qebError::SerializationError) and hands
    /// `stepChanged` to the step and connects "Step Type" again.
    template <class Archive>
    void serializeFields(Archive& ar, Step::StepChanged stepChanged);

private:
    void appendStepParameters(int step);
    void connectStepType();

    std::shared_ptr<parameter::Parameter> m_stepType;
    ParameterList m_parameters;
    FixTimeValue m_fixTime;
    std::unique_ptr<SyncTranslator> m_syncTranslator;
    // What every block reads, at the end, beside the owner's own block state: a block of a large
    // circuit finds none of a processor's lines at hand, so each line more is one more wait.
    std::weak_ptr<kel::processing::IHostInfo> m_host;  // the processor's host information
    std::unique_ptr<Step> m_step;
    bool m_wasPlaying = false;
    boost::signals2::scoped_connection m_stepTypeConnection;  // the parameter may outlive the sequencer
};

}  // namespace processing
