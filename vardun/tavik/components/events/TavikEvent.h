#pragma once
// Base of the toolkit's events: the consumed flag a component raises once its own listeners saw the
// event. Copying an event copies the flag.

namespace vardun::tavik::components::events {

class TavikEvent {
public:
    void consume() noexcept { m_consumed = true; }
    bool isConsumed() const noexcept { return m_consumed; }

private:
    bool m_consumed = false;
};

}  // namespace vardun::tavik::components::events
