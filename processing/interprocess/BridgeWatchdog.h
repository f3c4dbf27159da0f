#pragma once
// Ends the bridge program when the process that started it is gone, whatever the program's other
// threads are doing. A plug-in hanging in its entry or in a call keeps a session's worker, and
// maybe the session table's lock, for ever; so the check runs on a thread of its own and waits on
// no lock of the sessions. The kernel signals the program when its parent ends (PR_SET_PDEATHSIG);
// every thread blocks that signal and only the watchdog waits for it, and it also looks at the
// parent every kPollMs, in case the signal came before it was asked for or went to a thread that
// unblocked it.

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <thread>

namespace kel::processing::interprocess {

class BridgeWatchdog {
public:
    static constexpr int kPollMs = 200;

    /// Blocks the parent-gone signal in the calling thread and asks the kernel for it. Call it first
    /// in main, before any thread starts: threads inherit the mask, so only the watchdog takes it.
    static void prepareProcess() noexcept;

    /// Starts watching `parent`. Once it is gone, `onParentGone` runs on the watchdog's thread (it
    /// must not wait on a lock that a plug-in call may hold) and the program ends with _Exit(0),
    /// joining nothing.
    BridgeWatchdog(pid_t parent, std::function<void()> onParentGone);
    /// Stops watching (at most kPollMs later) and joins the thread.
    ~BridgeWatchdog();

    BridgeWatchdog(const BridgeWatchdog&) = delete;
    BridgeWatchdog& operator=(const BridgeWatchdog&) = delete;

private:
    void run() noexcept;

    const pid_t m_parent;
    const std::function<void()> m_onParentGone;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace kel::processing::interprocess
