#pragma once
// The process-wide selected path of the open menus, root first: changing it is how menus open and
// close. Elements that leave are told deepest first, each already out of the path; elements that
// enter are told root first, each already in it, so an element may call the manager back.
// While the path is not empty the manager listens to the toolkit's press notices: a press in any of
// our windows outside the open menus clears the path. No pointer grab is taken, so inside a host
// the host's own windows keep their input (a press there leaves the menus open).
// Window thread only; nothing is locked.

#include <iosfwd>
#include <memory>

#include <boost/signals2/connection.hpp>

#include "vardun/com/events/ChangedEvent.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/tavik/components/menus/IMenuElement.h"
#include "vardun/tavik/geometry/Point2D.h"

namespace vardun::tavik::components {

class MenuSelectionManager : public vardun::com::events::EventSender<vardun::com::events::ChangedEvent<MenuSelectionManager>> {
public:
    using ChangeEvent = vardun::com::events::ChangedEvent<MenuSelectionManager>;
    using ChangeSender = vardun::com::events::EventSender<ChangeEvent>;

    MenuSelectionManager() = default;
    ~MenuSelectionManager() override = default;

    /// The process-wide manager; "Dead Reference Detected" (std::logic_error) after it was destroyed.
    static MenuSelectionManager& defaultManager();

    /// Replaces the path (empty entries skipped) and sends the change event, also when nothing changed.
    void setSelectedPath(const MenuPath& path);
    /// Empties a non-empty path; nothing (no event) when it is empty.
    void clearSelectedPath();
    MenuPath getSelectedPath() const { return m_selection; }

    /// Routes the event to the deepest open entry under the pointer, with entered/exited events
    /// made for an entry change.
    void processMouseEvent(const events::MouseEvent& event);
    /// The component of the deepest open menu element under `point` (in `source`'s coordinates).
    std::shared_ptr<AComponent> componentForPoint(const std::shared_ptr<AComponent>& source, const Point2D& point);
    /// True for the root element and what it holds (depth first through sub-elements).
    bool isComponentPartOfCurrentMenu(const std::shared_ptr<AComponent>& component);
    /// A press in one of our windows (source: its root pane; location in the root pane's
    /// coordinates): clears the path unless the press lies on a showing element of the path.
    void windowPressed(const events::MouseEvent& event);

    boost::signals2::connection addChangeListener(ChangeSender::Listener listener)
    {
        return ChangeSender::addEventListener(std::move(listener));
    }

private:
    struct Hit {
        std::size_t level = 0;
        MenuElementPtr element;
        std::shared_ptr<AComponent> component;
        Point2D local;
    };
    /// The deepest open element's sub-element under the screen point, half-open bounds.
    bool findAt(const MenuPath& path, const Point2D& screenPoint, Hit& hit) const;
    /// Listens to the toolkit's presses while the path is not empty, and only then.
    void watchPresses();

    MenuPath m_selection;
    boost::signals2::scoped_connection m_pressWatch;
};

/// "{}" for an empty path, else the elements' texts joined by ">>".
std::ostream& operator<<(std::ostream& stream, const MenuPath& path);

}  // namespace vardun::tavik::components
