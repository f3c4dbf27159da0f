#pragma once
// The session regions ("bs-", "ps-", "ws-") a test made, told apart from those of every other process
// of the user on the machine (another host, another test run, a killed one): a session region
// records its parties' process ids, so a test looks only at regions that this process takes part in,
// or, for what a test may have left behind, at regions made since it began whose host ended and that
// stay there while the test waits for its own processes to clean up.

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "processing/interprocess/Session.h"
#include "processing/interprocess/ShmCom.h"

namespace corvane::test {

/// This user's session regions that exist now (names without the user's id).
inline std::set<std::string> sessionRegions()
{
    const auto names = kel::processing::interprocess::Session::listRegions();
    return {names.begin(), names.end()};
}

/// The session regions with `prefix` in which this process is the host or the client.
inline std::vector<std::string> regionsOfThisProcess(const std::string& prefix)
{
    const int self = static_cast<int>(::getpid());
    std::vector<std::string> names;
    for (const auto& name : sessionRegions()) {
        int host = 0, client = 0;
        if (name.rfind(prefix, 0) == 0 && kel::processing::interprocess::Session::readParties(name, host, client) &&
            (host == self || client == self))
            names.push_back(name);
    }
    return names;
}

/// What a test left behind: the session regions not in `before` that this process takes part in or
/// whose host has ended (a bridge that outlives its host still holds them, or nobody removed them).
/// Regions of other processes' running sessions are theirs.
inline std::vector<std::string> regionsLeftSince(const std::set<std::string>& before)
{
    namespace ip = kel::processing::interprocess;
    const int self = static_cast<int>(::getpid());
    std::vector<std::string> left;
    for (const auto& name : sessionRegions()) {
        if (before.count(name) != 0)
            continue;
        int host = 0, client = 0;
        if (!ip::Session::readParties(name, host, client))
            continue;  // being made right now, or refused: not a region a test of ours left
        if (host == self || client == self || !ip::isProcessAlive(host))
            left.push_back(name);
    }
    return left;
}

/// What a test left behind, looked at again on every call of `gone()` while the test waits for its
/// hosts and bridges to clean up. A region counts only while every look since the first has seen it:
/// regions of other tests' hosts that have just ended come and go meanwhile (their bridges remove them
/// a moment later), and one of them seen at a single look is not the test's. A region the test left
/// stays at every look.
class RegionsLeft {
public:
    explicit RegionsLeft(const std::set<std::string>& before) : m_before(before) {}

    /// Looks again; true once no region seen at every look is there.
    bool gone()
    {
        const auto now = regionsLeftSince(m_before);
        const std::set<std::string> seen(now.begin(), now.end());
        if (!m_looked) {
            m_left = seen;
            m_looked = true;
        } else {
            std::set<std::string> still;
            std::set_intersection(m_left.begin(), m_left.end(), seen.begin(), seen.end(),
                                  std::inserter(still, still.end()));
            m_left = std::move(still);
        }
        return m_left.empty();
    }

    /// The regions seen at every look so far, for a failure's message.
    std::string names() const
    {
        std::string text = std::to_string(m_left.size());
        for (const auto& name : m_left)
            text += " " + name;
        return text;
    }

private:
    std::set<std::string> m_before;
    std::set<std::string> m_left;
    bool m_looked = false;
};

}  // namespace corvane::test
