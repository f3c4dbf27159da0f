/*
 * Joins a component tree to a native window and keeps the two at the same size and enabled state.
 * Creation takes two steps: the constructors build the root pane and hand it to the
 * implementation, then initWindow subscribes to events, which needs the self pointer that is set
 * only after construction. Requests go down to the implementation, and its open, close and bounds
 * events come back through the private handlers. Opening also enters the window in a static weak
 * set and in the toolkit's held set; closing leaves the first at once and the second after a
 * delay.
 */
#include "vardun/tavik/components/windows/Window.h"

#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/WindowFlags.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace vardun::tavik::components {

Window::Window(const Ptr& parent, std::int32_t flags) : m_parentWindow(parent)
{
    markKind(kWindowKind);
    m_rootPane = RootPane::create({});
    m_windowImpl = WindowToolkit::getDefaultToolkit()->createWindowImpl(parent ? parent->getWindowImpl()
                                                                               : AWindowImpl::Ptr());
    // Zero clears only the framed bit and leaves the implementation's other flags as they were,
    // whereas 3 replaces the whole word with framed plus resizeable.
    if (flags == 0)
        m_windowImpl->setFlag(WindowFlags::WND_FRAMED, false);
    else
        m_windowImpl->setFlags(flags);
    m_windowImpl->setRootPane(m_rootPane);
}

Window::Window(const AWindowImpl::Ptr& impl, const Ptr& parent) : m_parentWindow(parent), m_windowImpl(impl)
{
    markKind(kWindowKind);
    m_rootPane = RootPane::create({});
    // An implementation that is already open sizes and validates the root pane inside this call,
    // so the pane has to exist by now.
    m_windowImpl->setRootPane(m_rootPane);
    // Starts from the bounds the native window already has, so a bounds event with the same size
    // causes no further layout.
    AComponent::setBounds(m_windowImpl->getBounds());
}

Window::~Window()
{
    m_windowImpl.reset();
    m_rootPane.reset();
    m_parentWindow.reset();
}

Window::Ptr Window::create(const Ptr& parent, std::int32_t flags)
{
    return finishCreate(Ptr(new Window(parent, flags)));
}

Window::Ptr Window::create(const AWindowImpl::Ptr& impl, const Ptr& parent)
{
    return finishCreate(Ptr(new Window(impl, parent)));
}

// ---- component operations replaced ----------------------------------------------------------

bool Window::isVisible() const
{
    return m_windowImpl && m_windowImpl->isOpen();
}

Point2D Window::convertPointToScreen(const Point2D& point) const
{
    if (!isVisible())
        return Point2D(NONE, NONE);
    // With the window at (100, 50) the local point (10, 5) becomes (110, 55);
    // convertPointFromScreen subtracts the same origin.
    return point + getWindowLocation();
}

Point2D Window::convertPointFromScreen(const Point2D& point) const
{
    if (!isVisible())
        return Point2D(NONE, NONE);
    return point - getWindowLocation();
}

void Window::setEnabled(bool enabled)
{
    // The native state decides whether mouse input is passed on; the component state is the one
    // onWindowOpen applies again.
    if (m_windowImpl)
        m_windowImpl->setEnabled(enabled);
    AContainer::setEnabled(enabled);
}

// ---- window operations ----------------------------------------------------------------------

void Window::initWindow()
{
    addImpl(ComponentRef(std::static_pointer_cast<AComponent>(m_rootPane)), -1, {});
    // Listeners hold the window weakly. Its own implementation stores most of them, so a strong
    // pointer would close a cycle and the window would never be freed; in the parent's list it
    // would tie the child's life to the parent's.
    std::weak_ptr<Window> self = getPtr();
    if (auto parent = getParentWindow()) {
        parent->addTrackedOnCloseListener(
            [self](void*, const OnCloseEvent&) {
                if (auto window = self.lock())
                    window->onParentClose();
            },
            self);
    }
    addTrackedOnCloseListener(
        [self](void*, const OnCloseEvent&) {
            if (auto window = self.lock())
                window->onWindowClose();
        },
        self);
    addTrackedOnOpenListener(
        [self](void*, const OnOpenEvent&) {
            if (auto window = self.lock())
                window->onWindowOpen();
        },
        self);
    // The sender is named because the implementation has several, each with a method of this name.
    m_windowImpl->BoundsSender::addTrackedEventListener(
        [self](void*, const OnBoundsChanged& event) {
            if (auto window = self.lock())
                window->onNativeBoundsChanged(event);
        },
        self);
}

void Window::invalidateWindow(const Rectangle& area)
{
    if (m_windowImpl)
        m_windowImpl->invalidate(area);
}

void Window::pack()
{
    m_rootPane->invalidate();
    setWindowSize(m_rootPane->getPreferredSize());
}

void Window::open()
{
    if (isVisible())
        return;
    m_windowImpl->open();
    WindowToolkit::getDefaultToolkit()->registerWindow(getPtr());
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), vardun::com::kLockWaitDefault);
    // The set holds weak pointers and does not keep the window alive; the registration above does.
    getOpenWindows().insert(getPtr());
}

void Window::close()
{
    if (!isVisible())
        return;
    m_windowImpl->close();
    // Listeners run before the guard below is taken, so this method does not call them under the
    // tree lock. The toolkit answers this event with a delayed release, which keeps a registered
    // window alive for the rest of the method.
    m_windowImpl->fireClose();
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), vardun::com::kLockWaitDefault);
    getOpenWindows().erase(getPtr());
}

void Window::setWindowBounds(const Rectangle& bounds)
{
    // While closed, the tree is sized and laid out here. While open, only the native window is
    // told, and the component follows through onNativeBoundsChanged. A pure move leaves the size
    // equal and skips the layout.
    if (!m_windowImpl->isOpen()) {
        const Dimension size(bounds.getWidth(), bounds.getHeight());
        if (size != getSize()) {
            setSize(size);
            validate();
        }
    }
    m_windowImpl->setBounds(bounds);
}

void Window::setWindowSize(const Dimension& size)
{
    // Uses the implementation's own bounds, not getWindowBounds, which for a nested window would
    // give those of the host.
    const Rectangle bounds = m_windowImpl->getBounds();
    setWindowBounds(Rectangle(bounds.getOrigin(), size.width, size.height));
}

void Window::setWindowLocation(const Point2D& location)
{
    const Rectangle bounds = m_windowImpl->getBounds();
    setWindowBounds(Rectangle(location, bounds.getWidth(), bounds.getHeight()));
}

void Window::centerTo(Ptr other)
{
    if (!other)
        other = getParentWindow();
    if (!other)
        return;
    const Point2D location = other->getWindowLocation();
    // Half the size difference is the offset: a 300 x 200 window over an 800 x 600 one at (100,
    // 100) lands at (350, 300). A window larger than the other gets a negative offset and sticks
    // out evenly on both sides.
    const Coordinate x = location.x + (other->getWidth() - getWidth()) * 0.5;
    const Coordinate y = location.y + (other->getHeight() - getHeight()) * 0.5;
    setWindowLocation(Point2D(x, y));
}

std::shared_ptr<Panel> Window::getContentPane() const
{
    return m_rootPane->getContentPane();
}

Rectangle Window::getWindowBounds() const
{
    if (m_windowImpl->testFlag(WindowFlags::WND_NESTED))
        return m_windowImpl->getParentBounds();
    return m_windowImpl->getBounds();
}

std::thread::id Window::getThreadId() const
{
    return m_windowImpl->getThreadId();
}

void Window::setExitOnClose(bool exitOnClose)
{
    m_windowImpl->setFlag(WindowFlags::WND_EXIT_ON_CLOSE, exitOnClose);
}

bool Window::isExitOnClose() const
{
    return m_windowImpl->testFlag(WindowFlags::WND_EXIT_ON_CLOSE);
}

Window::OpenWindows& Window::getOpenWindows()
{
    static OpenWindows s_openWindows;
    return s_openWindows;
}

// ---- listeners --------------------------------------------------------------------------------

boost::signals2::connection Window::addOnOpenListener(OpenListener listener)
{
    return m_windowImpl->OpenSender::addEventListener(std::move(listener));
}

boost::signals2::connection Window::addTrackedOnOpenListener(OpenListener listener, const std::weak_ptr<void>& tracked)
{
    return m_windowImpl->OpenSender::addTrackedEventListener(std::move(listener), tracked);
}

boost::signals2::connection Window::addOnCloseListener(CloseListener listener)
{
    return m_windowImpl->CloseSender::addEventListener(std::move(listener));
}

boost::signals2::connection Window::addTrackedOnCloseListener(CloseListener listener, const std::weak_ptr<void>& tracked)
{
    return m_windowImpl->CloseSender::addTrackedEventListener(std::move(listener), tracked);
}

boost::signals2::connection Window::addMouseListener(MouseListener listener)
{
    // WindowImpl makes the creator when its native window is created and drops it on destruction.
    // A listener added before open is therefore not registered, and one added earlier is lost when
    // the window is opened again.
    if (auto* sender = m_windowImpl->getMouseEventCreator())
        return sender->addEventListener(std::move(listener));
    return {};
}

boost::signals2::connection Window::addTrackedMouseListener(MouseListener listener, const std::weak_ptr<void>& tracked)
{
    if (auto* sender = m_windowImpl->getMouseEventCreator())
        return sender->addTrackedEventListener(std::move(listener), tracked);
    return {};
}

// ---- handlers ---------------------------------------------------------------------------------

void Window::onParentClose()
{
    if (m_windowImpl)
        close();
}

// Runs for each close report, so it may ask to remove a root pane that was removed before.
void Window::onWindowClose()
{
    try {
        ui::UIManager::instance().removeLookAndFeel(m_rootPane);
    } catch (...) {
        // The UI manager may already be gone at exit; a closing window has nothing left to tell it.
    }
}

void Window::onWindowOpen()
{
    // Looks like a no-op but passes the component's enabled state to the native window that has
    // just been created.
    setEnabled(isEnabled());
}

void Window::onNativeBoundsChanged(const OnBoundsChanged& event)
{
    // Only the size is used; WindowImpl reports its origin as (0, 0). Nothing is sent back to the
    // native window, so a native resize cannot loop.
    const Dimension size(event.bounds.getWidth(), event.bounds.getHeight());
    if (size != getSize()) {
        setSize(size);
        validate();
    }
}

void runMainLoop()
{
    WindowToolkit::getDefaultToolkit()->mainLoop();
}

}  // namespace vardun::tavik::components
