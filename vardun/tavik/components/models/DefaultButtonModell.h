#pragma once
// The state of a button (selected, pressed, rollover as bits of one flag word), the click callback
// and the two event senders: a ChangedEvent for every effective flag change, an ActionEvent for
// every click. The delegates send the action (callback first, then the event); the model never
// does on its own. Window thread only; a listener's exception reaches the setter's caller.

#include <cstdint>
#include <functional>
#include <memory>

#include "vardun/com/events/ChangedEvent.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/tavik/components/events/ActionEvent.h"

namespace vardun::tavik::components {

class DefaultButtonModell : public vardun::com::events::EventSender<vardun::com::events::ChangedEvent<DefaultButtonModell>>,
                            public vardun::com::events::EventSender<events::ActionEvent> {
public:
    using ChangeEvent = vardun::com::events::ChangedEvent<DefaultButtonModell>;
    using ChangeSender = vardun::com::events::EventSender<ChangeEvent>;
    using ActionSender = vardun::com::events::EventSender<events::ActionEvent>;

    static constexpr std::uint32_t kSelected = 2;
    static constexpr std::uint32_t kPressed = 4;
    static constexpr std::uint32_t kRollover = 16;

    ~DefaultButtonModell() override = default;

    bool isSelected() const { return (m_stateFlags & kSelected) != 0; }
    bool isPressed() const { return (m_stateFlags & kPressed) != 0; }
    bool isRollover() const { return (m_stateFlags & kRollover) != 0; }
    void setSelected(bool selected) { setFlag(kSelected, selected); }
    void setPressed(bool pressed) { setFlag(kPressed, pressed); }
    void setRollover(bool rollover) { setFlag(kRollover, rollover); }
    std::uint32_t getStateFlags() const { return m_stateFlags; }

    boost::signals2::connection addChangeListener(ChangeSender::Listener listener)
    {
        return ChangeSender::addEventListener(std::move(listener));
    }
    boost::signals2::connection addActionListener(ActionSender::Listener listener)
    {
        return ActionSender::addEventListener(std::move(listener));
    }
    /// Runs the click: `action` when set, then one ActionEvent with `source`, sent by the model.
    void fireAction(const events::ActionEvent::ComponentPtr& source)
    {
        if (action)
            action();
        sendActionEvent(source);
    }
    /// The event half of a click alone, for delegates that run steps between callback and event.
    void sendActionEvent(const events::ActionEvent::ComponentPtr& source)
    {
        ActionSender::fireEvent(static_cast<void*>(this), events::ActionEvent(source));
    }

    /// Called on a click before the action event; owned by whoever owns the button.
    std::function<void()> action;

private:
    void setFlag(std::uint32_t bit, bool on)
    {
        if (((m_stateFlags & bit) != 0) == on)
            return;
        if (on)
            m_stateFlags |= bit;
        else
            m_stateFlags &= ~bit;
        // The event names the model without owning it.
        ChangeSender::fireEvent(static_cast<void*>(this),
                                ChangeEvent(std::shared_ptr<DefaultButtonModell>(std::shared_ptr<void>(), this)));
    }

    std::uint32_t m_stateFlags = 0;
};

}  // namespace vardun::tavik::components
