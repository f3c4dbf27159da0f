#pragma once
// The plug-in object's view of its VST 2 host, implemented by the wrapper: latency and channel
// counts, automation reports, time information, window size and the editor.

#include <cstdint>

#include "platform/vst2/AEffEditor.h"
#include "vardun/dsp/HostTimeInfo.h"

namespace vardun::dsp {

class IHost {
public:
    /// Reports a new latency in samples to the host, then that the I/O changed.
    virtual void setInitialDelay(std::int32_t samples) = 0;
    /// Stores new input and output counts in the effect record, then tells the host.
    virtual void setIO(std::int32_t inputs, std::int32_t outputs) = 0;
    /// Reports parameter `index`'s current value to the host as one automation gesture.
    virtual void automateParameter(std::int32_t index) = 0;
    /// Asks the host for the values in `filter` (HostTimeInfo request bits) and fills `record`, which
    /// is zeroed first and stays zero when the host gives nothing. Returns whether the host answered.
    /// Any thread; each caller passes a record of its own, so nothing is shared between threads.
    virtual bool getTimeInfo(std::int32_t filter, HostTimeInfo& record) = 0;
    /// Asks the host to resize the editor window; false when the host cannot.
    virtual bool sizeWindow(std::int32_t width, std::int32_t height) = 0;
    /// The editor handed to the host, or null.
    virtual platform::vst2::AEffEditor* getEditor() = 0;
    virtual std::int32_t getNumInputs() = 0;
    virtual std::int32_t getNumOutputs() = 0;
    virtual std::int32_t getNumParameters() = 0;

protected:
    ~IHost() = default;
};

}  // namespace vardun::dsp
