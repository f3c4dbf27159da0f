#pragma once
// One log line a second for every bridged plug-in of the process that played blocks silent (its
// bridge did not answer them in time, or has ended), instead of a line a second for each: a host
// with hundreds of silent nodes would otherwise fill corvane.log within minutes. Each node's own
// line (what went wrong, once) is its session's to write.
//
// Threads: the plug-in sessions' workers, never the audio thread (which only counts).

#include <chrono>
#include <cstdint>
#include <mutex>

namespace kel::processing::interprocess {

class SilentBlockLog {
public:
    /// How often the summary is written at most.
    static constexpr std::chrono::seconds kPeriod{1};

    static SilentBlockLog& instance();

    /// One node's blocks played silent since its last call (0 is fine: a call also writes a summary
    /// that is due). `period` is the caller's own record of the summary it was last counted in,
    /// so that a node is counted once per summary however often it reports.
    void note(std::uint64_t blocks, std::uint64_t& period, std::chrono::steady_clock::time_point now);

private:
    std::mutex m_mutex;  // guards the members below; held to add and to swap, the line is written outside
    std::uint64_t m_period = 1;
    std::uint64_t m_blocks = 0;
    std::uint64_t m_nodes = 0;
    std::chrono::steady_clock::time_point m_periodStart{};
};

}  // namespace kel::processing::interprocess
