#pragma once
// The process-wide access to the remote channel table: the session table in the region
// "Corvane.RemoteChannelManager" (one per user: the system's name carries the user's id), whose entries are (channel name, stream name, label). Senders
// (other programs) publish their channels in it; the browser lists them and a receiver opens a
// channel's stream by name.
//
// Lifecycle: created on first use (instance), joins or creates the table, lives until the module is
// unloaded; a use after that throws std::logic_error "Dead Reference Detected".
// Threads: any; every operation takes the table lock with a bound.

#include <memory>
#include <string>
#include <vector>

#include "processing/interprocess/SessionManager.h"

namespace kel::processing::interprocess {

class Stream;

class RemoteChannelManager : public SessionManager {
public:
    static constexpr const char* kRegionName = "Corvane.RemoteChannelManager";

    /// Joins the table. Throws what SessionManager::initManager throws.
    RemoteChannelManager();

    /// The process-wide manager.
    static RemoteChannelManager& instance();

    /// Appends the names of the published channels in table order.
    void listChannels(std::vector<std::string>& channels);
    /// The channel's label; empty when no entry has that name.
    std::string getChannelLabel(const std::string& channel);
    /// The channel's stream, opened; empty when the channel is not published, names no stream or
    /// the stream cannot be opened; RegionRefused when its region is another user's.
    std::shared_ptr<Stream> openStream(const std::string& channel);

    // --- A sender's side (not called by the plug-in) ---------------------------------------------
    void publish(const std::string& channel, const std::string& streamName, const std::string& label);
    void unpublish(const std::string& channel);
    void unpublishAll();
    /// Publishes under a new unique channel name and returns it.
    std::string publishUnique(const std::string& streamName, const std::string& label);
};

}  // namespace kel::processing::interprocess
