#pragma once
// The built-in MIDI receiver: no audio. It turns the MIDI that passes its channel filter into
// parameter values, "pitchbend" (entry 0) and one "cc(n)<name>" per controller number (entry n + 1),
// which the circuit can connect to any other parameter.
//
// Threads: handleMidiEvents runs on the thread that delivers MIDI (the audio thread for host MIDI)
// and sets the parameters there; their listeners run synchronously on it.

#include <memory>
#include <vector>

#include <boost/serialization/access.hpp>

#include "com/Serializable.h"
#include "processing/node/MidiEventProcessor.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"

namespace processing {

class MidiProcessor : public ProcessAdapter,
                      public parameter::HasParameter,
                      public com::Serializable,
                      public MidiEventProcessor {
public:
    static constexpr int kNumParameters = 129;

    explicit MidiProcessor(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);
    ~MidiProcessor() override;

    /// Nothing: the receiver handles no audio.
    void process(int) override {}
    /// Does nothing.
    virtual void valueChanged(void*, float) {}
    /// The extra parameter reference, which nothing sets: empty unless a stored state held one.
    virtual std::shared_ptr<parameter::Parameter> getExtraParameter() const { return m_extra; }

    /// Entry `index` of the list; empty outside 0..128.
    std::shared_ptr<parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return static_cast<int>(m_parameters.size()); }

    /// Control changes (B n v) set entry n + 1 to v / 127, pitch bends (E lo hi) entry 0 to
    /// (lo + 128 hi) / 16383; a status byte counts only where the scan meets it.
    void handleMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) override;

    /// The process adapter part, the MIDI part, the 129 parameters, the extra reference.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    MidiProcessor();  // archives only

    std::shared_ptr<parameter::Parameter> m_extra;
    std::vector<std::shared_ptr<parameter::Parameter>> m_parameters;
};

}  // namespace processing
