#pragma once
// The built-in frequency detector: estimates the fundamental frequency of its stereo input and
// publishes it through the output parameter "Frq" (Hz / 2000, shown as "<Hz> Hz"). Its audio output
// is silence.
//
// Threads: process runs on the audio thread and only hands mono samples to a lock-free ring that
// keeps the newest 6144 (three windows). A worker thread of the detector's own takes 2048-sample
// windows from the ring, analyses them and sets the output parameter (whose listeners then run on
// the worker). The worker starts with the detector (at construction or after loading, never on the
// audio thread) and the destructor stops and joins it at once, whatever it was waiting for.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include <boost/serialization/access.hpp>

#include "com/Serializable.h"
#include "processing/dspTools/SampleRing.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"

namespace processing {

class FrqDetector : public ProcessAdapter,
                    public parameter::HasParameter,
                    public parameter::HasOutParameter,
                    public com::Serializable {
public:
    static constexpr int kWindow = 2048;
    static constexpr int kRingCapacity = 3 * kWindow;
    static constexpr float kScale = 2000.f;

    explicit FrqDetector(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);
    ~FrqDetector() override;

    // --- ProcessAdapter ----------------------------------------------------------------------
    /// Re-reads the sample rate. Throws vardun::com::exceptions::IllegalStateException
    /// "Hostinfo == NULL" without host information.
    void hostSettingsChanged() override;
    /// Hands the block's mid signal to the worker and silences the block. Audio thread; no lock,
    /// no allocation.
    void process(int n) override;
    /// Never asks for the host's time.
    bool readsHostTime() const override { return false; }

    // --- HasParameter: none; HasOutParameter: "Frq", whatever the index ----------------------
    std::shared_ptr<parameter::Parameter> getParameter(int) const override { return {}; }
    int getNumParameters() const override { return 0; }
    std::shared_ptr<parameter::Parameter> getOutParameter(int index) const override;
    int getNumOutParameters() const override { return 1; }

    /// Analyses one window as the worker does: sets the output parameter's value and display text
    /// from the frequency of `samples` (kWindow of them). Any thread.
    void publish(const float* samples);
    /// How often the worker has looked for a whole window in the ring (whether it found one or
    /// not): a caller that fed samples knows the worker has seen them once this count moved by two.
    /// Any thread.
    int getWorkerLooks() const noexcept { return m_looks.load(std::memory_order_acquire); }

    /// The process adapter part and the output parameter; the ring, the sample rate (from the host
    /// information) and the worker are rebuilt on reading.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    FrqDetector();  // archives only

    void startWorker();
    void stopWorker() noexcept;
    void runWorker() noexcept;

    SampleRing m_ring{kRingCapacity};
    std::atomic<float> m_sampleRate{0.f};
    std::shared_ptr<parameter::Parameter> m_output;

    std::thread m_worker;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_stop = false;  // guarded by m_wakeMutex
    std::atomic<int> m_looks{0};  // counted by the worker after each look
};

}  // namespace processing
