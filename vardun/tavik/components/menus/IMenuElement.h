#pragma once
// What every part of a menu is to the menu selection manager: menu items, menus and popup menus.
// Elements are held by shared pointers and compared by identity. Window thread only.

#include <memory>
#include <string>
#include <vector>

#include "vardun/tavik/components/events/MouseEvent.h"

namespace vardun::tavik::components {

class AComponent;
class IMenuElement;
class MenuSelectionManager;

using MenuElementPtr = std::shared_ptr<IMenuElement>;
using MenuPath = std::vector<MenuElementPtr>;

class IMenuElement {
public:
    virtual ~IMenuElement() = default;

    /// The component that stands for the element.
    virtual std::shared_ptr<AComponent> getComponent() = 0;
    /// Appends the element's children that are menu elements.
    virtual void getSubElements(MenuPath& out) = 0;
    /// Told by the manager that the element entered (true) or left (false) the selected path.
    virtual void menuSelectionChanged(bool included) = 0;
    /// A mouse event routed to the element through the selected path.
    virtual void processMouseEvent(events::MouseEvent event, const MenuPath& path, MenuSelectionManager& manager) = 0;
    /// The description of the element's component.
    virtual std::string toString() = 0;
};

}  // namespace vardun::tavik::components
