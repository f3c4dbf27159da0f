#pragma once
// The built-in level follower: consumes its input and publishes, about every 1024 samples, the mean
// rectified mid level of the block that completed them plus "offset", as the output parameter
// "peak tracker output". Its audio output is silence.
//
// Threads: process runs on the audio thread and sets the output parameter there, which notifies the
// parameter's listeners (parameter connections) synchronously on that thread.

#include <cstdint>
#include <memory>

#include <boost/serialization/access.hpp>

#include "com/Serializable.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"

namespace processing {

class PeakTracker : public ProcessAdapter,
                    public parameter::HasParameter,
                    public parameter::HasOutParameter,
                    public com::Serializable {
public:
    static constexpr std::uint32_t kPublishInterval = 1024;

    explicit PeakTracker(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);
    ~PeakTracker() override;

    /// Audio thread.
    void process(int n) override;
    /// The same cycle on a block of its own that the plan resolved (in place). Audio thread.
    void processResolved(Frames& block, Frames* result, bool adds, int n) override;
    ResolvedCall resolvedCall() const noexcept override { return &resolvedCallOf<PeakTracker>; }
    int blockLines(const void* (&lines)[kBlockLines]) const override;
    bool processesResolved() const override { return true; }
    /// Never asks for the host's time.
    bool readsHostTime() const override { return false; }

    /// "offset", whatever the index.
    std::shared_ptr<parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return 1; }
    /// "peak tracker output", whatever the index.
    std::shared_ptr<parameter::Parameter> getOutParameter(int index) const override;
    int getNumOutParameters() const override { return 1; }

    /// The process adapter part, "offset", "peak tracker output"; the sample counter restarts at 0.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    PeakTracker();  // archives only

    std::shared_ptr<parameter::Parameter> m_offset;
    std::uint32_t m_counter = 0;
    std::shared_ptr<parameter::Parameter> m_output;
};

}  // namespace processing
