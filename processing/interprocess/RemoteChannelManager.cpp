/*
 * Maps channel operations onto the session table inherited from SessionManager, keyed by channel
 * name, with the stream name and label stored as a pair.
 */
#include "processing/interprocess/RemoteChannelManager.h"

#include <mutex>

#include "processing/interprocess/Stream.h"
#include "vardun/com/SingletonHolder.h"

namespace kel::processing::interprocess {

RemoteChannelManager::RemoteChannelManager()
{
    initManager(kRegionName);
}

RemoteChannelManager& RemoteChannelManager::instance()
{
    // Receivers reach it from the host's threads and the timer worker: the first use is serialised.
    static std::mutex creation;
    // Taken on every call, not just the first; it is released on return, so it does not cover what
    // callers then do with the manager.
    std::lock_guard<std::mutex> lock(creation);
    return vardun::com::SingletonHolder<RemoteChannelManager>::instance();
}

void RemoteChannelManager::listChannels(std::vector<std::string>& channels)
{
    getSessionNames(channels);
}

std::string RemoteChannelManager::getChannelLabel(const std::string& channel)
{
    return getSession(channel).second;
}

std::shared_ptr<Stream> RemoteChannelManager::openStream(const std::string& channel)
{
    // A copy of the name, so the open below no longer depends on the table entry.
    const auto streamName = getSession(channel).first;
    if (streamName.empty())
        return {};
    return Stream::open(streamName);
}

void RemoteChannelManager::publish(const std::string& channel, const std::string& streamName, const std::string& label)
{
    // The order matters: openStream reads the first element, getChannelLabel the second.
    addSession(channel, {streamName, label});
}

void RemoteChannelManager::unpublish(const std::string& channel)
{
    removeSession(channel);
}

void RemoteChannelManager::unpublishAll()
{
    removeAllSessions();
}

std::string RemoteChannelManager::publishUnique(const std::string& streamName, const std::string& label)
{
    // The caller must keep the returned name to unpublish this entry alone.
    return addUniqueSession({streamName, label});
}

}  // namespace kel::processing::interprocess
