#pragma once
// The host information a scan gives the plug-ins it probes where no plug-in instance is the host
// (corvane-scan, the bridge program's scan mode): 44100 Hz, blocks of 512, no transport.

#include <boost/signals2/signal.hpp>

#include "processing/node/IHostInfo.h"

namespace com {

class ScanHostInfo : public kel::processing::IHostInfo {
public:
    float getSampleRate() override { return 44100.0f; }
    std::int32_t getBlockSize() override { return 512; }
    const vardun::dsp::HostTimeInfo* getTimeInfo(std::int32_t) override { return &m_timeInfo; }
    platform::vst2::AudioEffectX* getEffect() override { return nullptr; }
    platform::vst2::HostCallback getAudioMaster() override { return nullptr; }
    std::int32_t getHostType() override { return 0; }
    bool fireHostIOChanged() override { return true; }
    boost::signals2::connection addHostIOChangedListener(HostIOChangedListener listener) override
    {
        return m_signal.connect(std::move(listener));
    }
    boost::signals2::connection addTrackedHostIOChangedListener(HostIOChangedListener listener, const std::weak_ptr<void>&) override
    {
        return m_signal.connect(std::move(listener));
    }

private:
    vardun::dsp::HostTimeInfo m_timeInfo{};
    boost::signals2::signal<void(void*, const kel::processing::HostIOChanged&)> m_signal;
};

}  // namespace com
