#pragma once
// Records the "switch state" events of a switch or step processor as (old, new) pairs of
// (input side, index).

#include <cstdint>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "processing/node/ProcessAdapter.h"

namespace corvane::test {

class SwitchEvents {
public:
    using Side = std::pair<bool, std::int32_t>;
    using Change = std::pair<Side, Side>;

    explicit SwitchEvents(processing::ProcessAdapter& adapter)
    {
        m_connection = adapter.addPropertyListener([this](void*, const vardun::com::events::PropertyChanged& event) {
            Change change;
            if (event.getName() == "switch state" && event.getValues(change))
                m_changes.push_back(change);
            else
                ++m_others;
        });
    }

    const std::vector<Change>& changes() const { return m_changes; }
    int others() const { return m_others; }
    void clear() { m_changes.clear(); }

private:
    std::vector<Change> m_changes;
    int m_others = 0;
    boost::signals2::scoped_connection m_connection;
};

}  // namespace corvane::test
