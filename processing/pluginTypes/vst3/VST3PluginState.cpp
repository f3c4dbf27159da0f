/*
 * Carries the states of a plug-in's two halves through one text archive. Writing collects both
 * states before the archive is begun, and reading takes both out before either half is touched, so
 * a blob that fails to parse leaves the plug-in as it was. A kResultFalse from either half's
 * setState reaches the caller as an exception, while trouble in handing a separate controller the
 * component's state is swallowed.
 */
#include "processing/pluginTypes/vst3/VST3PluginState.h"

#include <sstream>
#include <stdexcept>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/string.hpp>

#include "platform/vst3/IEditController.h"
#include "platform/vst3/MemoryStream.h"
#include "processing/StateInputArchive.h"

namespace kel::processing {

namespace vst3 = platform::vst3;

namespace {

constexpr unsigned int kFormVersion = 1;

// Only kResultFalse counts as a failure: after any other answer the bytes written to the stream
// are the state, even if there are none.
template <class Part>
std::string stateOf(Part* part)
{
    if (part == nullptr)
        return {};
    vst3::MemoryStream stream;
    if (part->getState(&stream) == vst3::kResultFalse)
        throw std::runtime_error("VST3PluginState::getState failed");
    return stream.bytes();
}

template <class Part>
void restore(Part* part, const std::string& state)
{
    // A missing half is saved as an empty string, so an empty state means there is nothing to set.
    if (part == nullptr || state.empty())
        return;
    vst3::MemoryStream stream(state.data(), state.size());
    if (part->setState(&stream) == vst3::kResultFalse)
        throw std::runtime_error("VST3PluginState::setState failed");
}

void handComponentState(vst3::IEditController* controller, const std::string& state) noexcept
{
    if (controller == nullptr || state.empty())
        return;
    vst3::MemoryStream stream(state.data(), state.size());
    try {
        controller->setComponentState(&stream);
    } catch (...) {
        // a plug-in's exception is not the caller's failure
    }
}

}  // namespace

void VST3PluginState::handToController() const noexcept
{
    if (m_component == nullptr || m_controller == nullptr || !m_separateController)
        return;
    std::string state;
    try {
        vst3::MemoryStream stream;
        if (m_component->getState(&stream) == vst3::kResultFalse)
            return;
        state = stream.bytes();
    } catch (...) {
        return;
    }
    handComponentState(m_controller, state);
}

std::string VST3PluginState::getState() const
{
    const std::string component = stateOf(m_component);
    const std::string controller = stateOf(m_controller);
    std::ostringstream text;
    {
        // The archive's scope ends before the text is taken, so that whatever its destructor still
        // writes is in the result.
        boost::archive::text_oarchive archive(text);
        const unsigned int version = kFormVersion;
        archive << version;
        archive << component;
        archive << controller;
    }
    return text.str();
}

void VST3PluginState::setState(int size, const void* data) const
{
    if (size <= 0 || data == nullptr)
        return;
    std::istringstream text(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)));
    std::string component;
    std::string controller;
    {
        StateInputArchive archive(text);
        unsigned int version = 0;
        archive >> version;
        archive >> component;
        archive >> controller;
    }
    // The archive reads a string's characters without looking at what the stream could give.
    if (text.fail())
        throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error);
    // A refusal here throws before the controller is touched; one from the controller's own
    // setState comes when the component already has its new state.
    restore(m_component, component);
    if (m_separateController)
        handComponentState(m_controller, component);
    restore(m_controller, controller);
}

}  // namespace kel::processing
