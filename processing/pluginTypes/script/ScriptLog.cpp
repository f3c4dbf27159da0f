/*
 * Keeps a script's log lines in a bounded list and passes each new one to a listener. Ordinary
 * threads go through append, which may wait for the log's lock; the audio thread writes to a fixed
 * ring and requests a hand-over, whose action drains the ring into the same store step. Errors are
 * also copied to the module's log. The ring relies on one producer at a time, since the write
 * position is advanced without a compare-and-swap.
 */
#include "processing/pluginTypes/script/ScriptLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "processing/base/HandOver.h"
#include "processing/hosting/ModuleFiles.h"
#include "vardun/com/threads/TimedLock.h"

namespace kel::processing {

namespace {

constexpr std::string_view kErrorPrefix = "[ERROR] ";

// Local time of day without the date, blank on both sides, such as " 14:05:09 ".
std::string timeText(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[80];
    const std::size_t length = std::strftime(text, sizeof text, " %H:%M:%S ", &local);
    return std::string(text, length);
}

}  // namespace

ScriptLog::ScriptLog()
{
    // One above the limit, because store trims only after the count has passed kMaxLines.
    m_lines.reserve(kMaxLines + 1);
    m_handOver = std::make_unique<::processing::HandOver>([this] { drain(); });
}

ScriptLog::~ScriptLog()
{
    m_handOver.reset();  // its action may be running: wait for it before the ring goes
    try {
        drain();  // a failure of the last blocks still reaches the module's log
    } catch (...) {
    }
}

void ScriptLog::setScriptName(const std::string& name)
{
    auto guard = vardun::com::timedLock(m_lock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
    m_scriptName = name;
}

void ScriptLog::append(std::string_view prefix, std::string_view text, bool failure)
{
    store(std::time(nullptr), prefix, text, failure);
}

// The list, failure text and listener are handled under the lock; the module log and the listener
// run after its release, so neither holds up other users of the log.
void ScriptLog::store(std::time_t time, std::string_view prefix, std::string_view text, bool failure)
{
    std::string line = timeText(time);
    line.append(prefix).append(text);
    std::string moduleLine;
    Listener listener;
    {
        auto guard = vardun::com::timedLock(m_lock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
        if (m_lines.size() > kMaxLines)
            m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(kTrim));
        m_lines.push_back(line);
        // Kept without time and prefix; a line not flagged as a failure leaves the earlier text
        // standing.
        if (failure)
            m_failure.assign(text);
        listener = m_listener;
        if (prefix == kErrorPrefix)
            moduleLine = std::string(kErrorPrefix) + (m_scriptName.empty() ? std::string("script") : m_scriptName) + ": " +
                         std::string(text);
    }
    if (!moduleLine.empty())
        ::processing::writeModuleLog(moduleLine);
    if (listener)
        listener(line);
}

bool ScriptLog::appendRealtime(std::string_view prefix, std::string_view text, bool failure) noexcept
{
    const std::size_t head = m_head.load(std::memory_order_relaxed);
    // The difference is the number of lines not yet drained. A full ring refuses the new line and
    // counts it, so unread slots are not overwritten.
    if (head - m_tail.load(std::memory_order_acquire) >= kRingLines) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        m_handOver->request();
        return false;
    }
    RingLine& slot = m_ring[head % kRingLines];
    slot.time = std::time(nullptr);
    slot.failure = failure;
    const std::size_t prefixLength = std::min(prefix.size(), kLineBytes);
    std::memcpy(slot.text, prefix.data(), prefixLength);
    // Prefix and text share kLineBytes; the excess is cut and no zero byte is added, so readers
    // depend on length.
    const std::size_t textLength = std::min(text.size(), kLineBytes - prefixLength);
    std::memcpy(slot.text + prefixLength, text.data(), textLength);
    slot.length = static_cast<std::uint16_t>(prefixLength + textLength);
    // Publishes the slot: the release pairs with the acquire load in drain, so the slot must be
    // completely written before this.
    m_head.store(head + 1, std::memory_order_release);
    m_handOver->request();
    return true;
}

void ScriptLog::drain()
{
    std::lock_guard drainGuard(m_drainLock);
    for (;;) {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail == m_head.load(std::memory_order_acquire))
            break;
        const RingLine& slot = m_ring[tail % kRingLines];
        const std::string_view whole(slot.text, slot.length);
        // The prefix is the bracketed marker the line begins with.
        std::size_t split = 0;
        // For "[ERROR] x" the bracket closes at 6, so the split is 8. The blank stays in the
        // prefix because store compares it whole.
        if (!whole.empty() && whole.front() == '[') {
            const auto close = whole.find("] ");
            split = close == std::string_view::npos ? 0 : close + 2;
        }
        const std::string prefix(whole.substr(0, split));
        const std::string text(whole.substr(split));
        const std::time_t time = slot.time;
        const bool failure = slot.failure;
        // The slot was copied out above, so the producer may reuse it while store waits for the
        // lock.
        m_tail.store(tail + 1, std::memory_order_release);
        try {
            store(time, prefix, text, failure);
        } catch (...) {
            // a log lock held for 30 s: the line is lost, the ring goes on
        }
    }
    // Reading and zeroing in one step keeps drops that are counted meanwhile for the next drain.
    if (const unsigned dropped = m_dropped.exchange(0, std::memory_order_relaxed)) {
        try {
            store(std::time(nullptr), "[WARNING] ", std::to_string(dropped) + " log lines of the audio callback dropped", false);
        } catch (...) {
        }
    }
}

std::vector<std::string> ScriptLog::lines() const
{
    auto guard = vardun::com::timedLock(m_lock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
    return m_lines;
}

// Replays the kept lines under the lock, so the listener must not call back into the log here. A
// store already under way may still call the previous listener after this returns.
void ScriptLog::setListener(Listener listener)
{
    auto guard = vardun::com::timedLock(m_lock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
    m_listener = std::move(listener);
    if (m_listener)
        for (const auto& line : m_lines)
            m_listener(line);
}

std::string ScriptLog::failureText() const
{
    auto guard = vardun::com::timedLock(m_lock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
    return m_failure;
}

void ScriptLog::clearFailure()
{
    auto guard = vardun::com::timedLock(m_lock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
    m_failure.clear();
}

}  // namespace kel::processing
