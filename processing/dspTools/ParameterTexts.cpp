/*
 * Each entry pairs a parameter with its writer; show either runs the writer directly or marks the
 * entry and requests the hand-over, whose callback writes the marked entries.
 */
#include "processing/dspTools/ParameterTexts.h"

#include "processing/base/AudioThread.h"
#include "processing/parameter/Parameter.h"

namespace processing {

ParameterTexts::ParameterTexts(std::size_t reserved) : m_handOver([this] { writeStale(); })
{
    m_entries.reserve(reserved);
}

ParameterTexts::~ParameterTexts() = default;

int ParameterTexts::add(const std::shared_ptr<parameter::Parameter>& parameter, Writer writer)
{
    auto entry = std::make_unique<Entry>();
    entry->parameter = parameter;
    entry->writer = std::move(writer);
    m_entries.push_back(std::move(entry));
    return static_cast<int>(m_entries.size()) - 1;
}

void ParameterTexts::clear()
{
    m_entries.clear();
}

void ParameterTexts::show(int entry)
{
    if (entry < 0 || static_cast<std::size_t>(entry) >= m_entries.size())
        return;
    Entry& e = *m_entries[static_cast<std::size_t>(entry)];
    if (AudioThread::isCurrent()) {
        // Marked before the request, so that the run it causes finds the mark.
        e.stale.store(true, std::memory_order_release);
        m_handOver.request();
        return;
    }
    write(e);
}

void ParameterTexts::write(Entry& entry)
{
    // The lock keeps the parameter alive during the write; an expired one is skipped.
    if (auto p = entry.parameter.lock())
        entry.writer(*p, p->getValue());
}

void ParameterTexts::writeStale()
{
    for (const auto& entry : m_entries)
        if (entry->stale.exchange(false, std::memory_order_acq_rel))
            write(*entry);
}

}  // namespace processing
