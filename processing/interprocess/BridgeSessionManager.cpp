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
    std::shared_ptr<BridgeSessionClient> client;
    {
        const std::lock_guard lock(m_mutex);
        client.swap(m_client);
        m_pid = 0;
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
    return m_client ? m_pid : 0;
}

std::shared_ptr<BridgeSessionClient> BridgeSessionManager::getClient()
{
    const std::lock_guard lock(m_mutex);
    if (m_client)
        return m_client;
    if (m_recursionGuard)
        throw ex::IllegalStateException("bridge recursion error.", "processing/interprocess/BridgeSessionManager",
                                        std::to_string(__LINE__));
    // Only a regular file we may run: the program is started without a shell from the module's folder.
    const std::string path = getProgramPath();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0)
        throw ex::IllegalStateException(path + " not found.", "processing/interprocess/BridgeSessionManager",
                                        std::to_string(__LINE__));
    // The session exists before the program runs: the program only opens it.
    auto client = BridgeSessionClient::create(makeSessionName());
    const int pid = vardun::com::startProcess(path, {client->getName()}, [this](int pid, int status) {
        onBridgeEnded(pid, status);
    });
    if (pid == 0)
        throw ex::IllegalStateException("cannot start " + path, "processing/interprocess/BridgeSessionManager",
                                        std::to_string(__LINE__));
    m_client = client;
    m_pid = pid;
    m_sessions.clear();
    m_sessionNames.clear();
    return client;
}

std::shared_ptr<PluginSessionClient> BridgeSessionManager::createPluginSession(const std::string& location,
                                                                               const std::shared_ptr<IHostInfo>& hostInfo)
{
    auto client = getClient();
    auto session = client->createPluginSession(location, hostInfo);
    const std::lock_guard lock(m_mutex);
    if (m_client == client) {
        std::erase_if(m_sessions, [](const auto& weak) { return weak.expired(); });
        m_sessions.push_back(session);
        m_sessionNames.push_back(session->getName());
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
        client = m_client;
        std::erase(m_sessionNames, session->getName());
    }
    if (client)
        client->closePluginSession(*session);
}

void BridgeSessionManager::onBridgeEnded(int pid, int status)
{
    std::shared_ptr<BridgeSessionClient> client;
    std::vector<std::weak_ptr<PluginSessionClient>> sessions;
    std::vector<std::string> names;
    {
        const std::lock_guard lock(m_mutex);
        if (pid != m_pid || !m_client)
            return;
        client.swap(m_client);
        sessions.swap(m_sessions);
        names.swap(m_sessionNames);
        m_pid = 0;
    }
    const std::string text = endText(status);
    client->markPeerGone();
    for (const auto& weak : sessions)
        if (auto session = weak.lock())
            session->markBridgeEnded(text);
    // The bridge made the plug-in sessions' regions and can no longer remove them.
    for (const auto& name : names)
        removeSharedMemory(name);
}

}  // namespace kel::processing::interprocess
