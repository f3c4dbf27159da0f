#pragma once
// The log of one script plug-in: the lines its start, its failures and its script's log calls leave,
// each beginning with its local time " %H:%M:%S ". At most about kMaxLines are kept: past it the
// kTrim oldest go in one step. Error lines also go to the module's log (corvane.log) as
// "[ERROR] <script>: <text>". A listener (the script plug-in's editor) receives every new line and,
// when it is set, the lines kept so far.
//
// The audio thread never writes the log itself: appendRealtime copies the line into a ring of
// kRingLines lines of at most kLineBytes bytes reserved beforehand and asks the hand-over thread
// (processing::HandOver), which moves the ring into the log. A full ring drops the line and the drop
// is counted into the next line that fits.
//
// Threads: append, lines, setListener and failureText on any thread but inside an audio callback
// (the log lock, by the 30 s rule: vardun::com::DeadLockException "deadlock exception"); appendRealtime
// on the thread that holds the plug-in's script lock in an audio callback (one producer at a time).

#include <array>
#include <atomic>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace processing {
class HandOver;
}

namespace kel::processing {

class ScriptLog {
public:
    static constexpr std::size_t kMaxLines = 500;
    static constexpr std::size_t kTrim = 250;
    static constexpr std::size_t kRingLines = 64;
    static constexpr std::size_t kLineBytes = 256;

    using Listener = std::function<void(const std::string& line)>;

    ScriptLog();
    ~ScriptLog();
    ScriptLog(const ScriptLog&) = delete;
    ScriptLog& operator=(const ScriptLog&) = delete;

    /// The script's name in corvane.log lines.
    void setScriptName(const std::string& name);
    /// Adds one line made of the time, `prefix` and `text`. A failure line (`failure`) also becomes
    /// failureText.
    void append(std::string_view prefix, std::string_view text, bool failure = false);
    /// The same from an audio callback: no allocation, no lock; the line (cut at kLineBytes) reaches
    /// the log on the hand-over thread. False when the ring was full and the line was dropped.
    bool appendRealtime(std::string_view prefix, std::string_view text, bool failure = false) noexcept;
    /// Moves the ring's lines into the log; the hand-over thread does it, tests may.
    void drain();

    std::vector<std::string> lines() const;
    /// Replaces the listener and hands it every kept line in order; an empty one detaches.
    void setListener(Listener listener);
    /// The text of the latest failure line since clearFailure (no time, no prefix).
    std::string failureText() const;
    void clearFailure();

private:
    struct RingLine {
        std::time_t time;
        bool failure;
        std::uint16_t length;
        char text[kLineBytes];
    };

    void store(std::time_t time, std::string_view prefix, std::string_view text, bool failure);

    mutable std::recursive_timed_mutex m_lock;  // guards m_lines, m_listener, m_failure, m_scriptName
    std::vector<std::string> m_lines;
    Listener m_listener;
    std::string m_failure;
    std::string m_scriptName;

    std::mutex m_drainLock;  // one consumer of the ring at a time
    std::array<RingLine, kRingLines> m_ring{};
    std::atomic<std::size_t> m_head{0};  // next line to write (producer)
    std::atomic<std::size_t> m_tail{0};  // next line to read (consumer)
    std::atomic<unsigned> m_dropped{0};
    std::unique_ptr<::processing::HandOver> m_handOver;  // last: ends first
};

}  // namespace kel::processing
