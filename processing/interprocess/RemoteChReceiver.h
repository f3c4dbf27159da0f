#pragma once
// A processor that plays a remote channel: the stereo (or mono) audio another program writes into a
// named stream and publishes in the remote channel table. Per host block it copies one block of the
// sender's audio into its read block and pushes it to its one output (one block of delay); it mirrors
// the sender's parameter values onto its own parameters every 30 ms, shows its connection state as
// its text, and reconnects on its own (every 2000 ms) when the sender goes away or was not there yet.
//
// Threads. The audio thread (process) never waits, allocates or frees: it tries the stream lock
// (taken: no new block this time), reaches the stream through an atomic handle, and when the sender
// is gone only raises a flag. Dropping and reopening the stream run on the asynchronous timer worker
// (the parameter timer notices the flag), under the receiver's lock, and a stream is released only
// once the audio thread is out of it. The read block and the re-block ring are sized off the audio
// thread: at creation, at state loading and in hostSettingsChanged (audio kept out).
//
// Ownership: the receiver owns its parameters, buffers, timers and its stream handle; the timers'
// listeners end with the receiver, whose destructor waits for a running one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/serialization/access.hpp>

#include "com/Serializable.h"
#include "processing/node/Frames.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"

namespace kel::processing {
class KelAsyncDSPTimer;
}

namespace kel::processing::interprocess {

class Stream;

class RemoteChReceiver : public ::processing::ProcessAdapter,
                         public ::processing::parameter::HasParameter,
                         public ::com::Serializable {
public:
    static constexpr int kReconnectMs = 2000;
    static constexpr int kParameterCopyMs = 30;

    /// Unconnected, no parameters, no buffers; `channels` gives the number of outputs (one per pair).
    RemoteChReceiver(const std::shared_ptr<IHostInfo>& hostInfo, const std::string& channel, int channels);
    ~RemoteChReceiver() override;

    /// The registered creator: the receiver of `channel`, set up on the channel's stream; empty when
    /// the channel is not published, has no stream or the stream has no channels.
    static std::shared_ptr<RemoteChReceiver> create(const std::shared_ptr<IHostInfo>& hostInfo,
                                                    const std::string& channel);

    // --- ProcessAdapter ------------------------------------------------------------------------
    /// One host block.
    int processDelay() const override;
    /// The status text, else "[connected]" or "[sender not available]".
    std::string getText() const override;
    /// Audio thread; see the header comment.
    void process(int n) override;
    /// Sizes the read block and the ring to the host's block size (audio kept out); a stream of
    /// another block size is then dropped and checked again.
    void hostSettingsChanged() override;

    // --- HasParameter --------------------------------------------------------------------------
    /// Throws std::out_of_range for an index outside the list.
    std::shared_ptr<::processing::parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return static_cast<int>(m_parameters.size()); }

    const std::string& getChannelName() const noexcept { return m_channelName; }
    bool isConnected() const noexcept { return m_active.load() != nullptr; }

    /// The base, the parameter list and the channel name. Loading needs the host information
    /// (vardun::com::exceptions::IllegalStateException "Hostinfo == NULL"), sizes the buffers and
    /// runs the connection step.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    RemoteChReceiver();  // archives only

    void setUp(const std::shared_ptr<Stream>& stream);
    void resizeBuffers(int blockSize);
    int hostBlockSize() const;

    // Off the audio thread, under m_lock.
    void connectionStepLocked();
    /// Check, attach and parameter timer; a failure becomes the status text. False then.
    bool tryConnect(const std::shared_ptr<Stream>& stream);
    void checkConnection(const Stream& stream);
    void attach(const std::shared_ptr<Stream>& stream);
    void releaseStream();
    void startParameterTimer();
    void scheduleReconnect();

    // Timer worker.
    void connectionStep();
    void connectionDrop();
    void onParameterTick();
    void copyParameters();

    void setStatus(const std::string& text);
    void fireStatus();

    // Audio thread.
    int readLocked(Stream& stream) noexcept;
    void appendToRing(int count) noexcept;
    void takeFromRing(int count) noexcept;
    void push(int n);

    std::timed_mutex m_lock;  // the stream handle and the timers; timer worker and caller's thread
    std::shared_ptr<KelAsyncDSPTimer> m_parameterTimer;
    std::shared_ptr<KelAsyncDSPTimer> m_reconnectTimer;
    std::int32_t m_readPosition = -1;  // audio thread, set before a stream is handed to it
    std::vector<std::shared_ptr<::processing::parameter::Parameter>> m_parameters;
    ::processing::Frames m_readBlock;
    std::vector<float> m_ring[2];
    std::size_t m_ringHead = 0;
    std::size_t m_ringCount = 0;
    std::shared_ptr<Stream> m_stream;    // owner, under m_lock
    std::atomic<Stream*> m_active{nullptr};  // what the audio thread reads
    std::atomic<bool> m_inAudio{false};
    std::atomic<bool> m_senderGone{false};
    std::string m_channelName;
    mutable std::mutex m_statusMutex;
    std::string m_statusText;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // the timers' listeners track it
    // What the listeners capture: made once, so a listener that starts a timer never reads m_alive
    // while the destructor drops it.
    const std::weak_ptr<int> m_aliveToken = m_alive;
};

}  // namespace kel::processing::interprocess
