#pragma once
// Sent by a graph when its process delay (the latency of its output, in samples) changed.

#include <cstdint>

#include "com/events/Event.h"

namespace processing {

struct GraphDelayChanged : com::events::Event {
    explicit GraphDelayChanged(std::int32_t delay = 0) : processDelay(delay) {}
    std::int32_t processDelay;
};

}  // namespace processing
