#include "vardun/tavik/components/APopupMenu.h"

#include <algorithm>

#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/menus/DefaultMenuLayout.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace vardun::tavik::components {

namespace {

constexpr std::int64_t kTreeLockWait = 30'000'000;  // microseconds

/// The common part of two rectangles; not set when they do not meet.
Rectangle common(const Rectangle& a, const Rectangle& b)
{
    const Point2D origin = maximize(a.getOrigin(), b.getOrigin());
    const Point2D corner = minimize(a.getFarCorner(), b.getFarCorner());
    if (!(corner.x > origin.x && corner.y > origin.y))
        return Rectangle();
    return Rectangle(origin, corner.x - origin.x, corner.y - origin.y);
}

/// The start of an extent of `size` that begins at `start`, moved back to end inside [low, high)
/// and never before low. An extent larger than the area starts at low.
double fitted(double start, double size, double low, double high)
{
    if (start + size > high)
        start = high - size;
    return std::max(start, low);
}

}  // namespace

template <class SelectionModel>
APopupMenu<SelectionModel>::APopupMenu(const std::shared_ptr<AComponent>& invoker) : m_invoker(invoker)
{
    setName("PopupMenu");
}

template <class SelectionModel>
APopupMenu<SelectionModel>::~APopupMenu()
{
    m_window.reset();
    m_invoker.reset();
}

template <class SelectionModel>
std::shared_ptr<Window> APopupMenu<SelectionModel>::createWindow(const std::shared_ptr<Window>& parent)
{
    return Window::create(parent, 0);
}

template <class SelectionModel>
void APopupMenu<SelectionModel>::makeMenuLayout()
{
    if (m_menuLayoutMade)
        return;
    m_menuLayoutMade = true;
    setLayout(ui::DefaultMenuLayout::create(std::dynamic_pointer_cast<AContainer>(AComponent::getPtr()), 1));
}

template <class SelectionModel>
Dimension APopupMenu<SelectionModel>::getPreferredSize()
{
    // Measured before its first show (a submenu is placed before it opens), the popup has neither
    // its layout nor, in no window yet, delegates for itself and its entries. It takes those of its
    // invoker's window, else those of the basic look that every new window's root pane takes.
    makeMenuLayout();
    if (!getUI() && !getRootPane()) {
        LookAndFeelPtr lookAndFeel;
        if (const auto invoker = getInvoker())
            if (const std::shared_ptr<AComponent> root = invoker->getRootPane())
                lookAndFeel = ui::UIManager::instance().getLookAndFeel(root);
        if (!lookAndFeel) {
            auto basic = std::make_shared<ui::basic::BasicLookAndFeel>();
            basic->install();
            lookAndFeel = basic;
        }
        installUI(lookAndFeel);
    }
    return AContainer::getPreferredSize();
}

template <class SelectionModel>
void APopupMenu<SelectionModel>::createWindowOnFirstShow()
{
    makeMenuLayout();
    std::shared_ptr<Window> parent;
    if (const auto invoker = getInvoker())
        parent = invoker->template getFirstContainer<Window>();
    m_window = createWindow(parent);
    m_window->setWindowLocation(m_popupLocation);
    const std::weak_ptr<AComponent> tracked = AComponent::getPtr();
    m_window->addTrackedOnOpenListener(
        [this](void*, const OnOpenEvent& event) { OpenSender::fireEvent(static_cast<void*>(this), event); }, tracked);
    m_window->addTrackedOnCloseListener(
        [this](void*, const OnCloseEvent& event) {
            detachFromWindow();
            CloseSender::fireEvent(static_cast<void*>(this), event);
        },
        tracked);
}

template <class SelectionModel>
void APopupMenu<SelectionModel>::attachToWindow()
{
    auto self = std::dynamic_pointer_cast<AContainer>(AComponent::getPtr());
    const auto pane = m_window->getContentPane();
    if (self->getParent() != pane)
        pane->addImpl(self, -1, {});
}

template <class SelectionModel>
void APopupMenu<SelectionModel>::detachFromWindow()
{
    // The window's content pane holds the popup while it shows; once closed the popup leaves it, so
    // that popup and window (which the popup keeps for its next show) don't hold each other.
    if (!m_window)
        return;
    const auto pane = m_window->getContentPane();
    if (getParent() == pane)
        pane->AContainer::remove(AComponent::getPtr());
}

template <class SelectionModel>
Rectangle APopupMenu<SelectionModel>::getFitArea() const
{
    const Dimension screenSize = WindowToolkit::getDefaultToolkit()->getScreenSize();
    const Rectangle screen(0, 0, screenSize.width, screenSize.height);
    const auto invoker = getInvoker();
    if (!invoker)
        return screen;
    if (const auto menu = invoker->template getFirstContainer<APopupMenu>())
        return menu->m_fitArea.isSet() ? menu->m_fitArea : menu->getFitArea();
    const auto window = invoker->template getFirstContainer<Window>();
    if (!window || !window->isOpen())
        return screen;
    const Rectangle area = common(window->getWindowBounds(), screen);
    return area.isSet() ? area : screen;
}

template <class SelectionModel>
void APopupMenu<SelectionModel>::show(const Point2D& screenPoint)
{
    ShowingSender::fireEvent(static_cast<void*>(this), popupEvents::BeforeShowingEvent{});
    if (!m_window)
        createWindowOnFirstShow();
    // The window is packed to the preferred size below; its border lies around that, and the
    // location is the border's corner. Where the popup is larger than its area on an axis, it fits
    // the screen on that axis instead (its start stays on screen).
    const double frame = 2 * m_window->getWindowImpl()->getBorderWidth();
    const Dimension size = getPreferredSize();
    const Dimension screenSize = WindowToolkit::getDefaultToolkit()->getScreenSize();
    m_fitArea = getFitArea();
    const auto axis = [](double start, double extent, double low, double high, double screenHigh) {
        return extent <= high - low ? fitted(start, extent, low, high) : fitted(start, extent, 0, screenHigh);
    };
    const Rectangle& area = m_fitArea;
    setPopupLocation(Point2D(axis(screenPoint.x, size.width + frame, area.getX(), area.getFarCorner().x, screenSize.width),
                             axis(screenPoint.y, size.height + frame, area.getY(), area.getFarCorner().y, screenSize.height)));
    attachToWindow();
    m_window->pack();
    m_window->open();
}

template <class SelectionModel>
void APopupMenu<SelectionModel>::hide()
{
    HidingSender::fireEvent(static_cast<void*>(this), popupEvents::BeforeHidingEvent{});
    if (m_window)
        m_window->close();
    detachFromWindow();
}

template <class SelectionModel>
bool APopupMenu<SelectionModel>::isPopupVisible() const
{
    return m_window && m_window->isVisible();
}

template <class SelectionModel>
void APopupMenu<SelectionModel>::setPopupLocation(const Point2D& location)
{
    if (location == m_popupLocation)
        return;
    const Point2D old = m_popupLocation;
    {
        auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kTreeLockWait);
        m_popupLocation = location;
    }
    if (m_window)
        m_window->setWindowLocation(location);
    firePropertyChanged("popuplocation", old, location);
}

template <class SelectionModel>
void APopupMenu<SelectionModel>::getSubElements(MenuPath& out)
{
    for (const auto& child : getComponents())
        if (auto element = std::dynamic_pointer_cast<IMenuElement>(child.get()))
            out.push_back(std::move(element));
}

template <class SelectionModel>
void APopupMenu<SelectionModel>::menuSelectionChanged(bool included)
{
    if (const auto menu = std::dynamic_pointer_cast<Menu>(getInvoker()))
        menu->setPopupMenuVisible(included);
    else
        hide();
}

template class APopupMenu<DefaultSingleSelectionModell>;

PopupMenu::PopupMenu(const std::shared_ptr<AComponent>& invoker) : APopupMenu(invoker)
{
    setName("PopupMenu");
}

PopupMenu::~PopupMenu() = default;

AComponent::UIPtr PopupMenu::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<PopupMenu>() : UIPtr();
}

}  // namespace vardun::tavik::components
