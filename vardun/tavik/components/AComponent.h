#pragma once
// Base of every element of the toolkit's component tree. It holds the state all components share
// (bounds, size hints, visibility, paints, font, name, UI delegate, client properties, event mask),
// publishes every change of it as a PropertyChanged event, and guards structural and geometric
// changes with its own recursive timed tree lock.
//
// Ownership: components live in shared pointers. A container owns its children; a component keeps
// only weak pointers to itself and to its parent. Lock order: a component's tree lock is taken
// before its parent's (changes travel up the tree with the child's lock held); searches down the
// tree take locks from the root down. Window thread, except where a comment says otherwise.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "vardun/com/ArbitraryType.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/com/events/PropertyChanged.h"
#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/drawing/Font.h"
#include "vardun/tavik/drawing/IDrawContext.h"
#include <utility>

#include "vardun/tavik/components/events/HierarchyEvent.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/drawing/IDrawable.h"
#include "vardun/tavik/drawing/IPattern.h"
#include "vardun/tavik/drawing/ISurface.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {

namespace ui {
class AComponentUI;
class ALookAndFeel;
}  // namespace ui

class AContainer;
class HitStrategy;
class IBorder;
class PopupMenu;
class RootPane;

class AComponent : public IDrawable,
                   public vardun::com::events::EventSender<vardun::com::events::PropertyChanged>,
                   public vardun::com::events::EventSender<events::MouseEvent>,
                   public vardun::com::events::EventSender<events::HierarchyEvent> {
public:
    using Ptr = std::shared_ptr<AComponent>;
    using ContextPtr = std::shared_ptr<IDrawContext>;
    using UIPtr = std::shared_ptr<ui::AComponentUI>;
    using LookAndFeelPtr = std::shared_ptr<ui::ALookAndFeel>;
    using PatternPtr = std::shared_ptr<IPattern>;
    using TreeLock = std::recursive_timed_mutex;
    using PropertySender = vardun::com::events::EventSender<vardun::com::events::PropertyChanged>;
    using MouseSender = vardun::com::events::EventSender<events::MouseEvent>;
    using HierarchySender = vardun::com::events::EventSender<events::HierarchyEvent>;

    // Property names of the PropertyChanged events.
    static constexpr const char* kName = "name";
    static constexpr const char* kForeground = "foreground";
    static constexpr const char* kBackground = "background";
    static constexpr const char* kPreferredSize = "preferredSize";
    static constexpr const char* kMaximumSize = "maximumSize";
    static constexpr const char* kMinimumSize = "minimumSize";
    static constexpr const char* kFocusable = "focusable";
    static constexpr const char* kUI = "ui";
    static constexpr const char* kBorder = "border";
    static constexpr const char* kEnabled = "enabled";
    static constexpr const char* kVisibility = "visibility";
    static constexpr const char* kClientProperty = "client_property";
    static constexpr const char* kSize = "size";
    static constexpr const char* kFont = "font";
    static constexpr const char* kOpaque = "opaque";
    static constexpr const char* kComponentPopupMenu = "componentPopupMenu";
    static constexpr const char* kAlignmentX = "alignmentX";
    static constexpr const char* kAlignmentY = "alignmentY";
    static constexpr const char* kTooltip = "tooltip";
    static constexpr const char* kIcon = "icon";
    static constexpr const char* kEnabledEvents = "enabled events";
    static constexpr const char* kHitStrategy = "hit strategy";

    // Event mask bits.
    static constexpr std::uint32_t kMouseEvents = 1;
    static constexpr std::uint32_t kMouseWheelEvents = 2;

    /// Largest width and height a component without a maximum size hint accepts.
    static constexpr Coordinate kDefaultMaximumExtent = 9999;

    AComponent();
    virtual ~AComponent();
    AComponent(const AComponent&) = delete;
    AComponent& operator=(const AComponent&) = delete;

    /// Makes a component of class T the way every concrete class does: allocate, store the weak self
    /// pointer, then run postConstructor.
    template <class T, class... Args>
    static std::shared_ptr<T> createComponent(Args&&... args)
    {
        std::shared_ptr<T> component(new T(std::forward<Args>(args)...));
        component->m_self = component;
        component->postConstructor();
        return component;
    }

    /// The component's own shared pointer; empty before create stored it and once the last owner let go.
    Ptr getPtr() const { return m_self.lock(); }

    // ---- drawing entry points (drawable) ------------------------------------------------------

    /// Draws the component (own content, then border, then its children: none for a plain component)
    /// when it has a positive size and is in a window.
    void draw(const ContextPtr& context) override;
    /// Held by a component that draws other components (its children, outside of drawChildren) once
    /// it knows it lies in a window with a redraw manager: what it draws meanwhile lies in that
    /// window, and is drawn without asking again. Window thread, on the stack.
    class DrawingInWindow {
    public:
        DrawingInWindow() noexcept;
        ~DrawingInWindow();
        DrawingInWindow(const DrawingInWindow&) = delete;
        DrawingInWindow& operator=(const DrawingInWindow&) = delete;
    };
    virtual Rectangle getBoundingBox(const ContextPtr& context);
    /// "[" + paramString + "]".
    virtual std::string toString() const;
    std::string toString() override { return std::as_const(*this).toString(); }
    /// Whether a visible child covers `rectangle`; false for a plain component.
    virtual bool isRectangleObscured(const Rectangle& rectangle);
    /// "name,x,y,wxh" followed by ",invalid", ",hidden", ",disabled" where they apply.
    virtual std::string paramString() const;

    // ---- UI delegate ------------------------------------------------------------------------

    /// The delegate the look and feel makes for this component's class; empty for the base class.
    virtual UIPtr createUI(const LookAndFeelPtr& lookAndFeel);
    /// Replaces the delegate, lets it install itself, revalidates, redraws and fires "ui".
    virtual void setUI(const UIPtr& ui);
    /// Takes the delegate of `lookAndFeel` unless the delegate is fixed or the look and feel is empty.
    virtual void installUI(const LookAndFeelPtr& lookAndFeel);
    /// Called first by disable and hide.
    virtual void beforeDisableOrHide() {}
    /// Asks the parent to redraw the old area and redraws the component, when it is showing.
    virtual void boundsChanged(const Rectangle& oldBounds);
    /// Lets the parent invalidate itself when it is valid.
    virtual void invalidateParent();
    /// Called by putClientProperty after the store changed.
    virtual void clientPropertyChanged(const std::string& key, const vardun::com::ArbitraryType::Ptr& oldValue,
                                       const vardun::com::ArbitraryType::Ptr& newValue);
    /// Run once by create after the self pointer is set; concrete classes build their contents here.
    virtual void postConstructor() {}
    /// Delivers `event` to the mouse listeners and consumes it, or forwards it to the parent when the
    /// mask refuses it. True when a component's listeners got it.
    virtual bool processMouseEvent(events::MouseEvent& event);
    /// 1; containers add their descendants.
    virtual int countHierarchyMembers() const { return 1; }
    /// Sends a HierarchyEvent of type 1, 4 or 16 to the hierarchy listeners; false for other types.
    virtual bool createHierarchyEvents(int type, const Ptr& changed, const std::shared_ptr<AContainer>& changedParent,
                                       std::uint32_t changeFlags);
    virtual void invalidateIfValid();
    /// Stores the text, fires "tooltip", then registers the component with getTooltipManager()
    /// (unregisters it for the empty text).
    virtual void setTooltipText(const std::string& text);
    virtual const std::string& getTooltipText() const { return m_tooltip; }
    /// Writes toString and a line end, then flushes.
    virtual void print(std::ostream& stream) const;
    /// The outermost container above (or at) this component.
    virtual std::shared_ptr<AContainer> getRoot() const;
    /// Pins `ui`: installUI leaves it alone from then on. An empty pointer does nothing.
    virtual void setCustomUI(const UIPtr& ui);
    virtual void setFont(const Font& font);
    virtual bool isFontSet() const { return (m_flags & kFontSetBit) != 0; }
    virtual const Font& getFont() const { return m_font; }
    /// Drops the delegate and the fixed flag, revalidates, redraws and fires "ui".
    virtual void removeUI();
    virtual void uninstallUI() { removeUI(); }
    /// True while this component or an ancestor draws into an off-screen buffer.
    virtual bool isBufferDrawing() const;
    virtual bool contains(Coordinate x, Coordinate y) { return contains(Point2D(x, y)); }
    /// Hit test in component coordinates: hit strategy, else UI delegate, else the bounds.
    virtual bool contains(const Point2D& point);

    // ---- geometry ---------------------------------------------------------------------------

    virtual const Rectangle& getBounds() const { return m_bounds; }
    virtual Coordinate getAlignmentX() const { return m_alignmentX; }
    virtual Coordinate getAlignmentY() const { return m_alignmentY; }
    /// Stored as a float; no range check.
    virtual void setAlignmentX(Coordinate value);
    virtual void setAlignmentY(Coordinate value);
    /// This component when it contains `point`, else empty.
    virtual Ptr getComponentAt(const Point2D& point);
    virtual Ptr getComponentAt(Coordinate x, Coordinate y) { return getComponentAt(Point2D(x, y)); }
    virtual Coordinate getHeight() const { return m_bounds.getHeight(); }
    virtual const Point2D& getLocation() const { return m_bounds.getOrigin(); }
    virtual Dimension getMaximumSize();
    virtual Dimension getMinimumSize();
    virtual const std::string& getName() const { return m_name; }
    virtual std::shared_ptr<AContainer> getParent() const { return m_parent.lock(); }
    virtual Dimension getPreferredSize();
    virtual Dimension getSize() const { return Dimension(m_bounds.getWidth(), m_bounds.getHeight()); }
    virtual Coordinate getWidth() const { return m_bounds.getWidth(); }
    virtual Coordinate getX() const { return m_bounds.getX(); }
    virtual Coordinate getY() const { return m_bounds.getY(); }
    /// The outermost root pane above (or at) this component.
    virtual std::shared_ptr<RootPane> getRootPane() const;
    /// The delegate's baseline, -1 without one. Negative extents raise IllegalArgumentException.
    virtual Coordinate getBaseline(Coordinate width, Coordinate height) const;
    virtual std::shared_ptr<IBorder> getBorder() const { return m_border; }
    /// A context for drawing outside a paint pass: the parent's, moved to this component and clipped
    /// to it; empty when no ancestor gives one.
    virtual ContextPtr getDrawContext();
    /// The colour of getBackground, or the NONE colour.
    virtual ColorRGBA getBackgroundColor() const;
    virtual ColorRGBA getForegroundColor() const;
    /// The component's background, else its parent's.
    virtual PatternPtr getBackground() const;
    virtual PatternPtr getForeground() const;
    virtual TreeLock& getTreeLock() const { return m_treeLock; }
    /// Left and top at the origin, right and bottom at the far corner; zeros without a border.
    virtual Rectangle getInsets() const;
    virtual void invalidate();
    virtual bool isDisplayable() const;
    virtual bool isEnabled() const { return m_enabled; }
    virtual bool isOpaque() const { return (m_flags & kOpaqueBit) != 0; }
    virtual bool isShowing() const;
    virtual bool isValid() const { return m_valid; }
    virtual bool isVisible() const { return m_visible; }
    virtual bool isMaximumSizeSet() const { return m_maximumSizeSet; }
    virtual bool isMinimumSizeSet() const { return m_minimumSizeSet; }
    virtual bool isPreferredSizeSet() const { return m_preferredSizeSet; }
    /// Nothing for a plain component; containers draw their children.
    virtual void drawChildren(const ContextPtr& context);
    /// True when drawing the component puts nothing on the screen, whatever it holds: its container
    /// may leave the drawing out. False unless a kind knows it draws nothing.
    virtual bool drawsNothing() const { return false; }
    /// Asks the window's redraw manager to redraw `rectangle`; draws nothing itself. An area that no
    /// paint could show (see isAreaInSight) is not asked for.
    virtual void redraw(const Rectangle& rectangle);
    virtual void redraw();
    virtual void drawBorder(const ContextPtr& context);
    virtual void drawComponent(const ContextPtr& context);
    virtual bool isRecursivelyVisible() const;
    /// Prepares `context` with the component's colours and font.
    virtual ContextPtr getComponentGraphics(const ContextPtr& context) const;
    virtual void setOpaque(bool opaque);
    /// The NONE point when hidden.
    virtual Point2D convertPointToScreen(const Point2D& point) const;
    virtual Point2D convertPointFromScreen(const Point2D& point) const;
    virtual void doLayout() {}
    /// Invalidates the component and has its window validate it.
    virtual void revalidate();
    /// Without change nothing happens; a size change invalidates; fires "size" (old, new bounds).
    virtual void setBounds(const Rectangle& bounds);
    virtual void setBounds(Coordinate x, Coordinate y, Coordinate width, Coordinate height)
    {
        setBounds(Rectangle(x, y, width, height));
    }
    virtual void setEnabled(bool enabled);
    virtual void setFocusable(bool focusable);
    virtual void setLocation(const Point2D& point);
    virtual void setLocation(Coordinate x, Coordinate y) { setLocation(Point2D(x, y)); }
    virtual void setName(const std::string& name);
    virtual void setSize(Coordinate width, Coordinate height) { setSize(Dimension(width, height)); }
    virtual void setSize(const Dimension& size);
    virtual void setVisible(bool visible);
    virtual void setBorder(const std::shared_ptr<IBorder>& border);
    virtual void setBackground(const PatternPtr& pattern);
    virtual void setBackgroundColor(const ColorRGBA& colour);
    virtual void setForeground(const PatternPtr& pattern);
    virtual void setForegroundColor(const ColorRGBA& colour);
    virtual bool isBackgroundSet() const { return m_background != nullptr; }
    virtual bool isForegroundSet() const { return m_foreground != nullptr; }
    virtual void setPreferredSize(const Dimension& size);
    virtual void setMinimumSize(const Dimension& size);
    virtual void setMaximumSize(const Dimension& size);
    /// Lays the component out when invalid and marks it valid.
    virtual void validate();
    virtual void paint(const ContextPtr& context) { draw(context); }
    /// Fills `rectangle` with the part of the component that its ancestors leave visible.
    virtual void computeVisibleRect(Rectangle& rectangle) const;
    virtual void enableEvents(std::uint32_t mask);
    virtual void disableEvents(std::uint32_t mask);
    virtual std::uint32_t getEventMask() const { return m_eventMask; }
    /// Hands a copy of `event`, moved into the parent's coordinates, to the parent's component rule.
    virtual bool forwardMouseEvent(const events::MouseEvent& event);
    /// Passes the request to the parent in its coordinates; viewports scroll.
    virtual void scrollRectToVisible(const Rectangle& rectangle);
    virtual void setInheritsPopupMenu(bool inherits);
    virtual bool getInheritsPopupMenu() const { return (m_flags & kInheritsPopupMenuBit) != 0; }
    virtual void setComponentPopupMenu(const std::shared_ptr<PopupMenu>& menu);
    /// The own menu, else (when inheriting) the parent's.
    virtual std::shared_ptr<PopupMenu> getComponentPopupMenu() const;
    virtual void setMouseWheelEventsEnabled(bool enabled);
    virtual bool isMouseWheelEventsEnabled() const { return (m_eventMask & kMouseWheelEvents) != 0; }
    virtual void setMouseEventsEnabled(bool enabled);
    virtual bool isMouseEventsEnabled() const { return (m_eventMask & kMouseEvents) != 0; }
    /// The thread that owns the native window of the component's window: the answer of the root of
    /// the tree (a window answers for itself); a default id (0) outside any window. Script code
    /// compares it with the calling thread before it touches a component.
    virtual std::thread::id getThreadId() const;

    // ---- non-virtual members ----------------------------------------------------------------

    UIPtr getUI() const { return m_ui; }
    std::shared_ptr<ISurface> getIcon() const { return m_icon; }
    /// Stores the icon, fires "icon", invalidates and redraws.
    void setIcon(const std::shared_ptr<ISurface>& icon);
    bool isUIFixed() const { return m_uiFixed; }

    vardun::com::ArbitraryType::Ptr getClientProperty(const std::string& key) const;
    /// Stores, replaces or (with an empty value) removes a client property; fires "client_property".
    void putClientProperty(const std::string& key, const vardun::com::ArbitraryType::Ptr& value);
    template <class T>
    bool getClientProperty(const std::string& key, T& out) const
    {
        return vardun::com::ArbitraryType::get(getClientProperty(key), out);
    }
    template <class T>
    void putClientProperty(const std::string& key, const T& value)
    {
        putClientProperty(key, vardun::com::ArbitraryType::create<T>(value));
    }

    /// Sends PropertyChanged(name, old, new) to the property listeners with this component as source.
    template <class T>
    void firePropertyChanged(const std::string& name, const T& oldValue, const T& newValue)
    {
        PropertySender::fireEvent(static_cast<void*>(this), vardun::com::events::PropertyChanged(name, oldValue, newValue));
    }
    /// Sends `event` straight to the mouse listeners, bypassing the event mask.
    void fireMouseEvent(const events::MouseEvent& event) { MouseSender::fireEvent(static_cast<void*>(this), event); }

    boost::signals2::connection addPropertyChangeListener(PropertySender::Listener listener)
    {
        return PropertySender::addEventListener(std::move(listener));
    }
    boost::signals2::connection addMouseListener(MouseSender::Listener listener)
    {
        return MouseSender::addEventListener(std::move(listener));
    }
    boost::signals2::connection addHierarchyListener(HierarchySender::Listener listener)
    {
        return HierarchySender::addEventListener(std::move(listener));
    }

    void setHitStrategy(const std::shared_ptr<HitStrategy>& strategy);
    std::shared_ptr<HitStrategy> getHitStrategy() const { return m_hitStrategy; }

    /// The nearest validate root above the component; empty when an undisplayable ancestor or the
    /// end of the chain comes first.
    std::shared_ptr<AContainer> getValidateRoot() const;
    Rectangle getVisibleRect() const;
    /// Whether some of `rectangle` (this component's coordinates) lies within the component and
    /// within each container above it, each clipping it to its own bounds as the redraw manager does
    /// when it paints: false for an area that lies wholly in a part of a viewport's view that is
    /// scrolled out of sight. A change that brings such an area into sight (a scroll, a move, a
    /// larger container) redraws it itself. One walk up the tree; reads only bounds and parents.
    bool isAreaInSight(const Rectangle& rectangle) const;
    /// Draws the component now through its window's redraw manager.
    void drawImmediately(const ContextPtr& context);
    /// The redraw manager's entry into a component that it has clipped to `rectangle`.
    void drawToOffscreen(const ContextPtr& context, const Rectangle& rectangle, const Point2D& farCorner);
    bool isDrawingTile() const { return (m_flags & kDrawingTileBit) != 0; }

    void enable();
    void disable();
    void show();
    void hide();

    /// This component as a root pane; empty when it is none.
    std::shared_ptr<RootPane> asRootPane() const;
    /// The look and feel the UI manager holds for this component as a root pane; empty otherwise.
    LookAndFeelPtr getLookAndFeel() const;

    /// The component itself when it is a container of class T, else the nearest such ancestor.
    template <class T>
    std::shared_ptr<T> getFirstContainer() const;

    /// What a component is, marked once by the constructors of these kinds (and never changed, so
    /// any thread may read it): the walks up to a container, a window or a root pane (every redraw
    /// request makes them) test a bit, not a cast.
    static constexpr std::uint8_t kContainerKind = 0x1;
    static constexpr std::uint8_t kWindowKind = 0x2;
    static constexpr std::uint8_t kRootPaneKind = 0x4;
    bool isKind(std::uint8_t kind) const { return (m_kind & kind) != 0; }

protected:
    void markKind(std::uint8_t kind) { m_kind = std::uint8_t(m_kind | kind); }
    /// For create functions that must run steps between storing the self pointer and postConstructor.
    void setSelfPointer(const Ptr& self) { m_self = self; }
    /// Changes the font value alone, for constructors: no event, and the font still counts as not set.
    void initFont(const Font& font) { m_font = font; }

    /// The size-hint rules of this class, whatever a subclass overrides.
    Dimension componentMinimumSize();
    Dimension componentPreferredSize();
    Dimension componentMaximumSize();

    /// Stored hints, for subclasses that keep their own caches in them.
    Dimension m_maximumSize{0, 0};
    Dimension m_minimumSize{0, 0};
    Dimension m_preferredSize{0, 0};

private:
    friend class AContainer;

    static constexpr std::uint32_t kBufferDrawingBit = 0x2;
    static constexpr std::uint32_t kDrawingTileBit = 0x4;
    static constexpr std::uint32_t kOpaqueBit = 0x8;
    static constexpr std::uint32_t kDrawingImmediatelyBit = 0x2000;
    static constexpr std::uint32_t kFontSetBit = 0x8000;
    static constexpr std::uint32_t kInheritsPopupMenuBit = 0x800000;

    void setParent(const std::shared_ptr<AContainer>& parent);
    /// The first container of the upward walks: this component when it is a container, else its parent.
    std::shared_ptr<AContainer> firstContainer() const;

    Font m_font{"arial", 11, Font::Slant::NORMAL, Font::Weight::NORMAL};
    std::weak_ptr<AComponent> m_self;
    std::weak_ptr<AContainer> m_parent;
    Rectangle m_bounds{0, 0, 0, 0};
    PatternPtr m_foreground;
    PatternPtr m_background;
    std::uint8_t m_kind = 0;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_uiFixed = false;
    UIPtr m_ui;
    std::shared_ptr<IBorder> m_border;
    std::shared_ptr<PopupMenu> m_popupMenu;
    std::string m_tooltip;
    std::shared_ptr<ISurface> m_icon;
    std::uint32_t m_flags = 0;
    std::uint32_t m_eventMask = 0;
    std::unordered_map<std::string, vardun::com::ArbitraryType::Ptr> m_clientProperties;
    bool m_valid = false;
    std::string m_name;
    bool m_nameSet = false;
    bool m_focusable = true;
    // Guards the component's geometry, visibility, delegate and layout state; any thread that touches
    // components (window, timer, script threads) takes it with the timed-lock rule.
    mutable TreeLock m_treeLock;
    // Guards the name only.
    mutable TreeLock m_nameLock;
    bool m_minimumSizeSet = false;
    bool m_preferredSizeSet = false;
    bool m_maximumSizeSet = false;
    float m_alignmentX = 0.5f;
    float m_alignmentY = 0.5f;
    std::shared_ptr<HitStrategy> m_hitStrategy;
};

}  // namespace vardun::tavik::components

// Containers complete the picture (and define getFirstContainer).
#include "vardun/tavik/components/AContainer.h"
