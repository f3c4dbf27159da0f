#pragma once
// The bridge program's window thread: the toolkit's loop runs there, and every editor call and every
// window operation of the bridge is handed to it (sessions' workers wait for it, bounded). It starts
// with the first hand-over and ends with stop (the program's end). Without a display the loop still
// runs, and work that needs the display fails with "the bridge has no display".

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace kel::processing::interprocess {

class BridgeWindowThread {
public:
    /// How long a worker waits for the window thread to take and finish its work.
    static constexpr std::int64_t kHandOverMs = 10000;

    static BridgeWindowThread& instance();
    ~BridgeWindowThread();

    /// Runs `work` on the window thread and returns when it is done; rethrows what it raised.
    /// vardun::com::exceptions::IllegalStateException "the bridge's window thread did not answer"
    /// after `timeoutMs` (the work may still run later: it holds what it needs). Not on the window thread.
    void run(std::function<void()> work, std::int64_t timeoutMs = kHandOverMs);
    /// `work` later on the window thread, without waiting. Any thread.
    void post(std::function<void()> work, int delayMs = 0);
    /// Whether the window thread runs (an editor was asked for since the start or the last stop).
    bool isRunning() const;
    /// Whether the calling thread is the window thread.
    bool isWindowThread() const;
    /// Ends the loop and joins the thread (bounded by the loop's own pace).
    void stop();
    /// Whether the bridge can open windows: a display is there. Window thread only.
    static void requireDisplay();

private:
    void start();

    mutable std::mutex m_mutex;
    std::thread m_thread;
    std::thread::id m_id;
};

}  // namespace kel::processing::interprocess
