#pragma once
// The toolkit's tooltip manager, a process-wide singleton: it listens to the mouse events of the
// registered components and, the initial delay (1000 ms) after the mouse entered one, opens a
// TooltipWindow with the component's tooltip text 15 right of and 50 below the last mouse position
// (screen coordinates); leaving the component stops the timer and closes the window. One tooltip
// window exists at a time. The window and the timer end with the window the component is in, so no
// X window of ours outlives an editor. Window thread only.

#include <memory>
#include <unordered_map>

#include <boost/signals2/connection.hpp>

#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/tooltips/ITooltipManager.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"
#include "vardun/tavik/geometry/Point2D.h"

namespace vardun::com {
template <typename T>
class SingletonHolder;
}

namespace vardun::tavik::components {

class TooltipWindow;

class DefaultTooltipManager : public ITooltipManager {
public:
    /// Where the tooltip opens relative to the mouse's screen position.
    static constexpr double kOffsetX = 15;
    static constexpr double kOffsetY = 50;

    /// Created on first use, destroyed at exit; afterwards std::logic_error "Dead Reference Detected".
    static DefaultTooltipManager& getInstance();

    int getDismissDelay() override { return 0; }
    int getInitialDelay() override { return m_initialDelay; }
    int getReshowDelay() override { return 0; }
    bool isEnabled() override { return m_enabled; }
    /// Connects the mouse listener once per living component.
    void registerComponent(const ComponentPtr& component) override;
    void setDismissDelay(int) override {}
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    /// Counts only until the timer exists (the first mouse entry).
    void setInitialDelay(int milliseconds) override { m_initialDelay = milliseconds; }
    void setReshowDelay(int milliseconds) override { m_reshowDelay = milliseconds; }
    void unregisterComponent(const ComponentPtr& component) override;

    /// Opens the tooltip window of `component` at the stored location (when enabled and in a window).
    virtual void showTooltip(const ComponentPtr& component);
    /// Closes the current tooltip window, whatever the component.
    virtual void hideTooltip(const ComponentPtr& component);
    virtual ~DefaultTooltipManager();
    virtual void onMouseEvent(void* source, const events::MouseEvent& event);
    virtual void mouseEntered(const events::MouseEvent& event);
    virtual void mouseExited(const events::MouseEvent& event);

    /// The one tooltip window of the process; empty when none was shown or it was released.
    static std::shared_ptr<TooltipWindow> getCurrentTooltipWindow();
    /// A tooltip window for `component` with its text, in the component's window; empty when the
    /// component is in no open window.
    static std::shared_ptr<TooltipWindow> createTooltipWindow(const ComponentPtr& component);
    /// How many components are registered and alive.
    std::size_t countRegistered();
    /// Whether the delay timer is running.
    bool isTimerRunning() const;

protected:
    DefaultTooltipManager() = default;
    friend class vardun::com::SingletonHolder<DefaultTooltipManager>;

    Point2D m_tooltipLocation{0, 0};
    std::weak_ptr<AComponent> m_currentComponent;

private:
    struct Registration {
        std::weak_ptr<AComponent> component;
        boost::signals2::scoped_connection connection;
    };

    std::shared_ptr<ToolkitTimerType> timer();
    void onTimer();
    void dropDeadEntries();
    /// Ends the tooltip when its window's parent closes.
    void followParentWindow(const std::shared_ptr<TooltipWindow>& window);

    std::shared_ptr<ToolkitTimerType> m_timer;
    boost::signals2::scoped_connection m_timerConnection;
    int m_initialDelay = 1000;
    int m_reshowDelay = 10;
    bool m_enabled = true;
    std::unordered_map<const AComponent*, Registration> m_registered;
};

}  // namespace vardun::tavik::components
