/*
 * Gives plug-in implementations their shared defaults: state as text, plug-in info, MIDI listener
 * registration and empty answers for optional features. The text forms go through the virtual
 * getState and setState, so an implementation of those two gets both. The host is held weakly and
 * locked anew on each request.
 */
#include "processing/hosting/APluginImpl.h"

#include "processing/node/IHostInfo.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/exceptions/SourceName.h"

namespace kel::processing {

APluginImpl::APluginImpl(const std::shared_ptr<IHostInfo>& hostInfo, std::string location, ParameterList* parameters)
    : m_hostInfo(hostInfo), m_parameters(parameters), m_location(std::move(location))
{
}

APluginImpl::~APluginImpl() = default;

std::shared_ptr<IHostInfo> APluginImpl::requireHostInfo(const char* file, int line) const
{
    // The returned strong pointer keeps the host alive while the caller holds it.
    auto host = m_hostInfo.lock();
    if (!host)
        throw vardun::com::exceptions::IllegalStateException("Hostinfo == NULL", vardun::com::sourceName(file),
                                                             std::to_string(line));
    return host;
}

::processing::PluginInfo APluginImpl::getPluginInfo()
{
    ::processing::PluginInfo info;
    fillPluginInfo(info);
    return info;
}

void APluginImpl::setStateText(const std::string& text)
{
    // Empty text arrives as size 0 with a null pointer.
    setState(static_cast<int>(text.size()), text.empty() ? nullptr : text.data());
}

std::string APluginImpl::getStateText()
{
    const State state = getState();
    if (state.size <= 0 || state.data == nullptr)
        return {};
    // Copied at once, as the next getState may invalidate the bytes.
    return std::string(static_cast<const char*>(state.data), static_cast<std::size_t>(state.size));
}

std::shared_ptr<vardun::tavik::components::AWindowImpl> APluginImpl::getEditorWindow()
{
    return nullptr;
}

boost::signals2::connection APluginImpl::addMidiListener(MidiListener listener)
{
    // Both EventSender bases offer this name, so the call must say which one.
    return MidiSender::addEventListener(std::move(listener));
}

boost::signals2::connection APluginImpl::addTrackedMidiListener(MidiListener listener, const std::weak_ptr<void>& tracked)
{
    return MidiSender::addTrackedEventListener(std::move(listener), tracked);
}

std::string APluginImpl::execute(const std::string&)
{
    return {};
}

}  // namespace kel::processing
