#include "processing/collection/IsolatedProbe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "processing/collection/ProbeAnswer.h"
#include "processing/hosting/ModuleFiles.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/model/ObjectAddress.h"
#include "processing/pluginTypes/OS_VSTPlugNode3x.h"
#include "vardun/com/threads/TimedLock.h"

extern char** environ;

namespace com {

namespace {

using Clock = std::chrono::steady_clock;
using kel::processing::interprocess::BridgeKind;
using kel::processing::interprocess::BridgeSessionManager;

/// The descriptor the helper writes its answer to (Corvane.bridge --scan).
constexpr int kAnswerDescriptor = 3;

/// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string seconds(std::chrono::milliseconds limit)
{
    const auto count = limit.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

/// The helper program for the plug-in file of `location`.
std::string helperFor(const std::string& location)
{
    BridgeKind kind = BridgeKind::kNative;
#if defined(__x86_64__)
    const std::string file = processing::OS_VSTPlugNode3x::moduleFileOf(kel::processing::splitPluginLocation(location).first);
    if (::processing::moduleArchitectureOf(file) == ::processing::ModuleArchitecture::kI386)
        kind = BridgeKind::kI386;
#endif
    return BridgeSessionManager::Instance().getProgramPath(kind);
}

/// A pipe whose ends both lie above the helper's answer descriptor and close on exec.
bool makePipe(Descriptor& read, Descriptor& write)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    read.fd = ::fcntl(ends[0], F_DUPFD_CLOEXEC, kAnswerDescriptor + 1);
    write.fd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kAnswerDescriptor + 1);
    ::close(ends[0]);
    ::close(ends[1]);
    return read.fd >= 0 && write.fd >= 0;
}

/// Starts the helper in a process group of its own, its input from /dev/null (a script's read of
/// the standard input must not take the host's), `answer` as its descriptor 3. 0 when it did not start.
pid_t startHelper(const std::string& program, const std::string& location, int answer)
{
    std::vector<std::string> words{program, "--scan", location, std::to_string(::getpid())};
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, answer, kAnswerDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, kAnswerDescriptor + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : 0;
}

/// Reads the helper's answer until it closes the pipe, the answer grows too long or `deadline`
/// passes; false in the last case.
bool readAnswer(int fd, std::string& text, Clock::time_point deadline)
{
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready <= 0)
            continue;
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(count));
        if (text.size() > ProbeAnswer::kMaxBytes)
            return true;  // no answer of ours: decode refuses it
    }
}

/// Waits until `deadline` for the helper to end, without reaping it (its process id, and with it
/// its group's, stays taken until it is reaped); false when it still runs then.
bool waitForEnd(pid_t pid, Clock::time_point deadline)
{
    for (;;) {
        siginfo_t info{};
        const int result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if ((result == 0 && info.si_pid == pid) || (result < 0 && errno != EINTR))
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string describeEnd(const std::string& helper, int status)
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::strsignal(signal);
        return helper + " died of signal " + std::to_string(signal) + " (" + (name ? name : "?") + ") while it probed";
    }
    if (WIFEXITED(status))
        return helper + " ended with status " + std::to_string(WEXITSTATUS(status)) + " before it answered";
    return helper + " ended before it answered";
}

}  // namespace

std::chrono::milliseconds IsolatedProbe::timeLimit()
{
    const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(kTimeLimit).count();
    return std::chrono::duration_cast<std::chrono::milliseconds>(vardun::com::LockWaits::effective(micro));
}

void IsolatedProbe::probe(const std::shared_ptr<kel::processing::IHostInfo>&, processing::PluginInfo& info)
{
    const std::string program = helperFor(info.location);
    const std::string helper = "the scan helper";
    struct stat status {};
    if (::stat(program.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || ::access(program.c_str(), X_OK) != 0)
        throw Failed(helper + " " + program + " was not found");
    Descriptor read, write;
    if (!makePipe(read, write))
        throw Failed(helper + " got no pipe: " + std::strerror(errno));
    const auto limit = timeLimit();
    const auto deadline = Clock::now() + limit;
    const pid_t pid = startHelper(program, info.location, write.fd);
    if (pid == 0)
        throw Failed(helper + " " + program + " did not start");
    ::close(write.fd);
    write.fd = -1;

    std::string text;
    const bool complete = readAnswer(read.fd, text, deadline);
    const bool ended = complete && waitForEnd(pid, deadline);
    // The helper's group goes in every case, before the helper is reaped: whatever the plug-in
    // started ends with the scan of it.
    ::kill(-pid, SIGKILL);
    int end = 0;
    while (::waitpid(pid, &end, 0) < 0 && errno == EINTR) {
    }
    const auto answer = ProbeAnswer::decode(text);
    if (!answer) {
        if (!ended)
            throw Ended("no answer within " + seconds(limit) + ": " + helper + " was stopped");
        if (text.empty())
            throw Ended(describeEnd(helper, end));
        throw Failed(helper + " gave a damaged answer");
    }
    switch (answer->outcome) {
    case ProbeAnswer::Outcome::kShell:
        throw processing::ShellPluginException(info.location, answer->classes);
    case ProbeAnswer::Outcome::kFailed:
        throw Failed(answer->reason.empty() ? "the plug-in did not load" : answer->reason);
    case ProbeAnswer::Outcome::kProbed:
        break;
    }
    if (answer->info.access != 1)
        throw Failed(answer->reason.empty() ? "the plug-in did not load" : answer->reason);
    info.name = answer->info.name;
    info.vendor = answer->info.vendor;
    info.uidX = answer->info.uidX;
    info.plugin_type = answer->info.plugin_type;
    info.is_synth = answer->info.is_synth;
    info.access = 1;
}

}  // namespace com
