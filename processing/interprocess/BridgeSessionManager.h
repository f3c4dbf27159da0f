#pragma once
// Starts the bridge program (module folder + "/Corvane.bridge") once per loaded module, keeps the
// plug-in side of its bridge session and asks it for plug-in sessions. When the bridge process ends
// (crash or not) every session of it is marked gone, its regions are removed and the next request
// starts a new bridge. A bridge that announces its end (its table was empty for a while) is retired
// at once, so that the next request does not reach a program on its way out.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kel::processing {
class IHostInfo;
}

namespace kel::processing::interprocess {

class BridgeSessionClient;
class PluginSessionClient;

class BridgeSessionManager {
public:
    static constexpr const char* kProgramName = "Corvane.bridge";

    static BridgeSessionManager& Instance();
    ~BridgeSessionManager();

    /// The bridge session client; starts the bridge first when none runs. IllegalStateException
    /// "bridge recursion error." with the guard set, the program path + " not found." without one.
    std::shared_ptr<BridgeSessionClient> getClient();
    std::shared_ptr<PluginSessionClient> createPluginSession(const std::string& location,
                                                             const std::shared_ptr<IHostInfo>& hostInfo);
    /// Tells the bridge to drop the session; nothing when its bridge has ended.
    void closePluginSession(const std::shared_ptr<PluginSessionClient>& session);

    /// Set in the bridge program: it must not start bridges nor make bridged plug-ins.
    void setRecursionGuard(bool set) noexcept { m_recursionGuard = set; }
    bool isRecursionGuard() const noexcept { return m_recursionGuard; }
    std::string getProgramPath() const;
    /// Overrides the program path (tests); empty restores the module folder's program.
    void setProgramPath(const std::string& path);
    /// The running bridge's process id; 0 when none.
    int getBridgePid();

    static std::string makeSessionName();

private:
    /// One bridge program: its session client, process and the plug-in sessions made in it.
    struct Bridge {
        std::shared_ptr<BridgeSessionClient> client;
        int pid = 0;
        std::vector<std::weak_ptr<PluginSessionClient>> sessions;
        std::vector<std::string> sessionNames;
    };

    void onBridgeEnded(int pid, int status);
    /// The bridge's closing notice (on its session's worker): the bridge is retired, so that the
    /// next bridged plug-in starts a new one; its process end is still awaited and handled.
    void onBridgeClosing(const BridgeSessionClient* client);

    std::mutex m_mutex;  // guards every member below: creators, destroyers, the process watcher, the notice
    Bridge m_current;
    std::vector<Bridge> m_retired;  // bridges that sent their closing notice and have not ended yet
    std::string m_programPath;
    bool m_recursionGuard = false;
};

}  // namespace kel::processing::interprocess
