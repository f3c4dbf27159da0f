#pragma once
// Menu entries. A MenuItem is a button that runs its action when it is clicked; a Menu is an entry
// that opens a popup of further entries (its submenu) beside itself after its delay. Entries of a
// menu are children of the menu's popup, not of the menu. The delegates of the look and feel turn
// mouse events into model changes and into changes of the selected path. Window thread only.

#include <memory>

#include "vardun/tavik/components/controls/AButton.h"
#include "vardun/tavik/components/menus/IMenuElement.h"
#include "vardun/tavik/components/models/DefaultButtonModell.h"
#include "vardun/tavik/geometry/Point2D.h"

namespace vardun::tavik::components {

class PopupMenu;

class MenuItem : public AButton<DefaultButtonModell>, public IMenuElement {
public:
    using Ptr = std::shared_ptr<MenuItem>;

    static Ptr create() { return createComponent<MenuItem>(); }
    static Ptr create(const std::string& text)
    {
        auto item = create();
        item->setText(text);
        return item;
    }
    ~MenuItem() override;

    /// Stores the delay and fires "menuItemDelay" (old, new).
    void setDelay(int milliseconds);
    int getDelay() const { return m_delay; }

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;

    // ---- menu element -----------------------------------------------------------------------
    std::shared_ptr<AComponent> getComponent() override { return AComponent::getPtr(); }
    void getSubElements(MenuPath&) override {}
    void menuSelectionChanged(bool) override {}
    /// Sends the event to the entry's own mouse listeners (its delegate among them).
    void processMouseEvent(events::MouseEvent event, const MenuPath& path, MenuSelectionManager& manager) override;
    std::string toString() override { return AComponent::toString(); }
    using AComponent::processMouseEvent;
    using AComponent::toString;

protected:
    friend class AComponent;
    MenuItem();

private:
    int m_delay = 0;
};

class Menu : public MenuItem {
public:
    using Ptr = std::shared_ptr<Menu>;

    static Ptr create() { return createComponent<Menu>(); }
    static Ptr create(const std::string& text)
    {
        auto menu = create();
        menu->setText(text);
        return menu;
    }
    ~Menu() override;

    /// Adds the entry to the popup (no constraint).
    virtual void add(const std::shared_ptr<AComponent>& component, int index = -1);
    virtual void remove(const std::shared_ptr<AComponent>& component);
    virtual void removeAll();

    std::shared_ptr<PopupMenu> getPopupMenu() const { return m_popupMenu; }
    bool isPopupMenuVisible() const;
    /// true: shows the popup at the origin (menu coordinates, converted to the screen); false: hides it.
    void setPopupMenuVisible(bool visible);
    /// Where the popup's top left corner goes, in the menu's coordinates: beside a submenu entry,
    /// below a menu outside a popup, flipped only when it does not fit and the far side has more room.
    Point2D getPopupMenuOrigin() const;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;

protected:
    friend class AComponent;
    Menu();
    void postConstructor() override;

private:
    std::shared_ptr<PopupMenu> m_popupMenu;
};

}  // namespace vardun::tavik::components
