#pragma once
// Base of a plug-in object that a VST 2 wrapper drives: holds the wrapper's host interface, which the
// wrapper sets in its constructor before any host call reaches the plug-in object.

#include <cstdint>

#include "vardun/dsp/IHost.h"

namespace vardun::dsp {

class PluginProcessorBase {
public:
    /// `outputCount`: where the host's output channel count lies (the wrapper's effect record), for
    /// getHostOutputs to read without a call; null: getHostOutputs asks `host`.
    void setHost(IHost* host, const std::int32_t* outputCount = nullptr) noexcept
    {
        m_host = host;
        m_outputCount = outputCount;
    }
    IHost* getHost() const noexcept { return m_host; }
    /// The host's output channel count, 0 without a host. Any thread; every block reads it, so it is
    /// one load where the wrapper told where the count lies.
    std::int32_t getHostOutputs() const noexcept
    {
        if (m_outputCount != nullptr) [[likely]]
            return *m_outputCount;
        return m_host != nullptr ? m_host->getNumOutputs() : 0;
    }
    /// Where the host's output count lies, as the wrapper told; null where getHostOutputs asks the host.
    const std::int32_t* getHostOutputsRecord() const noexcept { return m_outputCount; }

protected:
    ~PluginProcessorBase() = default;

private:
    IHost* m_host = nullptr;
    const std::int32_t* m_outputCount = nullptr;
};

}  // namespace vardun::dsp
