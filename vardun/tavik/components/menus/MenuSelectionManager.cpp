#include "vardun/tavik/components/menus/MenuSelectionManager.h"

#include <ostream>

#include "vardun/com/SingletonHolder.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace vardun::tavik::components {

MenuSelectionManager& MenuSelectionManager::defaultManager()
{
    return vardun::com::SingletonHolder<MenuSelectionManager>::instance();
}

void MenuSelectionManager::setSelectedPath(const MenuPath& path)
{
    std::size_t firstDifference = 0;
    while (firstDifference < m_selection.size() && firstDifference < path.size()
           && m_selection[firstDifference] == path[firstDifference])
        ++firstDifference;
    // Leaving deepest first; each element is out of the path before it is told.
    while (m_selection.size() > firstDifference) {
        const MenuElementPtr leaving = m_selection.back();
        m_selection.pop_back();
        leaving->menuSelectionChanged(false);
    }
    for (std::size_t k = firstDifference; k < path.size(); ++k) {
        if (!path[k])
            continue;
        m_selection.push_back(path[k]);
        path[k]->menuSelectionChanged(true);
    }
    watchPresses();
    auto self = std::shared_ptr<MenuSelectionManager>(std::shared_ptr<void>(), this);
    ChangeSender::fireEvent(static_cast<void*>(this), ChangeEvent(self));
}

void MenuSelectionManager::clearSelectedPath()
{
    if (!m_selection.empty())
        setSelectedPath({});
}

void MenuSelectionManager::watchPresses()
{
    if (m_selection.empty())
        m_pressWatch.disconnect();
    else if (!m_pressWatch.connected())
        m_pressWatch = WindowToolkit::getDefaultToolkit()->addPressListener(
            [this](const events::MouseEvent& event) { windowPressed(event); });
}

void MenuSelectionManager::windowPressed(const events::MouseEvent& event)
{
    if (m_selection.empty())
        return;
    if (const auto& root = event.getSource()) {
        const Point2D screenPoint = root->convertPointToScreen(event.getLocation());
        for (const auto& element : MenuPath(m_selection)) {
            const auto component = element->getComponent();
            if (!component || !component->isShowing() || component->getRootPane() != root)
                continue;
            const Point2D local = component->convertPointFromScreen(screenPoint);
            if (local.x >= 0 && local.x < component->getWidth() && local.y >= 0 && local.y < component->getHeight())
                return;
        }
    }
    clearSelectedPath();
}

bool MenuSelectionManager::findAt(const MenuPath& path, const Point2D& screenPoint, Hit& hit) const
{
    for (std::size_t i = path.size(); i-- > 0;) {
        MenuPath subs;
        path[i]->getSubElements(subs);
        for (const auto& sub : subs) {
            if (!sub)
                continue;
            const auto component = sub->getComponent();
            if (!component || !component->isShowing())
                continue;
            const Point2D local = component->convertPointFromScreen(screenPoint);
            if (local.x >= 0 && local.x < component->getWidth() && local.y >= 0 && local.y < component->getHeight()) {
                hit = Hit{i, sub, component, local};
                return true;
            }
        }
    }
    return false;
}

void MenuSelectionManager::processMouseEvent(const events::MouseEvent& event)
{
    const auto& source = event.getSource();
    if (source && !source->isShowing())
        return;
    const int type = event.getType();
    if ((type == events::TAVIK_MOUSE_ENTERED || type == events::TAVIK_MOUSE_EXITED) && event.getButtons() >= 1)
        return;
    const Point2D screenPoint = source ? source->convertPointToScreen(event.getLocation()) : event.getLocation();
    const MenuPath tmp = m_selection;
    Hit hit;
    if (!findAt(tmp, screenPoint, hit))
        return;
    MenuPath path(tmp.begin(), tmp.begin() + static_cast<std::ptrdiff_t>(hit.level) + 1);
    path.push_back(hit.element);
    const MenuPath& current = m_selection;
    if (!current.empty() && current.back() != hit.element
        && (current.size() < 2 || current[current.size() - 2] != hit.element)) {
        const MenuElementPtr last = current.back();
        last->processMouseEvent(events::MouseEvent(last->getComponent(), hit.local, event.getButtons(),
                                                   events::TAVIK_MOUSE_EXITED),
                                path, *this);
        hit.element->processMouseEvent(
            events::MouseEvent(hit.component, hit.local, event.getButtons(), events::TAVIK_MOUSE_ENTERED), path, *this);
    }
    hit.element->processMouseEvent(events::MouseEvent(hit.component, hit.local, event.getButtons(), type), path, *this);
}

std::shared_ptr<AComponent> MenuSelectionManager::componentForPoint(const std::shared_ptr<AComponent>& source,
                                                                    const Point2D& point)
{
    if (!source)
        return {};
    Hit hit;
    return findAt(m_selection, source->convertPointToScreen(point), hit) ? hit.component : nullptr;
}

namespace {

bool holds(const MenuElementPtr& element, const std::shared_ptr<AComponent>& component)
{
    if (!element)
        return false;
    if (element->getComponent() == component)
        return true;
    MenuPath subs;
    element->getSubElements(subs);
    for (const auto& sub : subs)
        if (holds(sub, component))
            return true;
    return false;
}

}  // namespace

bool MenuSelectionManager::isComponentPartOfCurrentMenu(const std::shared_ptr<AComponent>& component)
{
    return !m_selection.empty() && holds(m_selection.front(), component);
}

std::ostream& operator<<(std::ostream& stream, const MenuPath& path)
{
    if (path.empty())
        return stream << "{}";
    const char* separator = "";
    for (const auto& element : path) {
        stream << separator << (element ? element->toString() : std::string());
        separator = ">>";
    }
    return stream;
}

}  // namespace vardun::tavik::components
