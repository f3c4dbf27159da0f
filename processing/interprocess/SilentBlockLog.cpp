/*
 * Adds up the silent blocks of its callers under one lock and lets the first call that finds the
 * period over write the single summary line.
 */
#include "processing/interprocess/SilentBlockLog.h"

#include <string>

#include "processing/hosting/ModuleFiles.h"

namespace kel::processing::interprocess {

SilentBlockLog& SilentBlockLog::instance()
{
    static SilentBlockLog log;
    return log;
}

void SilentBlockLog::note(std::uint64_t blocks, std::uint64_t& period, std::chrono::steady_clock::time_point now)
{
    std::uint64_t written = 0, nodes = 0;
    {
        const std::lock_guard lock(m_mutex);
        if (blocks > 0) {
            // The first block after a summary starts the clock, so quiet time before it is not
            // counted.
            if (m_blocks == 0 && m_nodes == 0)
                m_periodStart = now;
            m_blocks += blocks;
            // m_period starts at 1, so a caller's record of 0 counts as a new node; its next
            // report before the summary finds them equal and adds blocks only.
            if (period != m_period) {
                period = m_period;
                ++m_nodes;
            }
        }
        if (m_blocks == 0 || now - m_periodStart < kPeriod)
            return;
        written = m_blocks;
        nodes = m_nodes;
        m_blocks = 0;
        m_nodes = 0;
        ++m_period;
    }
    try {
        ::processing::writeModuleLog("bridged plug-ins: " + std::to_string(written) + " block(s) of " +
                                     std::to_string(nodes) +
                                     " node(s) played silent in the last second (not answered in time or bridge ended)");
    } catch (...) {
        // No room for the line: the next summary counts on.
    }
}

}  // namespace kel::processing::interprocess
