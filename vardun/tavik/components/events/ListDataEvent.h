#pragma once
// Sent by a list's item model after its items changed: an interval (both ends included) was added,
// removed, or had its contents replaced.

namespace vardun::tavik::components::events {

struct ListDataEvent {
    static constexpr int CONTENTS_CHANGED = 0;
    static constexpr int INTERVAL_ADDED = 1;
    static constexpr int INTERVAL_REMOVED = 2;

    int type = CONTENTS_CHANGED;
    int index0 = 0;
    int index1 = 0;
};

}  // namespace vardun::tavik::components::events
