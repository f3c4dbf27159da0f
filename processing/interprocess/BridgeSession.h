#pragma once
// The control channel between the plug-in side and the bridge program. BridgeSessionClient (plug-in
// side, the creating end) asks for plug-in sessions and drops them; BridgeSession (in the bridge
// program, the opening end) makes each one with its delegate and keeps them in its table. Its
// messages: Messages.h (BridgeOpcode, BridgeNotice).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "processing/interprocess/Session.h"
#include "vardun/com/events/EventSender.h"

namespace kel::processing {
class IHostInfo;
}

namespace kel::processing::interprocess {

class PluginSessionClient;
class PluginSessionHost;

/// The bridge program announced that it closes.
struct OnBridgeClosing {
};

class BridgeSessionClient : public Session, public vardun::com::events::EventSender<OnBridgeClosing> {
public:
    static constexpr std::uint32_t kRequestBytes = 520;
    static constexpr std::uint32_t kAnswerBytes = 129;
    static constexpr std::uint32_t kLocationBytes = 512;
    static constexpr std::int64_t kMemoryWaitMs = 30000;
    static constexpr std::int64_t kAnswerWaitMs = 10000;

    /// Creates the session `name` (region first) and starts its worker.
    static std::shared_ptr<BridgeSessionClient> create(const std::string& name);
    ~BridgeSessionClient() override;

    /// kBridgeOpCreatePluginSession: the bridge loads the plug-in; the opened session, given the host information.
    /// IllegalStateException "establishing bridge session failed: " + the bridge's text.
    std::shared_ptr<PluginSessionClient> createPluginSession(const std::string& location,
                                                             const std::shared_ptr<IHostInfo>& hostInfo);
    /// kBridgeOpClosePluginSession.
    void closePluginSession(const PluginSessionClient& session);

protected:
    void processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results) override;

private:
    explicit BridgeSessionClient(const std::string& name);
    std::weak_ptr<BridgeSessionClient> m_self;
};

class BridgeSession : public Session {
public:
    /// The bridge program ends after its table was empty this long (sending the closing notice).
    static constexpr int kIdleSeconds = 30;
    /// kIdleSeconds, or the shorter 1..kIdleSeconds that CORVANE_BRIDGE_IDLE_SECONDS names (a test
    /// hook the bridge inherits from its host's environment; other values are ignored).
    static int idleSeconds() noexcept;

    /// Opens the session `name` made by the plug-in side and starts the worker.
    explicit BridgeSession(const std::string& name);
    ~BridgeSession() override;

    /// DeadLockException "deadlock exception" when the table stays locked 30 s.
    int getNumberOfPluginSessions();
    /// Tells the plug-in side that the bridge closes (kBridgeNoticeClosing; failures of the request ignored).
    void notifyClosing();
    /// The plug-in side is gone: removes the names of this session's and every plug-in session's
    /// regions, so that a program ending without joining (a plug-in may be stuck) leaves none. Any
    /// thread; takes only the regions' lock, never the table's (a plug-in loading under it may hang).
    void removeRegionNames() noexcept;
    /// Files `name`, a region that the plug-in session `owner` made (its own, its editor's), for
    /// removeRegionNames; forgotten when the session is dropped. Any thread.
    void noteRegion(const std::string& owner, const std::string& name);

protected:
    void processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results) override;

private:
    void createPluginSession(std::uint8_t* arguments, std::uint8_t* results);

    std::timed_mutex m_tableMutex;
    std::map<std::string, std::shared_ptr<PluginSessionHost>> m_table;
    // The regions of the plug-in sessions by session name. Workers add and drop entries; the
    // watchdog reads them when the host is gone. Held only to copy or change the map, never around
    // a plug-in's call.
    std::mutex m_regionsMutex;
    std::map<std::string, std::vector<std::string>> m_regions;
};

}  // namespace kel::processing::interprocess
