/*
 * Turns the mouse events of registered components into one delayed tooltip window. An entry event
 * remembers the component and starts the timer; the timer's event creates, places and opens the
 * window. An exit event, or the closing of the parent window, stops the timer and closes the
 * tooltip. These steps share the last mouse location, the weakly held component and the
 * process-wide window slot.
 */
#include "vardun/tavik/components/tooltips/DefaultTooltipManager.h"

#include "vardun/com/SingletonHolder.h"
#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/tooltips/TooltipWindow.h"
#include "vardun/tavik/components/windows/Window.h"

namespace vardun::tavik::components {

namespace {

// Returned by reference so that callers can replace or empty the slot. hideTooltip only closes the
// window, so a closed one stays here until the next show or until its parent closes.
std::shared_ptr<TooltipWindow>& currentWindow()
{
    static std::shared_ptr<TooltipWindow> s_window;
    return s_window;
}

ITooltipManager* defaultInstance()
{
    return &DefaultTooltipManager::getInstance();
}

// The toolkit's lookup finds this manager when no look and feel set a factory.
const bool kInstalledAsDefault = (setDefaultTooltipManager(&defaultInstance), true);

}  // namespace

DefaultTooltipManager& DefaultTooltipManager::getInstance()
{
    return vardun::com::SingletonHolder<DefaultTooltipManager>::instance();
}

DefaultTooltipManager::~DefaultTooltipManager()
{
    // The mouse and timer listeners capture a bare this, so their connections are cut before the
    // timer and the remembered component go.
    m_registered.clear();
    m_timerConnection.disconnect();
    m_timer.reset();
    m_currentComponent.reset();
}

std::shared_ptr<TooltipWindow> DefaultTooltipManager::getCurrentTooltipWindow()
{
    return currentWindow();
}

void DefaultTooltipManager::dropDeadEntries()
{
    // A component that died while registered would otherwise keep its address blocked.
    for (auto entry = m_registered.begin(); entry != m_registered.end();) {
        if (entry->second.component.expired())
            entry = m_registered.erase(entry);
        else
            ++entry;
    }
}

std::size_t DefaultTooltipManager::countRegistered()
{
    dropDeadEntries();
    return m_registered.size();
}

void DefaultTooltipManager::registerComponent(const ComponentPtr& component)
{
    if (!component)
        return;
    dropDeadEntries();
    if (m_registered.count(component.get()) != 0)
        return;
    // The scoped connection ties the listener to the map entry: erasing the entry disconnects it.
    // The weak pointer lets a registered component die.
    Registration registration;
    registration.component = component;
    registration.connection = component->AComponent::MouseSender::addTrackedEventListener(
        [this](void* source, const events::MouseEvent& event) { onMouseEvent(source, event); },
        std::weak_ptr<AComponent>(component));
    m_registered.emplace(component.get(), std::move(registration));
}

void DefaultTooltipManager::unregisterComponent(const ComponentPtr& component)
{
    dropDeadEntries();
    if (component)
        m_registered.erase(component.get());
}

void DefaultTooltipManager::onMouseEvent(void*, const events::MouseEvent& event)
{
    // Updated on events of every type, before the type is looked at, so movement during the delay
    // still shifts the tooltip: a mouse at (200, 100) gives (215, 150).
    m_tooltipLocation = event.getLocationOnScreen() + Point2D(kOffsetX, kOffsetY);
    if (event.getType() == events::TAVIK_MOUSE_ENTERED)
        mouseEntered(event);
    else if (event.getType() == events::TAVIK_MOUSE_EXITED)
        mouseExited(event);
}

std::shared_ptr<ToolkitTimerType> DefaultTooltipManager::timer()
{
    if (!m_timer) {
        m_timer = ToolkitTimerType::create(m_initialDelay);
        m_timer->setInitialDelay(m_initialDelay);
        m_timerConnection = m_timer->addEventListener([this](void*, const TimerEvent&) { onTimer(); });
    }
    return m_timer;
}

bool DefaultTooltipManager::isTimerRunning() const
{
    return m_timer && m_timer->isRunning();
}

void DefaultTooltipManager::mouseEntered(const events::MouseEvent& event)
{
    m_currentComponent = event.getSource();
    timer()->start();
}

void DefaultTooltipManager::mouseExited(const events::MouseEvent& event)
{
    m_currentComponent.reset();
    if (m_timer)
        m_timer->stop();
    hideTooltip(event.getSource());
}

void DefaultTooltipManager::onTimer()
{
    // Nothing opens when the component died during the delay or the mouse has left it.
    if (const auto component = m_currentComponent.lock())
        showTooltip(component);
}

void DefaultTooltipManager::showTooltip(const ComponentPtr& component)
{
    // Checked when the delay ends, not on entry, so disabling during the delay still prevents the
    // tooltip; a window already open stays open.
    if (!m_enabled)
        return;
    // The slot is overwritten even when creation gives nothing, which drops the previous window.
    // The local copy then keeps the new window alive through the calls below, even if the slot is
    // emptied meanwhile.
    currentWindow() = createTooltipWindow(component);
    const auto window = currentWindow();
    if (!window)
        return;
    followParentWindow(window);
    window->setWindowLocation(m_tooltipLocation);
    window->open();
}

void DefaultTooltipManager::hideTooltip(const ComponentPtr&)
{
    if (const auto window = currentWindow())
        window->close();
}

void DefaultTooltipManager::followParentWindow(const std::shared_ptr<TooltipWindow>& window)
{
    const auto parent = window->getParentWindow();
    if (!parent)
        return;
    // Held weakly so that the parent's listener does not keep the tooltip alive.
    const std::weak_ptr<TooltipWindow> weakWindow = window;
    parent->addTrackedOnCloseListener(
        [this, weakWindow](void*, const OnCloseEvent&) {
            m_currentComponent.reset();
            if (m_timer)
                m_timer->stop();
            const auto closing = weakWindow.lock();
            // Each shown tooltip adds its own listener to the parent; one belonging to an earlier
            // tooltip must not close the window now in the slot.
            if (closing && currentWindow() == closing) {
                closing->close();
                currentWindow().reset();
            }
        },
        weakWindow);
}

std::shared_ptr<TooltipWindow> DefaultTooltipManager::createTooltipWindow(const ComponentPtr& component)
{
    if (!component)
        return {};
    const auto parent = component->getFirstContainer<Window>();
    if (!parent || !parent->isOpen())
        return {};
    auto window = TooltipWindow::create(parent);
    window->setText(component->getTooltipText());
    return window;
}

}  // namespace vardun::tavik::components
