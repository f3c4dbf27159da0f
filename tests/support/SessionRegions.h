#pragma once
// The session regions ("bs-", "ps-", "ws-") a test made, told apart from those of every other process
// of the user on the machine (another host, another test run, a killed one): a session region
// records its parties' process ids, so a test looks only at regions that this process takes part in,
// or, for what a test may have left behind, at regions made since it began whose parties all ended.

#include <unistd.h>

#include <algorithm>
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

}  // namespace corvane::test
