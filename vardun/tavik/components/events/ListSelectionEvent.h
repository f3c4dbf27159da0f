#pragma once
// Sent by a selection model after the selection (or its lead or anchor) changed between two indices
// (both included); isAdjusting tells that more changes of the same gesture follow.

namespace vardun::tavik::components::events {

struct ListSelectionEvent {
    int firstIndex = 0;
    int lastIndex = 0;
    bool isAdjusting = false;
};

}  // namespace vardun::tavik::components::events
