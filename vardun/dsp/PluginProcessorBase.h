#pragma once
// Base of a plug-in object that a VST 2 wrapper drives: holds the wrapper's host interface, which the
// wrapper sets in its constructor before any host call reaches the plug-in object.

#include "vardun/dsp/IHost.h"

namespace vardun::dsp {

class PluginProcessorBase {
public:
    void setHost(IHost* host) noexcept { m_host = host; }
    IHost* getHost() const noexcept { return m_host; }

protected:
    ~PluginProcessorBase() = default;

private:
    IHost* m_host = nullptr;
};

}  // namespace vardun::dsp
