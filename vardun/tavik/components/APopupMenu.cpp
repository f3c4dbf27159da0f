#include "vardun/tavik/components/APopupMenu.h"

#include <algorithm>

#include "vardun/com/TimedLock.h"
#include "vardun/tavik/components/MenuSelectionManager.h"
#include "vardun/tavik/components/WindowToolkit.h"
#include "vardun/tavik/components/MenuItem.h"
#include "vardun/tavik/components/Panel.h"
#include "vardun/tavik/components/PopupMenu.h"
#include "vardun/tavik/components/Window.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/components/ui/DefaultMenuLayout.h"

namespace vardun::tavik::components {

namespace {
constexpr std::int64_t kTreeLockWait = 30'000'000;  // microseconds
}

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
void APopupMenu<SelectionModel>::createWindowOnFirstShow()
{
    auto self = std::dynamic_pointer_cast<AContainer>(AComponent::getPtr());
    setLayout(ui::DefaultMenuLayout::create(self, 1));
    std::shared_ptr<Window> parent;
    if (const auto invoker = getInvoker())
        parent = invoker->template getFirstContainer<Window>();
    m_window = createWindow(parent);
    m_window->setWindowLocation(m_popupLocation);
    if (parent && !std::dynamic_pointer_cast<Menu>(getInvoker()))
        closeOnOutsidePress(parent);
    const std::weak_ptr<AComponent> tracked = self;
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
void APopupMenu<SelectionModel>::closeOnOutsidePress(const std::shared_ptr<Window>& parent)
{
    const std::weak_ptr<AComponent> tracked = AComponent::getPtr();
    parent->addTrackedMouseListener(
        [this](void*, const events::MouseEvent& event) {
            if (event.getType() != events::TAVIK_MOUSE_PRESSED || m_justShown || !isPopupVisible())
                return;
            auto& manager = MenuSelectionManager::defaultManager();
            const auto self = std::dynamic_pointer_cast<IMenuElement>(AComponent::getPtr());
            const MenuPath path = manager.getSelectedPath();
            if (std::find(path.begin(), path.end(), self) != path.end())
                manager.clearSelectedPath();
        },
        tracked);
}

template <class SelectionModel>
void APopupMenu<SelectionModel>::show(const Point2D& screenPoint)
{
    ShowingSender::fireEvent(static_cast<void*>(this), popupEvents::BeforeShowingEvent{});
    setPopupLocation(screenPoint);
    if (!m_window)
        createWindowOnFirstShow();
    attachToWindow();
    m_window->pack();
    m_window->open();
    // The press that opened the popup may still be on its way to the parent window's listeners.
    m_justShown = true;
    const std::weak_ptr<AComponent> tracked = AComponent::getPtr();
    WindowToolkit::getDefaultToolkit()->invokeLater([this] { m_justShown = false; }, 0, tracked);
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
