#pragma once
// The built-in balance processor: weights the left channel by 1 − "Pan" and the right by "Pan"
// (a linear law without level compensation; 0.5 halves both). The channels are never mixed.
//
// Threads: process reads the parameter every 8 samples on the audio thread; the parameter may
// change on any thread and takes effect from the next such piece.

#include <memory>

#include <boost/serialization/access.hpp>

#include "com/Serializable.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"

namespace processing {

class Pan : public ProcessAdapter, public com::Serializable, public parameter::HasParameter {
public:
    /// "Pan" at 0.5.
    explicit Pan(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);
    ~Pan() override;

    /// Audio thread.
    void process(int n) override;
    /// The same cycle on a block of its own that the plan resolved (in place). Audio thread.
    void processResolved(Frames& block, Frames* result, bool adds, int n) override;
    ResolvedCall resolvedCall() const noexcept override { return &resolvedCallOf<Pan>; }
    int blockLines(const void* (&lines)[kBlockLines]) const override;
    bool processesResolved() const override { return true; }
    /// Never asks for the host's time.
    bool readsHostTime() const override { return false; }

    /// The pan parameter, whatever the index.
    std::shared_ptr<parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return 1; }

    /// The process adapter part and the parameter; nothing else happens on reading.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    Pan();  // archives only

    std::shared_ptr<parameter::Parameter> m_pan;
};

}  // namespace processing
