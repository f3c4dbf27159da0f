#include "plugin/BridgeScan.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "processing/Plugin.h"
#include "processing/collection/ProbeAnswer.h"
#include "processing/collection/ScanHostInfo.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/interprocess/BridgeWatchdog.h"

namespace corvane::plugin {

namespace {

constexpr int kAnswerDescriptor = 3;

com::ProbeAnswer probe(const std::string& location)
{
    com::ProbeAnswer answer;
    answer.info.location = location;
    try {
        std::string whyNotLoaded;
        kel::processing::Plugin::probePluginInfo(std::make_shared<com::ScanHostInfo>(), answer.info, &whyNotLoaded);
        answer.outcome = com::ProbeAnswer::Outcome::kProbed;
        if (answer.info.access != 1)
            answer.reason = whyNotLoaded;
    } catch (const processing::ShellPluginException& shell) {
        answer.outcome = com::ProbeAnswer::Outcome::kShell;
        answer.classes = shell.getPlugins();
    } catch (const std::exception& e) {
        answer.outcome = com::ProbeAnswer::Outcome::kFailed;
        answer.reason = e.what();
    } catch (...) {
        answer.outcome = com::ProbeAnswer::Outcome::kFailed;
        answer.reason = "unknown failure";
    }
    return answer;
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

int runBridgeScan(int argc, char** argv)
{
    pid_t parent = 0;
    if (argc == 4)
        parent = static_cast<pid_t>(std::atol(argv[3]));
    if (parent <= 0) {
        std::fprintf(stderr, "usage: Corvane.bridge --scan LOCATION PARENT-PID\n");
        return 2;
    }
    // The scanning process may be gone before this one asked to be told (it names itself for that).
    if (::getppid() != parent)
        return 1;
    using namespace kel::processing::interprocess;
    // This process neither starts bridges nor makes bridged plug-ins: the scanning process chose
    // the program for the module's processor.
    BridgeSessionManager::Instance().setRecursionGuard(true);
    // A plug-in hanging in its entry keeps this process only while the scanning one is there.
    const BridgeWatchdog watchdog(parent, [] {});
    const std::string text = probe(argv[2]).encode();
    const bool sent = writeAll(kAnswerDescriptor, text);
    ::close(kAnswerDescriptor);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(sent ? 0 : 1);
}

}  // namespace corvane::plugin
