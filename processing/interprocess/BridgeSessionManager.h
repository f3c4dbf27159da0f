#pragma once
// Starts a bridge program once per loaded module and program kind ("Corvane.bridge" for modules of this
// processor, "Corvane.bridge32" for i386 modules, beside the modules: see getProgramFolders), keeps the plug-in side of its
// bridge session and asks it for plug-in sessions. The two kinds run side by side, each on its own. When the bridge process ends
// (crash or not) every session of it is marked gone, its regions are removed and the next request
// starts a new bridge. A bridge that announces its end (its table was empty for a while) is retired
// at once, so that the next request does not reach a program on its way out.

#include <array>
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

/// Which bridge program runs a module: the one built like this process, or the i386 one.
enum class BridgeKind { kNative = 0, kI386 = 1 };

class BridgeSessionManager {
public:
    static constexpr const char* kProgramName = "Corvane.bridge";
    static constexpr const char* kProgramName32 = "Corvane.bridge32";

    /// The program's file name for the kind.
    static const char* programName(BridgeKind kind) noexcept;

    static BridgeSessionManager& Instance();
    ~BridgeSessionManager();

    /// The kind's bridge session client; starts its bridge first when none runs. IllegalStateException
    /// "bridge recursion error." with the guard set, the program path + " not found." without one
    /// (followed by the folders looked in, when no path was set).
    std::shared_ptr<BridgeSessionClient> getClient(BridgeKind kind = BridgeKind::kNative);
    std::shared_ptr<PluginSessionClient> createPluginSession(const std::string& location,
                                                             const std::shared_ptr<IHostInfo>& hostInfo,
                                                             BridgeKind kind = BridgeKind::kNative);
    /// Tells the bridge to drop the session; nothing when its bridge has ended. A session its bridge
    /// did not answer (a request of it is still out) ends the bridge instead, at once.
    void closePluginSession(const std::shared_ptr<PluginSessionClient>& session);

    /// Set in the bridge program: it must not start bridges nor make bridged plug-ins.
    void setRecursionGuard(bool set) noexcept { m_recursionGuard = set; }
    bool isRecursionGuard() const noexcept { return m_recursionGuard; }
    /// The kind's program: the path set for it, else the first of getProgramFolders that holds
    /// it, else where the module folder would hold it.
    std::string getProgramPath(BridgeKind kind = BridgeKind::kNative) const;
    /// Where the bridge programs are looked for: the module folder (an installed module's own), then
    /// the folder this build puts the modules in (for programs that load the core from elsewhere).
    static std::vector<std::string> getProgramFolders();
    /// Overrides the kind's program path (tests); empty restores the module folder's program.
    void setProgramPath(const std::string& path, BridgeKind kind = BridgeKind::kNative);
    /// The process id of the kind's running bridge; 0 when none.
    int getBridgePid(BridgeKind kind = BridgeKind::kNative);

    static std::string makeSessionName();

private:
    /// One bridge program: its session client, process and the plug-in sessions made in it.
    struct Bridge {
        std::shared_ptr<BridgeSessionClient> client;
        int pid = 0;
        std::vector<std::weak_ptr<PluginSessionClient>> sessions;
        std::vector<std::string> sessionNames;
        std::string endText;  // why we ended it; empty: its exit status says why it ended
    };

    void onBridgeEnded(int pid, int status);
    /// The bridge's closing notice (on its session's worker): the bridge is retired, so that the
    /// next bridged plug-in starts a new one; its process end is still awaited and handled.
    void onBridgeClosing(const BridgeSessionClient* client);

    static constexpr std::size_t kKinds = 2;

    std::mutex m_mutex;  // guards every member below: creators, destroyers, the process watcher, the notice
    std::array<Bridge, kKinds> m_current;  // by BridgeKind
    std::vector<Bridge> m_retired;  // bridges that sent their closing notice and have not ended yet
    std::array<std::string, kKinds> m_programPath;
    bool m_recursionGuard = false;
};

}  // namespace kel::processing::interprocess
