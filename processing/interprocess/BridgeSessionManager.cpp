#include "processing/interprocess/BridgeSessionManager.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "processing/interprocess/BridgeSession.h"
#include "processing/interprocess/PluginSession.h"
#include "processing/interprocess/ShmCom.h"
#include "vardun/com/Process.h"
#include "vardun/com/SingletonHolder.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing::interprocess {

namespace ex = vardun::com::exceptions;

namespace {

/// Removes the regions a bridge made that it can no longer remove: its plug-in sessions' and their
/// editors'. Removing one twice does nothing.
void removeRegionsOf(const std::vector<std::string>& sessionNames,
                     const std::vector<std::weak_ptr<PluginSessionClient>>& sessions)
{
    for (const auto& weak : sessions)
        if (const auto session = weak.lock())
            if (const auto editor = session->getKnownEditorSessionName(); !editor.empty())
                removeSharedMemory(editor);
    for (const auto& name : sessionNames)
        removeSharedMemory(name);
}

bool isProgram(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string endText(int status)
{
    if (WIFSIGNALED(status))
        return "bridge program ended: signal " + std::to_string(WTERMSIG(status));
    return "bridge program ended: status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status);
}

}  // namespace

const char* BridgeSessionManager::programName(BridgeKind kind) noexcept
{
    return kind == BridgeKind::kI386 ? kProgramName32 : kProgramName;
}

BridgeSessionManager& BridgeSessionManager::Instance()
{
    return vardun::com::SingletonHolder<BridgeSessionManager>::instance();
}

BridgeSessionManager::~BridgeSessionManager()
{
    std::array<Bridge, kKinds> current;
    std::vector<Bridge> retired;
    {
        const std::lock_guard lock(m_mutex);
        std::swap(current, m_current);
        retired.swap(m_retired);
    }
}

std::vector<std::string> BridgeSessionManager::getProgramFolders()
{
    std::vector<std::string> folders{vardun::com::getModuleFolder()};
#ifdef CORVANE_INSTALL_FOLDER
    std::error_code error;
    if (!std::filesystem::equivalent(folders.front(), CORVANE_INSTALL_FOLDER, error))
        folders.emplace_back(CORVANE_INSTALL_FOLDER);
#endif
    return folders;
}

std::string BridgeSessionManager::getProgramPath(BridgeKind kind) const
{
    if (const auto& path = m_programPath[std::size_t(kind)]; !path.empty())
        return path;
    const auto folders = getProgramFolders();
    for (const auto& folder : folders)
        if (isProgram(folder + "/" + programName(kind)))
            return folder + "/" + programName(kind);
    return folders.front() + "/" + programName(kind);
}

void BridgeSessionManager::setProgramPath(const std::string& path, BridgeKind kind)
{
    const std::lock_guard lock(m_mutex);
    m_programPath[std::size_t(kind)] = path;
}

std::string BridgeSessionManager::makeSessionName() { return "bs-" + createUniqueName(); }

int BridgeSessionManager::getBridgePid(BridgeKind kind)
{
    const std::lock_guard lock(m_mutex);
    const Bridge& current = m_current[std::size_t(kind)];
    return current.client ? current.pid : 0;
}

std::shared_ptr<BridgeSessionClient> BridgeSessionManager::getClient(BridgeKind kind)
{
    const std::lock_guard lock(m_mutex);
    Bridge& current = m_current[std::size_t(kind)];
    if (current.client)
        return current.client;
    if (m_recursionGuard)
        throw ex::IllegalStateException("bridge recursion error.", "processing/interprocess/BridgeSessionManager",
                                        std::to_string(__LINE__));
    // Only a regular file we may run: the program is started without a shell from the module's folder.
    const std::string path = getProgramPath(kind);
    if (!isProgram(path)) {
        std::string where;
        if (m_programPath[std::size_t(kind)].empty())
            for (const auto& folder : getProgramFolders())
                where += (where.empty() ? " (looked in " : ", ") + folder;
        throw ex::IllegalStateException(path + " not found." + (where.empty() ? "" : where + ")"),
                                        "processing/interprocess/BridgeSessionManager", std::to_string(__LINE__));
    }
    // Regions that an earlier host and its bridge left when both died go before a new bridge starts.
    Session::removeStaleRegions();
    // The session exists before the program runs: the program only opens it.
    auto client = BridgeSessionClient::create(makeSessionName());
    // The notice comes on the client's worker, which must not drop the client: it is only retired
    // here and dropped by the process watcher when the program has ended.
    const BridgeSessionClient* raw = client.get();
    client->addEventListener([this, raw](void*, const OnBridgeClosing&) { onBridgeClosing(raw); });
    const int pid = vardun::com::startProcess(path, {client->getName()}, [this](int pid, int status) {
        onBridgeEnded(pid, status);
    });
    if (pid == 0)
        throw ex::IllegalStateException("cannot start " + path, "processing/interprocess/BridgeSessionManager",
                                        std::to_string(__LINE__));
    current = Bridge{client, pid, {}, {}};
    return client;
}

std::shared_ptr<PluginSessionClient> BridgeSessionManager::createPluginSession(const std::string& location,
                                                                               const std::shared_ptr<IHostInfo>& hostInfo,
                                                                               BridgeKind kind)
{
    auto client = getClient(kind);
    auto session = client->createPluginSession(location, hostInfo);
    const std::lock_guard lock(m_mutex);
    Bridge* bridge = m_current[std::size_t(kind)].client == client ? &m_current[std::size_t(kind)] : nullptr;
    for (auto& retired : m_retired)
        if (retired.client == client)
            bridge = &retired;
    if (bridge != nullptr) {
        std::erase_if(bridge->sessions, [](const auto& weak) { return weak.expired(); });
        bridge->sessions.push_back(session);
        bridge->sessionNames.push_back(session->getName());
    } else {
        session->markBridgeEnded("bridge program ended");
    }
    return session;
}

void BridgeSessionManager::closePluginSession(const std::shared_ptr<PluginSessionClient>& session)
{
    if (!session || session->isPeerGone())
        return;  // its bridge has ended: there is no one to tell
    // A session whose bridge still owes it an answer is stuck there (a plug-in call that does not
    // return, a bridge stopped): the bridge could not drop it without waiting for that call, so it
    // ends with the session. Its other plug-ins are told so, as after any end of their bridge.
    const bool stuck = session->isOutgoingBusy();
    std::shared_ptr<BridgeSessionClient> client;
    int stuckPid = 0;
    // The stuck bridge's plug-in sessions, whose regions go with it.
    std::vector<std::string> doomed;
    std::vector<std::weak_ptr<PluginSessionClient>> doomedSessions;
    {
        const std::lock_guard lock(m_mutex);
        // Told to the bridge that made the session, a retired one included; no bridge is started for it.
        auto forget = [&](Bridge& bridge) {
            auto& names = bridge.sessionNames;
            if (std::find(names.begin(), names.end(), session->getName()) == names.end())
                return;
            client = bridge.client;
            if (stuck && bridge.pid > 0) {
                // Its regions go as it is killed: this process may end before the reaper sees the
                // bridge end, and nobody else would remove them.
                stuckPid = bridge.pid;
                doomed = names;
                doomedSessions = bridge.sessions;
                bridge.endText = "bridge program ended: ended because " + session->getLabel() + " stopped answering";
                return;
            }
            std::erase(names, session->getName());
        };
        for (auto& current : m_current)
            forget(current);
        for (auto& retired : m_retired)
            forget(retired);
    }
    if (stuckPid > 0) {
        session->markBridgeEnded("bridge program ended: ended because its plug-in stopped answering");
        ::kill(stuckPid, SIGKILL);
        removeRegionsOf(doomed, doomedSessions);
        return;
    }
    if (client)
        client->closePluginSession(*session);
}

void BridgeSessionManager::onBridgeClosing(const BridgeSessionClient* client)
{
    const std::lock_guard lock(m_mutex);
    for (auto& current : m_current)
        if (current.client.get() == client) {
            m_retired.push_back(std::move(current));
            current = Bridge{};
        }
}

void BridgeSessionManager::onBridgeEnded(int pid, int status)
{
    Bridge ended;
    {
        const std::lock_guard lock(m_mutex);
        const auto current = std::find_if(m_current.begin(), m_current.end(),
                                          [pid](const Bridge& b) { return b.client && b.pid == pid; });
        if (current != m_current.end()) {
            std::swap(ended, *current);
        } else {
            auto found = std::find_if(m_retired.begin(), m_retired.end(), [pid](const Bridge& b) { return b.pid == pid; });
            if (found == m_retired.end())
                return;
            ended = std::move(*found);
            m_retired.erase(found);
        }
    }
    const std::string text = ended.endText.empty() ? endText(status) : ended.endText;
    ended.client->markPeerGone();
    for (const auto& weak : ended.sessions)
        if (auto session = weak.lock())
            session->markBridgeEnded(text);
    removeRegionsOf(ended.sessionNames, ended.sessions);
}

}  // namespace kel::processing::interprocess
