#pragma once
// What processing objects (nodes, adapters, hosted plug-ins, the graph) know of the host: sample
// rate, block size, time information, the VST 2 effect and callback, and the HostIOChanged event.
// The plug-in object implements it; processing objects reach it through a HostInfoAdapter.

#include <cstdint>
#include <functional>
#include <memory>

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/signals2/connection.hpp>

#include "platform/vst2/Vst2.h"
#include "vardun/dsp/HostTimeInfo.h"

namespace platform::vst2 {
class AudioEffectX;
}

namespace kel::processing {

class IScriptApi;

/// Sent when the host's inputs, outputs or latency as seen by the plug-in changed.
struct HostIOChanged {
};

class IHostInfo {
public:
    using HostIOChangedListener = std::function<void(void* sender, const HostIOChanged& event)>;

    virtual float getSampleRate() = 0;
    virtual std::int32_t getBlockSize() = 0;
    /// The host's time information for `filter` (HostTimeInfo request bits). On the plug-in's main
    /// thread a live query of the host; on any other thread the copy taken at the start of the last
    /// audio block. The record belongs to the host information and stays valid while it lives.
    virtual const vardun::dsp::HostTimeInfo* getTimeInfo(std::int32_t filter) = 0;
    /// The VST 2 effect the host talks to; null where there is none (the bridge).
    virtual platform::vst2::AudioEffectX* getEffect() = 0;
    virtual platform::vst2::HostCallback getAudioMaster() = 0;
    /// 0 in the plug-in, 3 in the bridge.
    virtual std::int32_t getHostType() = 0;
    virtual ~IHostInfo() = default;
    /// Sends one HostIOChanged to every listener; true.
    virtual bool fireHostIOChanged() = 0;
    virtual boost::signals2::connection addHostIOChangedListener(HostIOChangedListener listener) = 0;
    /// Like addHostIOChangedListener; the connection ends when `tracked` is gone.
    virtual boost::signals2::connection addTrackedHostIOChangedListener(HostIOChangedListener listener,
                                                                        const std::weak_ptr<void>& tracked) = 0;
    /// The plug-in instance's script functions (its script controller, made on first use); empty
    /// where there are none (the bridge, tools).
    virtual std::shared_ptr<IScriptApi> getScriptApi() { return nullptr; }

private:
    friend class boost::serialization::access;
    // The interface writes nothing; the adapter's own record holds what is stored.
    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }
};

}  // namespace kel::processing

BOOST_SERIALIZATION_ASSUME_ABSTRACT(kel::processing::IHostInfo)
