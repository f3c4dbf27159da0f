#include "processing/interprocess/RemoteChReceiver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "processing/StatePointerShortcuts.h"
#include "processing/base/KelAsyncDSPTimer.h"
#include "processing/interprocess/RemoteChannelManager.h"
#include "processing/interprocess/Stream.h"
#include "processing/model/ModelFactory.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"

namespace kel::processing::interprocess {

namespace pp = ::processing;
using vardun::com::exceptions::IllegalStateException;

namespace {

// A stream whose sender has not stamped it for this long is not connected to: its sender ended
// without taking it down (a POSIX region stays until its last user leaves).
constexpr std::int32_t kStaleSenderSeconds = 3;

// A sender stamps whole seconds at least once a second: one second on the clock can pass a
// millisecond after its last stamp, two seconds cannot pass within less than one.
constexpr std::int32_t kGoneAfterSeconds = 2;

std::int32_t secondsSince(std::int32_t stamp) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(currentStamp()) - static_cast<std::uint32_t>(stamp));
}

}  // namespace

// --- Construction ----------------------------------------------------------------------------------

RemoteChReceiver::RemoteChReceiver() = default;

RemoteChReceiver::RemoteChReceiver(const std::shared_ptr<IHostInfo>& hostInfo, const std::string& channel,
                                   int channels)
    : ProcessAdapter(hostInfo, 0, (std::max(channels, 1) + 1) / 2), m_channelName(channel)
{
    setName("RemoteChannel.Receiver");
}

RemoteChReceiver::~RemoteChReceiver()
{
    // Later ticks find no token; a listener that runs now holds one, and is waited for. Only then
    // are the timers read, under the lock a listener replaces or drops them under (no one else
    // holds it any more: its last change is seen here).
    m_alive.reset();
    while (!m_aliveToken.expired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::timed_mutex> lock(m_lock);
    if (m_parameterTimer)
        m_parameterTimer->stop();
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    m_active.store(nullptr);
    m_stream.reset();
}

std::shared_ptr<RemoteChReceiver> RemoteChReceiver::create(const std::shared_ptr<IHostInfo>& hostInfo,
                                                           const std::string& channel)
{
    auto stream = RemoteChannelManager::instance().openStream(channel);
    if (!stream || stream->getNumChannels() == 0)
        return {};
    auto receiver = pp::makeObject<RemoteChReceiver>(hostInfo, channel, stream->getNumChannels());
    receiver->setUp(stream);
    return receiver;
}

void RemoteChReceiver::setUp(const std::shared_ptr<Stream>& stream)
{
    if (!stream)
        VARDUN_THROW(IllegalStateException, "stream == NULL");
    resizeBuffers(hostBlockSize());
    for (std::int32_t i = 0; i < stream->getNumParameters(); ++i) {
        auto parameter = pp::parameter::Parameter::create(0);
        parameter->setName("receiver.param" + std::to_string(i + 1));
        m_parameters.push_back(std::move(parameter));
    }
    auto lock = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
    if (!tryConnect(stream))
        scheduleReconnect();
}

int RemoteChReceiver::hostBlockSize() const
{
    const auto host = getHostInfo();
    return host ? host->getBlockSize() : 0;
}

void RemoteChReceiver::resizeBuffers(int blockSize)
{
    const int length = std::max(blockSize, 0);
    if (m_readBlock.getLength() != length) {
        m_readBlock.resize(length);
    }
    m_readBlock.clear(length);
    // Three host blocks: shorter host calls between the sender's blocks are served from here.
    for (auto& channel : m_ring)
        channel.assign(static_cast<std::size_t>(length) * 3, 0.0f);
    m_ringHead = 0;
    m_ringCount = 0;
}

void RemoteChReceiver::hostSettingsChanged()
{
    const int blockSize = hostBlockSize();
    resizeBuffers(blockSize);
    // A sender of the old block size no longer fits: silence until the timer worker has dropped it
    // and the connection check reports the sizes.
    if (const Stream* stream = m_active.load(); stream != nullptr && stream->getBlockSize() != blockSize)
        m_senderGone.store(true);
}

// --- ProcessAdapter --------------------------------------------------------------------------------

int RemoteChReceiver::processDelay() const
{
    return hostBlockSize();
}

std::string RemoteChReceiver::getText() const
{
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        if (!m_statusText.empty())
            return m_statusText;
    }
    return isConnected() ? "[connected]" : "[sender not available]";
}

std::shared_ptr<pp::parameter::Parameter> RemoteChReceiver::getParameter(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_parameters.size())
        throw std::out_of_range("RemoteChReceiver::getParameter");
    return m_parameters[static_cast<std::size_t>(index)];
}

// --- Audio thread ----------------------------------------------------------------------------------

int RemoteChReceiver::readLocked(Stream& stream) noexcept
{
    if (!stream.tryLockSharable())
        return 1;  // the sender is writing: no new block this time
    const int result = stream.readBlock(m_readBlock.channel(0), m_readBlock.channel(1), m_readBlock.getLength(),
                                        m_readPosition);
    stream.unlockSharable();
    return result;
}

void RemoteChReceiver::appendToRing(int count) noexcept
{
    const std::size_t capacity = m_ring[0].size();
    for (int i = 0; i < count; ++i) {
        const std::size_t at = (m_ringHead + m_ringCount) % capacity;
        m_ring[0][at] = m_readBlock.channel(0)[i];
        m_ring[1][at] = m_readBlock.channel(1)[i];
        if (m_ringCount < capacity)
            ++m_ringCount;
        else
            m_ringHead = (m_ringHead + 1) % capacity;  // full: the oldest sample goes
    }
}

void RemoteChReceiver::takeFromRing(int count) noexcept
{
    const std::size_t capacity = m_ring[0].size();
    for (int i = 0; i < count; ++i) {
        m_readBlock.channel(0)[i] = m_ring[0][m_ringHead];
        m_readBlock.channel(1)[i] = m_ring[1][m_ringHead];
        m_ringHead = (m_ringHead + 1) % capacity;
        --m_ringCount;
    }
}

void RemoteChReceiver::push(int n)
{
    getOutputNode(0)->pushAndCopy(m_readBlock, n);
}

void RemoteChReceiver::process(int n)
{
    const int length = m_readBlock.getLength();
    const int count = std::clamp(n, 0, length);
    m_inAudio.store(true);
    Stream* stream = m_active.load();
    if (stream == nullptr || m_senderGone.load(std::memory_order_relaxed)) {
        m_inAudio.store(false);
        m_readBlock.clear(count);
        push(count);
        return;
    }
    int result = readLocked(*stream);
    if (result < 0) {
        // Fell behind by more than a block: go on from the oldest block the stream still holds.
        m_readPosition = saturate(std::int64_t(m_readPosition) - result);
        result = readLocked(*stream);
    }
    if (result > 0) {
        if (m_ringCount >= static_cast<std::size_t>(count)) {
            m_inAudio.store(false);
            takeFromRing(count);
            push(count);
            return;
        }
        if (secondsSince(stream->getTimeStamp()) >= kGoneAfterSeconds) {
            // The sender is gone: the timer worker drops the stream; silence until then.
            m_senderGone.store(true);
            m_inAudio.store(false);
            m_readBlock.clear(count);
            push(count);
            return;
        }
        // Faster than the sender: repeat the newest block.
        m_readPosition = saturate(std::int64_t(m_readPosition) - result);
        readLocked(*stream);
    }
    m_inAudio.store(false);
    if (count == length) {
        push(count);
        return;
    }
    appendToRing(length);
    takeFromRing(count);
    push(count);
}

// --- Connection (off the audio thread) -------------------------------------------------------------

void RemoteChReceiver::checkConnection(const Stream& stream)
{
    const int sender = stream.getBlockSize();
    const int receiver = hostBlockSize();
    if (sender != receiver)
        VARDUN_THROW(IllegalStateException, "Different Blocksizes: sender(" + std::to_string(sender) + "), receiver(" +
                                                std::to_string(receiver) + ")");
    setStatus({});
}

bool RemoteChReceiver::tryConnect(const std::shared_ptr<Stream>& stream)
{
    try {
        checkConnection(*stream);
        attach(stream);
        startParameterTimer();
        return true;
    } catch (const std::exception& error) {
        setStatus(error.what());
        releaseStream();
        return false;
    }
}

void RemoteChReceiver::attach(const std::shared_ptr<Stream>& stream)
{
    m_readPosition = -1;
    m_senderGone.store(false);
    m_stream = stream;
    m_active.store(stream.get());  // publishes the position too
    fireStatus();
}

void RemoteChReceiver::releaseStream()
{
    m_active.store(nullptr);
    // The audio thread may still be reading the stream it took before: wait until it is out. It
    // never waits inside, so this is short.
    while (m_inAudio.load())
        std::this_thread::yield();
    m_stream.reset();
    if (m_parameterTimer)
        m_parameterTimer->stop();
}

void RemoteChReceiver::startParameterTimer()
{
    if (m_parameterTimer)
        m_parameterTimer->stop();
    m_parameterTimer = KelAsyncDSPTimer::create(kParameterCopyMs);
    m_parameterTimer->setRepetitions(-1);
    std::weak_ptr<int> alive = m_aliveToken;
    m_parameterTimer->addEventListener([this, alive](void*, const vardun::com::BoostTimerIIEvent&) {
        if (const auto token = alive.lock())
            onParameterTick();
    });
    m_parameterTimer->start();
}

void RemoteChReceiver::scheduleReconnect()
{
    if (!m_reconnectTimer) {
        m_reconnectTimer = KelAsyncDSPTimer::create(kReconnectMs);
        std::weak_ptr<int> alive = m_aliveToken;
        m_reconnectTimer->addEventListener([this, alive](void*, const vardun::com::BoostTimerIIEvent&) {
            if (const auto token = alive.lock())
                connectionStep();
        });
    }
    m_reconnectTimer->stop();
    m_reconnectTimer->start();
    fireStatus();
}

void RemoteChReceiver::connectionStepLocked()
{
    if (!m_stream) {
        std::shared_ptr<Stream> stream;
        try {
            stream = RemoteChannelManager::instance().openStream(m_channelName);
        } catch (const std::exception& error) {
            setStatus(error.what());
        }
        if (stream && secondsSince(stream->getTimeStamp()) < kStaleSenderSeconds)
            tryConnect(stream);
    }
    if (m_stream) {
        if (m_reconnectTimer) {
            m_reconnectTimer->stop();
            m_reconnectTimer.reset();
        }
    } else {
        scheduleReconnect();
    }
}

void RemoteChReceiver::connectionStep()
{
    auto lock = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
    connectionStepLocked();
}

void RemoteChReceiver::connectionDrop()
{
    auto lock = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
    releaseStream();
    m_senderGone.store(false);
    connectionStepLocked();
}

void RemoteChReceiver::onParameterTick()
{
    if (m_senderGone.load())
        connectionDrop();
    else
        copyParameters();
}

void RemoteChReceiver::copyParameters()
{
    auto lock = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
    if (!m_stream || m_stream->getNumParameters() != static_cast<std::int32_t>(m_parameters.size()))
        return;
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const auto& parameter = m_parameters[i];
        const float value = m_stream->getParameter(static_cast<std::int32_t>(i));
        // Compared as the parameter will hold it, so a value outside the range is set once, not
        // every 30 ms.
        const float held =
            std::isfinite(value) ? std::clamp(value, parameter->getMinimum(), parameter->getMaximum()) : 0.0f;
        if (held != parameter->getValue())
            parameter->setValue(value);
    }
}

void RemoteChReceiver::setStatus(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_statusMutex);
    m_statusText = text;
}

void RemoteChReceiver::fireStatus()
{
    firePropertyChanged("status message", std::string(), getText());
}

// --- Archive ---------------------------------------------------------------------------------------

template <class Archive>
void RemoteChReceiver::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    ar & m_parameters;
    ar & m_channelName;
    if constexpr (Archive::is_loading::value) {
        if (!getHostInfo())
            VARDUN_THROW(IllegalStateException, "Hostinfo == NULL");
        // A list entry the state leaves empty is no parameter.
        std::erase(m_parameters, nullptr);
        resizeBuffers(hostBlockSize());
        connectionStep();
    }
}

template void RemoteChReceiver::serialize(boost::archive::text_oarchive&, const unsigned int);
template void RemoteChReceiver::serialize(boost::archive::text_iarchive&, const unsigned int);

namespace {

ModelFactory::Product createReceiver(std::shared_ptr<IHostInfo> hostInfo, const std::string& channel)
{
    return RemoteChReceiver::create(hostInfo, channel);
}

// Runs while the module loads, on the loading thread; the name's place in the class table gives the
// receiver its number in a stored state.
[[maybe_unused]] const bool s_registered = ModelFactory::instance().registerClass<RemoteChReceiver>(
    std::string("interprocess") + "." + "RemoteChReceiver", ModelFactory::TextCreator(createReceiver));

}  // namespace

}  // namespace kel::processing::interprocess
