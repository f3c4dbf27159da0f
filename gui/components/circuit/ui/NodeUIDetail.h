#pragma once
// What the node delegates (drawn and SVG nodes, parameters and their knobs) share: the corona fade's
// updater and its making from the look-and-feel properties, and the hover and click handling of
// their mouse events. Window thread only.

#include <memory>
#include <string>

#include "gui/components/circuit/ui/KelComponentUI.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace kel::gui::components::ui::detail {

/// The fade's updater: keeps each value as the corona's alpha and hands it to Apply with the owner,
/// while the owner lives.
template <class Owner, class Apply>
struct CoronaFade {
    template <class T>
    class Updater {
    public:
        void setOwner(const std::weak_ptr<Owner>& owner) { m_owner = owner; }
        void update(T value)
        {
            if (auto owner = m_owner.lock()) {
                m_alpha = value;
                Apply{}(*owner, value);
            }
        }
        void finish(T value) { update(value); }
        T getAlpha() const { return m_alpha; }

    protected:
        ~Updater() = default;

    private:
        T m_alpha = 0;
        std::weak_ptr<Owner> m_owner;
    };
};

/// The look-and-feel property `key`, or `fallback` where it has none.
template <class T>
T readUIValue(const char* key, T fallback)
{
    vardun::tavik::components::ui::UIManager::instance().getProperty(key, fallback);
    return fallback;
}

/// A new corona fade from 0 to 0 with the duration, refresh rate and tween of the "KelNodeCorona"
/// properties; `previous` (may be null) is stopped first.
template <class Animation>
std::shared_ptr<Animation> makeCoronaFade(const std::shared_ptr<Animation>& previous)
{
    using vardun::tavik::components::ui::UILong;
    const UILong duration = readUIValue<UILong>("KelNodeCorona.fadeAnimation.duration", 150);
    const UILong refreshRate = readUIValue<UILong>("KelNodeCorona.fadeAnimation.refreshRate", 15);
    const std::string tween = readUIValue<std::string>("KelNodeCorona.fadeAnimation.tweenType", "lin");
    if (previous)
        previous->stop();
    auto fade = Animation::create(0.0, 0.0, static_cast<int>(duration), static_cast<int>(refreshRate));
    fade->setTweenType(tween);
    return fade;
}

/// Clicks go to the circuit controller (as `toControl` makes them), entering fades the corona in,
/// leaving fades it out. False for every other event type, which stays the caller's.
template <class Ui, class ToControl>
bool handleHoverAndClick(Ui& ui, const vardun::tavik::components::events::MouseEvent& event, ToControl&& toControl)
{
    namespace mouse = vardun::tavik::components::events;
    switch (event.getType()) {
    case mouse::TAVIK_MOUSE_CLICKED:
        forwardMouseEventToControl(toControl(event));
        return true;
    case mouse::TAVIK_MOUSE_ENTERED:
        ui.showCorona();
        return true;
    case mouse::TAVIK_MOUSE_EXITED:
        ui.hideCorona();
        return true;
    default:
        return false;
    }
}

/// The same, the click going to the controller as it came.
template <class Ui>
bool handleHoverAndClick(Ui& ui, const vardun::tavik::components::events::MouseEvent& event)
{
    return handleHoverAndClick(ui, event, [](const auto& e) -> const auto& { return e; });
}

}  // namespace kel::gui::components::ui::detail
