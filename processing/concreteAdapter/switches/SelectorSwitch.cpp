/*
 * Keeps a switch's parameter list and turns selector values into channel requests. The handler
 * reads an atomic channel count, which is therefore set before the selector is connected and
 * raised only after a new channel's parameters are listed.
 */
#include "processing/concreteAdapter/switches/SelectorSwitch.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "processing/parameter/Parameter.h"

namespace processing {

SelectorSwitch::SelectorSwitch(int count, float sampleRate) : Switch(count, sampleRate)
{
    m_selectableCount.store(count);
    m_selector = parameter::Parameter::create(0);
    m_selector->setName("switch selector");
    connectSelector();
    m_parameters.push_back(m_selector);
    for (int k = 0; k < count; ++k)
        appendChannelParameters(k);
}

void SelectorSwitch::connectSelector()
{
    // Assigning to the scoped connection drops any earlier one, so the handler is not called twice
    // for a change.
    m_selectorConnection =
        m_selector->addValueChangedListener([this](void* sender, float value) { selectorChanged(sender, value); });
}

// Channel k fills indices 1 + 4k to 4 + 4k, so channel 1 has 5 to 8.
void SelectorSwitch::appendChannelParameters(int channel)
{
    m_parameters.push_back(getFadeInDuration(channel));
    m_parameters.push_back(getFadeInCurve(channel));
    m_parameters.push_back(getFadeOutDuration(channel));
    m_parameters.push_back(getFadeOutCurve(channel));
}

void SelectorSwitch::selectorChanged(void*, float value)
{
    // With four channels, 0.6 lies in the third quarter and asks for channel 2.
    requestSelect(static_cast<std::uint32_t>(parameter::valueToIndex(value, m_selectableCount.load())));
}

std::shared_ptr<parameter::Parameter> SelectorSwitch::getParameter(int index) const
{
    if (index < 0)
        throw std::out_of_range("SelectorSwitch::getParameter");
    return m_parameters.at(static_cast<std::size_t>(index));
}

void SelectorSwitch::channelAdded()
{
    appendChannelParameters(getCount() - 1);
    m_selectableCount.store(getCount());
}

bool SelectorSwitch::parametersFit() const
{
    // Three channels require 1 + 4 * 3 = 13 entries, none of them null.
    return m_selector && m_parameters.size() == 1 + 4 * static_cast<std::size_t>(getCount()) &&
           std::none_of(m_parameters.begin(), m_parameters.end(), [](const auto& p) { return !p; });
}

void SelectorSwitch::parametersRestored()
{
    m_selectableCount.store(getCount());
    connectSelector();
}

}  // namespace processing
