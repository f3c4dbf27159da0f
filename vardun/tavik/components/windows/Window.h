#pragma once
// The toolkit's top-level window: the component at the top of a tree shown in a native window of its
// own. Its only child is its RootPane; content goes into the root pane's content pane. Behind it
// stands an AWindowImpl made by the window toolkit, which the window owns: it hands it the root pane,
// opens and closes it, forwards bounds, flags and the enabled state, and follows its open, close and
// bounds events (listeners registered here receive the implementation as the source).
//
// Lifecycle: made by create (self pointer, postConstructor, then initWindow). open registers the
// window with the toolkit, which holds it until 50 ms after its close event. A window closed with
// close reports OnCloseEvent twice: at once, and when its native window is destroyed. A window with a
// parent window closes when the parent closes. Window thread only; getThreadId from any thread.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/components/windows/AWindowImpl.h"

namespace vardun::tavik::components {

class Panel;
class RootPane;

class Window : public AContainer {
public:
    using Ptr = std::shared_ptr<Window>;
    using OpenWindows = std::set<std::weak_ptr<Window>, std::owner_less<std::weak_ptr<Window>>>;
    using OpenListener = AWindowImpl::OpenSender::Listener;
    using CloseListener = AWindowImpl::CloseSender::Listener;
    using MouseListener = AWindowImpl::MouseSender::Listener;

    /// A window whose native implementation comes from the default toolkit. Flags 0 make a plain
    /// (unframed) window; other flags replace the native flag word.
    static Ptr create(const Ptr& parent, std::int32_t flags);
    /// A window around an existing native implementation (a nested one, from the toolkit).
    static Ptr create(const AWindowImpl::Ptr& impl, const Ptr& parent);
    ~Window() override;

    Ptr getPtr() const { return std::dynamic_pointer_cast<Window>(AComponent::getPtr()); }

    // ---- component operations replaced ------------------------------------------------------
    std::shared_ptr<AContainer> getRoot() const override { return AContainer::getPtr(); }
    std::shared_ptr<AContainer> getParent() const override { return {}; }
    /// True exactly while the native window exists.
    bool isVisible() const override;
    /// The NONE point while the window is not open; otherwise relative to the client area's screen origin.
    Point2D convertPointToScreen(const Point2D& point) const override;
    Point2D convertPointFromScreen(const Point2D& point) const override;
    void setEnabled(bool enabled) override;

    // ---- window operations ------------------------------------------------------------------
    virtual void initWindow();
    /// Asks the native window to repaint. Any thread: the native side only flags work.
    virtual void invalidateWindow(const Rectangle& area);
    virtual Ptr getParentWindow() const { return m_parentWindow.lock(); }
    /// Sizes the window to the root pane's preferred size.
    virtual void pack();
    virtual void open();
    virtual void close();
    virtual void setWindowBounds(const Rectangle& bounds);
    virtual void setWindowSize(const Dimension& size);
    virtual void setWindowLocation(const Point2D& location);
    virtual bool isOpen() const { return isVisible(); }
    /// Centres the window over `other`, or over the parent window when `other` is empty.
    virtual void centerTo(Ptr other);

    AWindowImpl::Ptr getWindowImpl() const { return m_windowImpl; }
    std::shared_ptr<RootPane> getRootPane() const { return m_rootPane; }
    std::shared_ptr<Panel> getContentPane() const;
    /// The host window's bounds for a nested window, else the native window's own.
    Rectangle getWindowBounds() const;
    /// The origin of getWindowBounds (the screen position of the client area).
    Point2D getWindowLocation() const { return getWindowBounds().getOrigin(); }
    /// The thread that made the native implementation. Any thread.
    std::thread::id getThreadId() const override;
    void setExitOnClose(bool exitOnClose);
    bool isExitOnClose() const;
    static OpenWindows& getOpenWindows();

    boost::signals2::connection addOnOpenListener(OpenListener listener);
    boost::signals2::connection addTrackedOnOpenListener(OpenListener listener, const std::weak_ptr<void>& tracked);
    boost::signals2::connection addOnCloseListener(CloseListener listener);
    boost::signals2::connection addTrackedOnCloseListener(CloseListener listener, const std::weak_ptr<void>& tracked);
    /// Empty connection while the native window has no mouse event creator.
    boost::signals2::connection addMouseListener(MouseListener listener);
    boost::signals2::connection addTrackedMouseListener(MouseListener listener, const std::weak_ptr<void>& tracked);

protected:
    friend class AComponent;
    Window(const Ptr& parent, std::int32_t flags);
    Window(const AWindowImpl::Ptr& impl, const Ptr& parent);

    template <class T>
    static std::shared_ptr<T> finishCreate(std::shared_ptr<T> window)
    {
        window->setSelfPointer(window);
        window->postConstructor();
        window->initWindow();
        return window;
    }

private:
    void onParentClose();
    void onWindowClose();
    void onWindowOpen();
    void onNativeBoundsChanged(const OnBoundsChanged& event);

    std::weak_ptr<Window> m_parentWindow;
    std::shared_ptr<RootPane> m_rootPane;
    AWindowImpl::Ptr m_windowImpl;
};

/// Runs the default toolkit's loop.
void runMainLoop();

}  // namespace vardun::tavik::components
