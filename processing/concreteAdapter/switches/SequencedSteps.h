#pragma once
// What the input and the output step processor share besides their audio: the step sequencer,
// whose parameters are the processor's parameter list, and a state that the sequence alone
// chooses. The owner creates the sequencer, archives its fields and answers getState.

#include <memory>

#include "com/IHasState.h"
#include "processing/concreteAdapter/switches/StepSequencer.h"
#include "processing/parameter/HasParameter.h"

namespace processing {

class SequencedSteps : public parameter::HasParameter, public com::IHasState {
public:
    // --- HasParameter: the sequencer's list ----------------------------------------------------
    /// Throws std::out_of_range outside the list.
    std::shared_ptr<parameter::Parameter> getParameter(int index) const override
    {
        return m_sequencer.getParameter(index);
    }
    int getNumParameters() const override { return static_cast<int>(m_sequencer.getParameters().size()); }

    // --- IHasState -----------------------------------------------------------------------------
    /// Does nothing: the sequence chooses its step itself.
    void setState(int) override {}

    StepSequencer& getSequencer() noexcept { return m_sequencer; }

protected:
    SequencedSteps() = default;
    ~SequencedSteps() override = default;

    StepSequencer m_sequencer;
};

}  // namespace processing
