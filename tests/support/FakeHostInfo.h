/*
 * Answers the host queries from plain members that the constructor or a test fills in, so a new
 * value is seen at the next getter call. The setters tell nobody: listeners run only when
 * fireHostIOChanged is called, so a test changes the values first and fires afterwards.
 */
#pragma once
// A host for processing objects in tests: fixed sample rate and block size, a settable time record,
// no effect and no host callback.

#include <memory>

#include <boost/signals2/signal.hpp>

#include "processing/node/IHostInfo.h"

namespace corvane::test {

class FakeHostInfo : public kel::processing::IHostInfo {
public:
    explicit FakeHostInfo(float sampleRate = 48000.0f, std::int32_t blockSize = 64)
        : m_sampleRate(sampleRate), m_blockSize(blockSize)
    {
    }

    float getSampleRate() override { return m_sampleRate; }
    std::int32_t getBlockSize() override { return m_blockSize; }
    // The sample count is ignored. The pointer leads to the same record that timeInfo() edits, so
    // a holder sees later edits, and it must not outlive this host.
    const vardun::dsp::HostTimeInfo* getTimeInfo(std::int32_t) override { return &m_timeInfo; }
    platform::vst2::AudioEffectX* getEffect() override { return nullptr; }
    platform::vst2::HostCallback getAudioMaster() override { return nullptr; }
    std::int32_t getHostType() override { return 0; }
    bool fireHostIOChanged() override
    {
        // Listeners run inside this call, on the caller's thread, and the result is true even when
        // none is connected.
        m_hostIOChanged(this, kel::processing::HostIOChanged{});
        return true;
    }
    boost::signals2::connection addHostIOChangedListener(HostIOChangedListener listener) override
    {
        return m_hostIOChanged.connect(std::move(listener));
    }
    boost::signals2::connection addTrackedHostIOChangedListener(HostIOChangedListener listener,
                                                                const std::weak_ptr<void>& tracked) override
    {
        using Signal = boost::signals2::signal<void(void*, const kel::processing::HostIOChanged&)>;
        // The signal holds the tracked object alive while the listener runs and drops the listener
        // once that object has expired; a listener added without tracking stays until it is
        // disconnected or the host goes.
        return m_hostIOChanged.connect(Signal::slot_type(std::move(listener)).track_foreign(tracked));
    }

    void setSampleRate(float rate) { m_sampleRate = rate; }
    void setBlockSize(std::int32_t size) { m_blockSize = size; }
    vardun::dsp::HostTimeInfo& timeInfo() { return m_timeInfo; }

private:
    float m_sampleRate;
    std::int32_t m_blockSize;
    vardun::dsp::HostTimeInfo m_timeInfo{};
    boost::signals2::signal<void(void*, const kel::processing::HostIOChanged&)> m_hostIOChanged;
};

}  // namespace corvane::test
