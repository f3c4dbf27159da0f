#pragma once
// Joins a native window with the toolkit: WindowImpl<X11WindowImpl, X11BufferedDraw> is the native
// implementation the X11 toolkit hands out. It fills in the native window's steps (mouse input,
// creation, destruction, bounds changes, drawing), implements the AWindowImpl contract by forwarding
// to the native part, keeps the root pane the window shows, draws it through the double buffer and
// feeds mouse input to a mouse event creator cloned from the toolkit's prototype; every press is
// first announced to the toolkit's press listeners.
//
// Ownership: always in a shared pointer made by create or createNested. Window thread only;
// getThreadId from any thread.

#include <memory>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/events/MouseEventCreator.h"
#include "vardun/tavik/components/windows/AWindowImpl.h"
#include "vardun/tavik/components/windows/WindowFlags.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace vardun::tavik::components {

template <class Native, class Buffered>
class WindowImpl : public Native, public Buffered, public AWindowImpl {
public:
    using Ptr = std::shared_ptr<WindowImpl>;

    /// A closed implementation owned by `parent` (may be empty).
    static Ptr create(const AWindowImpl::Ptr& parent)
    {
        Ptr impl(new WindowImpl());
        impl->Native::setSelf(impl);
        impl->m_parent = parent;
        return impl;
    }

    /// An implementation whose native window is created at once inside the host window held by
    /// `host`. Creation failures pass through; no implementation is returned then.
    static Ptr createNested(const vardun::com::ArbitraryType::Ptr& host, const Rectangle& bounds)
    {
        Ptr impl(new WindowImpl());
        impl->Native::createNativeNestedWindow(host, bounds);
        impl->Native::setSelf(impl);
        impl->Native::setFlag(WindowFlags::WND_NESTED, true);
        return impl;
    }

    ~WindowImpl() override
    {
        m_mouseEventCreator.reset();
        m_rootPane.reset();
        m_parent.reset();
    }

    // ---- AWindowImpl --------------------------------------------------------------------------
    MouseSender* getMouseEventCreator() override { return m_mouseEventCreator.get(); }
    void open() override
    {
        if (Native::testFlag(WindowFlags::WND_NESTED))
            return;
        Native::openDeferred(std::dynamic_pointer_cast<Native>(m_parent.lock()));
    }
    void close() override { Native::closeDeferred(); }
    void setBounds(const Rectangle& bounds) override { Native::setBounds(bounds); }
    void* getNativeHandle() override { return reinterpret_cast<void*>(Native::getNativeWindow()); }
    Rectangle getBounds() override { return Native::getBounds(); }
    Rectangle getParentBounds() override { return Native::getParentBounds(); }
    Coordinate getBorderWidth() override { return Native::getBorderWidth(); }
    void setEnabled(bool enabled) override { Native::setEnabled(enabled); }
    bool isEnabled() override { return Native::isEnabled(); }
    void invalidate(const Rectangle&) override { Native::invalidate(); }
    void setRootPane(const std::shared_ptr<RootPane>& rootPane) override
    {
        m_rootPane = rootPane;
        if (isOpen())
            initRootPane();
    }
    void setFlag(int flag, bool on) override { Native::setFlag(flag, on); }
    void setFlags(int flags) override { Native::setFlags(flags); }
    bool testFlag(int flag) override { return Native::testFlag(flag); }
    bool isOpen() override { return Native::isOpen(); }
    void setTitle(const std::string& title) override { Native::setTitle(title); }
    std::string getTitle() override { return Native::getTitle(); }
    std::thread::id getThreadId() override { return m_threadId; }

    std::shared_ptr<RootPane> getRootPane() const { return m_rootPane; }

protected:
    WindowImpl() : m_threadId(std::this_thread::get_id()) {}

    // ---- native steps -------------------------------------------------------------------------
    void mousePressed(int x, int y, int buttons) override
    {
        // Told first, also in a disabled window: a press outside the open menus closes them.
        WindowToolkit::getDefaultToolkit()->notifyPress(
            events::MouseEvent(m_rootPane, Point2D(x, y), buttons, events::TAVIK_MOUSE_PRESSED));
        if (acceptsMouse())
            m_mouseEventCreator->createPressEvent(x, y, buttons);
    }
    void mouseReleased(int x, int y, int buttons) override
    {
        if (acceptsMouse())
            m_mouseEventCreator->createReleaseEvent(x, y, buttons);
    }
    void mouseMoved(int x, int y) override
    {
        if (acceptsMouse())
            m_mouseEventCreator->createMoveEvent(x, y);
    }
    void mouseWheelMoved(int x, int y, float rotation) override
    {
        if (acceptsMouse())
            m_mouseEventCreator->createWheelEvent(x, y, rotation);
    }
    void mouseLeft() override
    {
        // Also in a disabled window: a modal box opened over it takes the pointer, and what it was
        // over must not stay highlighted.
        if (m_mouseEventCreator)
            m_mouseEventCreator->createLeaveEvent();
    }
    void onCreated() override
    {
        if (m_rootPane)
            initRootPane();
        fireOpen();
    }
    void onDestroyed() override
    {
        Buffered::releaseRoot();
        if (m_rootPane)
            m_rootPane->setSurface({});
        fireClose();
        m_mouseEventCreator.reset();
    }
    void boundsUpdated() override
    {
        const Rectangle bounds = Native::getBounds();
        const Dimension size(bounds.getWidth(), bounds.getHeight());
        if (m_rootPane && m_rootPane->getSize() != size) {
            m_rootPane->setSize(size);
            Buffered::attachRoot(m_rootPane);
            m_rootPane->invalidate();
        }
        fireBounds(Rectangle(0, 0, size.width, size.height));
    }
    void draw(const ISurface::Ptr& surface) override { Buffered::draw(surface); }

private:
    bool acceptsMouse() { return Native::isEnabled() && m_mouseEventCreator != nullptr; }

    void initRootPane()
    {
        const Rectangle bounds = Native::getBounds();
        m_rootPane->setSize(Dimension(bounds.getWidth(), bounds.getHeight()));
        Buffered::attachRoot(m_rootPane);
        m_rootPane->validate();
        auto prototype = WindowToolkit::getDefaultToolkit()->getMouseEventCreatorPrototype();
        if (!prototype)
            throw vardun::com::exceptions::IllegalStateException(
                "MouseEventCreatorPrototype == NULL", "vardun/tavik/components/windowimpl/WindowImpl", "224");
        m_mouseEventCreator = prototype->clone();
        m_mouseEventCreator->setRoot(m_rootPane);
    }

    std::weak_ptr<AWindowImpl> m_parent;
    std::shared_ptr<RootPane> m_rootPane;
    std::thread::id m_threadId;
    std::shared_ptr<events::MouseEventCreator> m_mouseEventCreator;
};

}  // namespace vardun::tavik::components
