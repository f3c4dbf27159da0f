#pragma once
// Holds one real plug-in in the bridge program for one plug-in session: loads it through the plug-in
// factory with a host information of its own (kind 3: no outer host behind it), keeps the parameter
// list and plug-in information the plug-in fills and republishes its property changes.

#include <memory>
#include <string>
#include <vector>

#include "processing/hosting/PluginInfo.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/com/events/PropertyChanged.h"

namespace processing::parameter {
class Parameter;
}

namespace kel::processing {
class APluginImpl;
class IHostInfo;
}  // namespace kel::processing

namespace kel::processing::interprocess {

class IEditorWindowSession;
class PluginSessionHost;

class BridgePluginDelegate : public vardun::com::events::EventSender<vardun::com::events::PropertyChanged>,
                             public std::enable_shared_from_this<BridgePluginDelegate> {
public:
    using ParameterList = std::vector<std::shared_ptr<::processing::parameter::Parameter>>;

    /// Loads the plug-in at `location` (not opened). The factory's errors pass; IllegalStateException
    /// "couldn't access: " + location when no plug-in could be made of the module.
    static std::shared_ptr<BridgePluginDelegate> create(float sampleRate, std::int32_t blockSize,
                                                        const std::string& location);
    ~BridgePluginDelegate();

    const std::shared_ptr<APluginImpl>& getImplementation() const noexcept { return m_impl; }
    const std::shared_ptr<IHostInfo>& getHostInfo() const noexcept { return m_hostInfo; }
    ParameterList& getParameters() noexcept { return m_parameters; }
    int getNumInputs();
    int getNumOutputs();
    float getSampleRate();
    std::int32_t getBlockSize();
    /// A new sample rate and block size for the plug-in (suspended, applied, resumed by the caller).
    void setAudioSetup(float sampleRate, std::int32_t blockSize);

    /// The record after the plug-in filled it again.
    ::processing::PluginInfo getPluginInfo();

    /// The window session of the plug-in's editor, made on the first call.
    std::shared_ptr<IEditorWindowSession> getWindowSessionHost();
    /// The window session's name; empty while there is none.
    std::string getWindowSessionName() const;
    /// Opens (closes) the real editor in the window nested in the plug-in side's frame, on the
    /// bridge's window thread.
    void openEditor();
    void closeEditor();

    void setSession(const std::shared_ptr<PluginSessionHost>& session);
    std::shared_ptr<PluginSessionHost> getSession() const { return m_session.lock(); }

private:
    BridgePluginDelegate() = default;

    std::shared_ptr<APluginImpl> m_impl;
    std::shared_ptr<IHostInfo> m_hostInfo;
    ParameterList m_parameters;
    ::processing::PluginInfo m_info;
    std::weak_ptr<PluginSessionHost> m_session;
    boost::signals2::scoped_connection m_implConnection;
    // After the implementation: it goes first, closing the editor while the plug-in is there.
    std::shared_ptr<IEditorWindowSession> m_windowHost;
};

}  // namespace kel::processing::interprocess
