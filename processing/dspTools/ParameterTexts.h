#pragma once
// The display texts of a processor's parameters, kept away from the audio thread. A text is guarded
// by the parameter's lock and built as a string, so a handler that runs on the audio thread (a host
// automating the parameter there, a connection from a parameter the audio thread sets) only notes
// that the text is stale; the hand-over thread writes it from the parameter's value. On any other
// thread the text is written at once, as before.
//
// Threads: add while the audio thread does not use the owner (construction, loading, or under the
// owner's lock with room reserved); show from any thread. The owner declares its ParameterTexts
// after everything the writers use and before the connections of the handlers that call show, so
// that the handlers end first and the writers' state last.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "processing/base/HandOver.h"

namespace processing::parameter {
class Parameter;
}

namespace processing {

class ParameterTexts {
public:
    /// Writes `parameter`'s text for `value` (a parameter's display or unit text).
    using Writer = std::function<void(parameter::Parameter& parameter, float value)>;

    /// Room for `reserved` entries: adding within it never moves what show reads.
    explicit ParameterTexts(std::size_t reserved);
    ParameterTexts(const ParameterTexts&) = delete;
    ParameterTexts& operator=(const ParameterTexts&) = delete;
    ~ParameterTexts();

    /// A new entry; returns its number for show. The parameter is held weakly.
    int add(const std::shared_ptr<parameter::Parameter>& parameter, Writer writer);
    /// Drops every entry. Only while no handler can call show.
    void clear();

    /// Writes entry `entry`'s text from its parameter's value: at once, or, on the audio thread,
    /// from the hand-over thread (allocation-free and lock-free there). Any thread.
    void show(int entry);

private:
    struct Entry {
        std::weak_ptr<parameter::Parameter> parameter;
        Writer writer;
        std::atomic<bool> stale{false};
    };

    void write(Entry& entry);
    void writeStale();

    std::vector<std::unique_ptr<Entry>> m_entries;
    HandOver m_handOver;  // last: ends first
};

}  // namespace processing
