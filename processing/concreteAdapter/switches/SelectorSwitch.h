#pragma once
// The part the input and the output switch share: a switch chosen by the parameter "switch
// selector" (0..1, split into equal parts over the channels), shown first in a list that then
// holds each channel's four fade parameters. The selector's handler only asks for the channel
// (requestSelect), so the selector may be set on any thread; the owner applies the request at the
// start of its next block. The owner archives the list and the selector (serializeParameters) and,
// after reading, checks and reconnects them (parametersFit, parametersRestored).

#include <atomic>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "processing/concreteAdapter/switches/Switch.h"

namespace processing {

class SelectorSwitch : public Switch {
public:
    /// The selector's handler: asks for channel valueToIndex (value, number of channels).
    virtual void selectorChanged(void* sender, float value);

    // --- HasParameter: "switch selector", then per channel its four fade parameters ------------
    /// Throws std::out_of_range outside the list.
    std::shared_ptr<parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return static_cast<int>(m_parameters.size()); }

    std::shared_ptr<parameter::Parameter> getSelector() const { return m_selector; }

protected:
    /// `count` channels (Switch), the selector connected and the list filled. Selects nothing: the
    /// owner sets the selector and applies the selection once it is whole.
    SelectorSwitch(int count, float sampleRate);
    SelectorSwitch() = default;  // archives only

    /// After addChannel, under the owner's lock: the new channel's parameters end the list and the
    /// selector reaches it.
    void channelAdded();
    /// The list and the selector, in the owner's archive.
    template <class Archive>
    void serializeParameters(Archive& ar)
    {
        ar & m_parameters;
        ar & m_selector;
    }
    /// After reading: a selector, and a list of the selector and four parameters a channel.
    bool parametersFit() const;
    /// After reading what fits: the selector is heard again and spans the channels read.
    void parametersRestored();

private:
    void connectSelector();
    void appendChannelParameters(int channel);

    std::shared_ptr<parameter::Parameter> m_selector;
    std::vector<std::shared_ptr<parameter::Parameter>> m_parameters;
    // The number of channels as the selector's handler sees it; it runs outside the owner's lock.
    std::atomic<int> m_selectableCount{0};
    boost::signals2::scoped_connection m_selectorConnection;  // the parameter may outlive the switch
};

}  // namespace processing
