#pragma once
// A processor that exists to exercise the graph's delay compensation: it delays its stereo input by
// "Delay" × 32768 samples (0 to 32768) and reports exactly that as its process delay, announcing
// every change as the property "process delay".
//
// Threads: process runs on the audio thread and reads the parameter once per block. The parameter
// may change on any thread; the event goes out on that thread, except on the audio thread, where it
// is handed over and goes out from the hand-over thread. hostSettingsChanged and loading run
// while the audio thread is kept out (graph change transaction, state loading).

#include <memory>

#include <boost/serialization/access.hpp>
#include <boost/signals2/connection.hpp>

#include "com/Serializable.h"
#include "processing/base/HandOver.h"
#include "processing/node/GenericDCStream.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"

namespace processing {

class DCTester : public ProcessAdapter, public parameter::HasParameter, public com::Serializable {
public:
    static constexpr int kMaxDelay = 32768;

    /// Delay 0; the delay line sized for the host block size.
    explicit DCTester(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);
    ~DCTester() override;

    // --- ProcessAdapter ----------------------------------------------------------------------
    /// Resizes the line for the host block size and clears it (audio in flight is lost). Throws
    /// vardun::com::exceptions::IllegalStateException "Hostinfo == NULL" without host information.
    void hostSettingsChanged() override;
    /// "Delay" × 32768, truncated. Any thread.
    int processDelay() const override;
    /// Input 0's block leaves the line processDelay () samples later. Audio thread.
    void process(int n) override;
    /// Never asks for the host's time.
    bool readsHostTime() const override { return false; }

    /// Handler of the delay parameter: sends "process delay" (0, processDelay ()) as an int pair;
    /// on the audio thread the hand-over thread sends it.
    virtual void delayChanged(void* sender, float value);
    /// Connects the parameter to delayChanged (the creator's step after construction).
    void connectDelayParameter();

    // --- HasParameter ------------------------------------------------------------------------
    /// The delay parameter, whatever the index.
    std::shared_ptr<parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return 1; }

    const GenericDCStream<float>& getDelayLine() const noexcept { return m_line; }

    /// The process adapter part and the parameter. Reading needs the host information, sizes the
    /// line and connects the parameter.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    DCTester();  // archives only

    void setUpLine(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);

    GenericDCStream<float> m_line;
    std::shared_ptr<parameter::Parameter> m_delay;
    boost::signals2::scoped_connection m_delayConnection;  // the parameter may outlive the processor
    HandOver m_delayNotice{[this] { firePropertyChanged("process delay", 0, processDelay()); }};  // last: ends first
};

}  // namespace processing
