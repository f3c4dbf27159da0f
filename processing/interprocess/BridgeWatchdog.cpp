#include "processing/interprocess/BridgeWatchdog.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kel::processing::interprocess {

namespace {

// A signal no plug-in is expected to use; while blocked, one sent by anyone else is only a reason
// to look at the parent again.
constexpr int kParentGoneSignal = SIGUSR2;

sigset_t parentGoneSet() noexcept
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, kParentGoneSignal);
    return set;
}

}  // namespace

void BridgeWatchdog::prepareProcess() noexcept
{
    const sigset_t set = parentGoneSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Sent when the thread that started this program ends: the parent process's end, or only that
    // thread's (then the parent is still there and the watchdog goes on).
    if (::prctl(PR_SET_PDEATHSIG, kParentGoneSignal) != 0)
        std::perror("Corvane.bridge: PR_SET_PDEATHSIG");
}

BridgeWatchdog::BridgeWatchdog(pid_t parent, std::function<void()> onParentGone)
    : m_parent(parent), m_onParentGone(std::move(onParentGone))
{
    m_thread = std::thread([this] { run(); });
}

BridgeWatchdog::~BridgeWatchdog()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void BridgeWatchdog::run() noexcept
{
    const sigset_t set = parentGoneSet();
    const timespec poll{0, long(kPollMs) * 1000000L};
    while (!m_stop.load()) {
        if (::getppid() != m_parent) {
            // No one is left to answer or to tell; a plug-in may be stuck in a call, so nothing is
            // joined: the regions' names go, then the program.
            try {
                if (m_onParentGone)
                    m_onParentGone();
            } catch (...) {
            }
            std::_Exit(0);
        }
        siginfo_t info{};
        ::sigtimedwait(&set, &info, &poll);  // the signal, or the poll time
    }
}

}  // namespace kel::processing::interprocess
