#include "processing/interprocess/BridgeSessionManager.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "processing/interprocess/BridgeSession.h"
#include "processing/interprocess/PluginSession.h"
#include "processing/interprocess/ShmCom.h"
#include "vardun/com/Process.h"
#include "vardun/com/SingletonHolder.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing::interprocess {

namespace ex = vardun::com::exceptions;

namespace {

std::string endText(int status)
{
    if (WIFSIGNALED(status))
        return "bridge program ended: signal " + std::to_string(WTERMSIG(status));
    return "bridge program ended: status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status);
}

}  // namespace

BridgeSessionManager& BridgeSessionManager::Instance()
{
    return vardun::com::SingletonHolder<BridgeSessionManager>::instance();
}

BridgeSessionManager::~BridgeSessionManager()
{
    Bridge current;
    std::vector<Bridge> retired;
    {
        const std::lock_guard lock(m_mutex);
        std::swap(current, m_current);
        retired.swap(m_retired);
    }
}

std::string BridgeSessionManager::getProgramPath() const
{
    if (!m_programPath.empty())
        return m_programPath;
    return vardun::com::getModuleFolder() + "/" + kProgramName;
}

void BridgeSessionManager::setProgramPath(const std::string& path)
{
    const std::lock_guard lock(m_mutex);
    m_programPath = path;
}

std::string BridgeSessionManager::makeSessionName() { return "bs-" + createUniqueName(); }

int BridgeSessionManager::getBridgePid()
{
    const std::lock_guard lock(m_mutex);
    return m_current.client ? m_current.pid : 0;
}

std::shared_ptr<BridgeSessionClient> BridgeSessionManager::getClient()
{
    const std::lock_guard lock(m_mutex);
    if (m_current.client)
        return m_current.client;
    if (m_recursionGuard)
        throw ex::IllegalStateException("bridge recursion error.", "processing/interprocess/BridgeSessionManager",
                                        std::to_string(__LINE__));
    // Only a regular file we may run: the program is started without a shell from the module's folder.
    const std::string path = getProgramPath();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0)
        throw ex::IllegalStateException(path + " not found.", "processing/interprocess/BridgeSessionManager",
                                        std::to_string(__LINE__));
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
    m_current = Bridge{client, pid, {}, {}};
    return client;
}

std::shared_ptr<PluginSessionClient> BridgeSessionManager::createPluginSession(const std::string& location,
                                                                               const std::shared_ptr<IHostInfo>& hostInfo)
{
    auto client = getClient();
    auto session = client->createPluginSession(location, hostInfo);
    const std::lock_guard lock(m_mutex);
    Bridge* bridge = m_current.client == client ? &m_current : nullptr;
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
    std::shared_ptr<BridgeSessionClient> client;
    {
        const std::lock_guard lock(m_mutex);
        // Told to the bridge that made the session, a retired one included; no bridge is started for it.
        auto forget = [&](Bridge& bridge) {
            if (std::erase(bridge.sessionNames, session->getName()) > 0)
                client = bridge.client;
        };
        forget(m_current);
        for (auto& retired : m_retired)
            forget(retired);
    }
    if (client)
        client->closePluginSession(*session);
}

void BridgeSessionManager::onBridgeClosing(const BridgeSessionClient* client)
{
    const std::lock_guard lock(m_mutex);
    if (m_current.client.get() != client)
        return;
    m_retired.push_back(std::move(m_current));
    m_current = Bridge{};
}

void BridgeSessionManager::onBridgeEnded(int pid, int status)
{
    Bridge ended;
    {
        const std::lock_guard lock(m_mutex);
        if (m_current.client && pid == m_current.pid) {
            std::swap(ended, m_current);
        } else {
            auto found = std::find_if(m_retired.begin(), m_retired.end(), [pid](const Bridge& b) { return b.pid == pid; });
            if (found == m_retired.end())
                return;
            ended = std::move(*found);
            m_retired.erase(found);
        }
    }
    const std::string text = endText(status);
    ended.client->markPeerGone();
    for (const auto& weak : ended.sessions)
        if (auto session = weak.lock()) {
            session->markBridgeEnded(text);
            if (const auto editor = session->getKnownEditorSessionName(); !editor.empty())
                removeSharedMemory(editor);
        }
    // The bridge made the plug-in sessions' regions and can no longer remove them.
    for (const auto& name : ended.sessionNames)
        removeSharedMemory(name);
}

}  // namespace kel::processing::interprocess
