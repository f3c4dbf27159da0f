#pragma once
// The box of menu entries that opens on demand: a context menu of a component or the submenu of a
// Menu. Its first show makes an unframed window (flags 0) whose parent is the window that holds the
// invoker and puts the popup into the window's content pane while it shows; later shows move, resize
// and reopen the same window. The entries are stacked top to bottom by the default menu layout, made
// at the first show or when the popup is measured before it (a submenu is placed by its preferred
// size before it first opens), so that the preferred size is the size the popup will open with.
// As a menu element it opens and closes with the selected path: a submenu popup follows its menu, a
// context popup is hidden whenever it enters or leaves the path (its client shows it after setting
// the path). A press in any of our windows outside the open menus clears the path
// (MenuSelectionManager listens to the toolkit's presses); no pointer grab is taken, so a host's
// windows keep their input.
// Window thread only; the location is written under the tree lock.

#include <memory>

#include "vardun/com/events/EventSender.h"
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/components/menus/IMenuElement.h"
#include "vardun/tavik/components/windows/AWindowImpl.h"
#include "vardun/tavik/geometry/Point2D.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {

class Window;

namespace popupEvents {
struct BeforeShowingEvent {};
struct BeforeHidingEvent {};
}  // namespace popupEvents

template <class SelectionModel>
class APopupMenu : public AContainer,
                   public IMenuElement,
                   public SelectionModel,
                   public vardun::com::events::EventSender<OnOpenEvent>,
                   public vardun::com::events::EventSender<OnCloseEvent>,
                   public vardun::com::events::EventSender<popupEvents::BeforeShowingEvent>,
                   public vardun::com::events::EventSender<popupEvents::BeforeHidingEvent> {
public:
    using OpenSender = vardun::com::events::EventSender<OnOpenEvent>;
    using CloseSender = vardun::com::events::EventSender<OnCloseEvent>;
    using ShowingSender = vardun::com::events::EventSender<popupEvents::BeforeShowingEvent>;
    using HidingSender = vardun::com::events::EventSender<popupEvents::BeforeHidingEvent>;

    ~APopupMenu() override;

    void setInvoker(const std::shared_ptr<AComponent>& invoker) { m_invoker = invoker; }
    std::shared_ptr<AComponent> getInvoker() const { return m_invoker.lock(); }
    std::shared_ptr<Window> getWindow() const { return m_window; }
    const Point2D& getPopupLocation() const { return m_popupLocation; }

    /// A plain window (flags 0) under `parent`, or without parent when it is empty.
    virtual std::shared_ptr<Window> createWindow(const std::shared_ptr<Window>& parent);
    /// Opens (or moves and resizes) the popup with its top left corner at the screen point; a popup
    /// that would leave its area there (see getFitArea) is moved up and left until it fits.
    virtual void show(const Point2D& screenPoint);
    /// Where the popup may lie, in screen coordinates: the window it opens from (for our editor
    /// nested in a host, the host's window) cut to the screen; a submenu takes the area of the menu
    /// it opens from. The whole screen when the popup has no open window to open from.
    Rectangle getFitArea() const;
    virtual void hide();
    virtual bool isPopupVisible() const;
    /// Stores and applies the screen location; fires "popuplocation" when it changed.
    virtual void setPopupLocation(const Point2D& location);
    /// The size of the stacked entries, also before the first show (drawn then by the look and feel
    /// of the invoker's window).
    Dimension getPreferredSize() override;

    // ---- menu element -----------------------------------------------------------------------
    std::shared_ptr<AComponent> getComponent() override { return AComponent::getPtr(); }
    /// The children that are menu elements, in child order (title labels are skipped).
    void getSubElements(MenuPath& out) override;
    void menuSelectionChanged(bool included) override;
    void processMouseEvent(events::MouseEvent, const MenuPath&, MenuSelectionManager&) override {}
    std::string toString() override { return AComponent::toString(); }
    using AContainer::processMouseEvent;

protected:
    explicit APopupMenu(const std::shared_ptr<AComponent>& invoker);

private:
    void createWindowOnFirstShow();
    /// Gives the popup the default menu layout, once.
    void makeMenuLayout();
    void attachToWindow();
    void detachFromWindow();

    std::weak_ptr<AComponent> m_invoker;
    std::shared_ptr<Window> m_window;
    Point2D m_popupLocation{0, 0};
    Rectangle m_fitArea;  // of the last show; not set before
    bool m_menuLayoutMade = false;
};

}  // namespace vardun::tavik::components
