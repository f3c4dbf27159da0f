#include "vardun/tavik/components/AComponent.h"

#include <cmath>
#include <ostream>
#include <sstream>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/CellRendererPane.h"
#include "vardun/tavik/components/HitStrategy.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/ScratchGraphics.h"
#include "vardun/tavik/components/UiTrace.h"
#include "vardun/tavik/components/borders/IBorder.h"
#include "vardun/tavik/components/tooltips/ITooltipManager.h"
#include "vardun/tavik/components/ui/AComponentUI.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/IRedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/geometry/detail/RectangleUnion.h"

namespace vardun::tavik::components {

using vardun::com::ArbitraryType;
using vardun::com::kLockWaitDefault;

namespace {

/// A dimension counts as given when either extent differs from +infinity (NaN counts as given).
bool isGiven(const Dimension& size)
{
    return size.width != NONE || size.height != NONE;
}

const Dimension kNoneDimension(NONE, NONE);

// How many components this thread is drawing, one inside the other. What a component draws while
// it draws (its children, a pane's picture of them, a list's cell renderers) lies in its window.
thread_local int t_drawingDepth = 0;

}  // namespace

AComponent::DrawingInWindow::DrawingInWindow() noexcept { ++t_drawingDepth; }
AComponent::DrawingInWindow::~DrawingInWindow() { --t_drawingDepth; }

// ---- construction ----------------------------------------------------------------------------

AComponent::AComponent()
{
    m_flags |= kInheritsPopupMenuBit;
    enableEvents(m_eventMask | kMouseEvents);
}

AComponent::~AComponent() = default;

// ---- description -----------------------------------------------------------------------------

std::string AComponent::paramString() const
{
    std::ostringstream text;
    text << m_name << "," << m_bounds.getX() << "," << m_bounds.getY() << "," << m_bounds.getWidth() << "x"
         << m_bounds.getHeight();
    if (!m_valid)
        text << ",invalid";
    if (!m_visible)
        text << ",hidden";
    if (!m_enabled)
        text << ",disabled";
    return text.str();
}

std::string AComponent::toString() const
{
    return "[" + paramString() + "]";
}

void AComponent::print(std::ostream& stream) const
{
    stream << toString() << std::endl;
}

Rectangle AComponent::getBoundingBox(const ContextPtr&)
{
    return getBounds();
}

bool AComponent::isRectangleObscured(const Rectangle&)
{
    return false;
}

// ---- plain setters ---------------------------------------------------------------------------

void AComponent::setForeground(const PatternPtr& pattern)
{
    const auto old = m_foreground;
    m_foreground = pattern;
    firePropertyChanged(kForeground, old, pattern);
    if (old != pattern)
        redraw();
}

void AComponent::setBackground(const PatternPtr& pattern)
{
    const auto old = m_background;
    m_background = pattern;
    firePropertyChanged(kBackground, old, pattern);
    if (old != pattern)
        redraw();
}

void AComponent::setForegroundColor(const ColorRGBA& colour)
{
    setForeground(getTavikFactory()->createSolidPattern(colour));
}

void AComponent::setBackgroundColor(const ColorRGBA& colour)
{
    setBackground(getTavikFactory()->createSolidPattern(colour));
}

void AComponent::setOpaque(bool opaque)
{
    const bool old = isOpaque();
    if (opaque)
        m_flags |= kOpaqueBit;
    else
        m_flags &= ~kOpaqueBit;
    firePropertyChanged(kOpaque, old, opaque);
}

void AComponent::setAlignmentX(Coordinate value)
{
    const Coordinate old = m_alignmentX;
    m_alignmentX = static_cast<float>(value);
    firePropertyChanged(kAlignmentX, old, value);
}

void AComponent::setAlignmentY(Coordinate value)
{
    const Coordinate old = m_alignmentY;
    m_alignmentY = static_cast<float>(value);
    firePropertyChanged(kAlignmentY, old, value);
}

void AComponent::setPreferredSize(const Dimension& size)
{
    const Dimension old = m_preferredSize;
    m_preferredSize = size;
    m_preferredSizeSet = true;
    firePropertyChanged(kPreferredSize, old, size);
}

void AComponent::setMinimumSize(const Dimension& size)
{
    const Dimension old = m_minimumSize;
    m_minimumSize = size;
    m_minimumSizeSet = true;
    firePropertyChanged(kMinimumSize, old, size);
}

void AComponent::setMaximumSize(const Dimension& size)
{
    const Dimension old = m_maximumSize;
    m_maximumSize = size;
    m_maximumSizeSet = true;
    firePropertyChanged(kMaximumSize, old, size);
}

// ---- locked setters --------------------------------------------------------------------------

void AComponent::setName(const std::string& name)
{
    const std::string old = m_name;
    {
        auto guard = VARDUN_TIMED_LOCK(m_nameLock, kLockWaitDefault);
        m_name = name;
        m_nameSet = true;
    }
    firePropertyChanged(kName, old, name);
}

void AComponent::setFont(const Font& font)
{
    const Font old = m_font;
    m_flags |= kFontSetBit;
    {
        auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
        m_font = font;
    }
    firePropertyChanged(kFont, old, font);
}

void AComponent::setFocusable(bool focusable)
{
    bool old;
    {
        auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
        old = m_focusable;
        m_focusable = focusable;
    }
    firePropertyChanged(kFocusable, old, focusable);
}

// ---- client properties -----------------------------------------------------------------------

ArbitraryType::Ptr AComponent::getClientProperty(const std::string& key) const
{
    const auto found = m_clientProperties.find(key);
    return found == m_clientProperties.end() ? ArbitraryType::Ptr() : found->second;
}

void AComponent::putClientProperty(const std::string& key, const ArbitraryType::Ptr& value)
{
    const auto found = m_clientProperties.find(key);
    if (found != m_clientProperties.end()) {
        const auto old = found->second;
        if (value)
            found->second = value;
        else
            m_clientProperties.erase(found);
        clientPropertyChanged(key, old, value);
        firePropertyChanged(kClientProperty, old, value);
    } else if (value) {
        m_clientProperties.emplace(key, value);
        clientPropertyChanged(key, ArbitraryType::Ptr(), value);
        firePropertyChanged(kClientProperty, ArbitraryType::Ptr(), value);
    }
}

void AComponent::clientPropertyChanged(const std::string&, const ArbitraryType::Ptr&, const ArbitraryType::Ptr&) {}

// ---- bounds ----------------------------------------------------------------------------------

void AComponent::setBounds(const Rectangle& bounds)
{
    auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
    const bool resized = bounds.getWidth() != m_bounds.getWidth() || bounds.getHeight() != m_bounds.getHeight();
    const bool moved = bounds.getOrigin() != m_bounds.getOrigin();
    if (!resized && !moved)
        return;
    const Rectangle old = m_bounds;
    m_bounds = bounds;
    if (resized)
        invalidate();
    if (auto parent = getParent()) {
        parent->childLayoutChanged();
        parent->invalidateIfValid();
    }
    firePropertyChanged(kSize, old, bounds);
    boundsChanged(old);
}

void AComponent::boundsChanged(const Rectangle& oldBounds)
{
    auto parent = getParent();
    if (parent && isShowing()) {
        parent->redrawChild(*this, oldBounds);
        redraw();
    }
}

void AComponent::setLocation(const Point2D& point)
{
    auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
    setBounds(Rectangle(point, getWidth(), getHeight()));
}

void AComponent::setSize(const Dimension& size)
{
    setBounds(Rectangle(getLocation(), size.width, size.height));
}

// ---- size hints ------------------------------------------------------------------------------

Dimension AComponent::componentMinimumSize()
{
    if (m_ui) {
        const Dimension fromUI = m_ui->getMinimumSize(*this);
        if (isGiven(fromUI))
            return fromUI;
    }
    if (isGiven(m_minimumSize) && (m_minimumSizeSet || m_valid))
        return m_minimumSize;
    auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
    m_minimumSize = getSize();
    return m_minimumSize;
}

Dimension AComponent::componentPreferredSize()
{
    if (m_ui) {
        const Dimension fromUI = m_ui->getPreferredSize(*this);
        if (isGiven(fromUI))
            return fromUI;
    }
    if (isGiven(m_preferredSize) && (m_preferredSizeSet || m_valid))
        return m_preferredSize;
    auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
    m_preferredSize = componentMinimumSize();
    return m_preferredSize;
}

Dimension AComponent::componentMaximumSize()
{
    if (m_ui) {
        const Dimension fromUI = m_ui->getMaximumSize(*this);
        if (isGiven(fromUI))
            return fromUI;
    }
    if (m_maximumSizeSet)
        return m_maximumSize;
    return Dimension(kDefaultMaximumExtent, kDefaultMaximumExtent);
}

Dimension AComponent::getMinimumSize()
{
    return componentMinimumSize();
}

Dimension AComponent::getPreferredSize()
{
    return componentPreferredSize();
}

Dimension AComponent::getMaximumSize()
{
    return componentMaximumSize();
}

// ---- layout state ----------------------------------------------------------------------------

void AComponent::invalidate()
{
    auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
    m_valid = false;
    if (!m_preferredSizeSet)
        m_preferredSize = kNoneDimension;
    if (!m_minimumSizeSet)
        m_minimumSize = kNoneDimension;
    if (!m_maximumSizeSet)
        m_maximumSize = kNoneDimension;
    invalidateParent();
}

void AComponent::invalidateParent()
{
    if (auto parent = getParent())
        parent->invalidateIfValid();
}

void AComponent::invalidateIfValid()
{
    if (isValid())
        invalidate();
}

void AComponent::validate()
{
    auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
    if (!isValid())
        doLayout();
    m_valid = true;
}

void AComponent::revalidate()
{
    if (!getParent())
        return;
    invalidate();
    if (auto manager = IRedrawManager::currentManager(*this)) {
        manager->addInvalidComponent(getPtr());
        validate();
    }
}

std::shared_ptr<AContainer> AComponent::getValidateRoot() const
{
    for (auto ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isDisplayable())
            return {};
        if (ancestor->isValidateRoot())
            return ancestor;
    }
    return {};
}

// ---- insets, border, baseline ----------------------------------------------------------------

Rectangle AComponent::getInsets() const
{
    if (m_border)
        return m_border->getBorderInsets(*this);
    return Rectangle(0, 0, 0, 0);
}

void AComponent::setBorder(const std::shared_ptr<IBorder>& border)
{
    const auto old = m_border;
    m_border = border;
    firePropertyChanged(kBorder, old, border);
    if (old == border)
        return;
    if (!old || !border || old->getBorderInsets(*this) != border->getBorderInsets(*this))
        revalidate();
    redraw();
}

Coordinate AComponent::getBaseline(Coordinate width, Coordinate height) const
{
    if (width < 0 || height < 0)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "Width and height must be >= 0");
    if (m_ui)
        return static_cast<Coordinate>(m_ui->getBaseline(*this, width, height));
    return -1;
}

// ---- hit testing -----------------------------------------------------------------------------

bool AComponent::contains(const Point2D& point)
{
    if (m_hitStrategy)
        return m_hitStrategy->contains(*this, point);
    if (m_ui)
        return m_ui->contains(*this, point);
    return point.x >= 0 && point.x < getWidth() && point.y >= 0 && point.y < getHeight();
}

AComponent::Ptr AComponent::getComponentAt(const Point2D& point)
{
    return contains(point) ? getPtr() : Ptr();
}

void AComponent::setHitStrategy(const std::shared_ptr<HitStrategy>& strategy)
{
    auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
    const auto old = m_hitStrategy;
    m_hitStrategy = strategy;
    firePropertyChanged(kHitStrategy, old, strategy);
}

// ---- ancestors -------------------------------------------------------------------------------

void AComponent::setParent(const std::shared_ptr<AContainer>& parent)
{
    m_parent = parent;
}

std::shared_ptr<AContainer> AComponent::firstContainer() const
{
    if (isKind(kContainerKind))
        if (auto self = getPtr())
            return std::static_pointer_cast<AContainer>(self);
    return getParent();
}

namespace {
template <class T>
std::shared_ptr<T> firstOfKind(std::shared_ptr<AContainer> container, std::uint8_t kind)
{
    for (; container; container = container->getParent())
        if (container->isKind(kind))
            return std::static_pointer_cast<T>(container);
    return {};
}
}  // namespace

template <>
std::shared_ptr<Window> AComponent::getFirstContainer<Window>() const
{
    return firstOfKind<Window>(firstContainer(), kWindowKind);
}

template <>
std::shared_ptr<RootPane> AComponent::getFirstContainer<RootPane>() const
{
    return firstOfKind<RootPane>(firstContainer(), kRootPaneKind);
}

std::shared_ptr<AContainer> AComponent::getRoot() const
{
    std::shared_ptr<AContainer> last;
    for (auto container = firstContainer(); container; container = container->getParent())
        last = container;
    return last;
}

std::shared_ptr<RootPane> AComponent::getRootPane() const
{
    std::shared_ptr<RootPane> last;
    for (auto container = firstContainer(); container; container = container->getParent())
        if (container->isKind(kRootPaneKind))
            last = std::static_pointer_cast<RootPane>(container);
    return last;
}

// ---- coordinates -----------------------------------------------------------------------------

Point2D AComponent::convertPointToScreen(const Point2D& point) const
{
    if (!isVisible())
        return Point2D(NONE, NONE);
    const Point2D sum = point + getLocation();
    if (auto parent = getParent())
        return parent->convertPointToScreen(sum);
    return sum;
}

Point2D AComponent::convertPointFromScreen(const Point2D& point) const
{
    if (!isVisible())
        return Point2D(NONE, NONE);
    return point - convertPointToScreen(Point2D(0, 0));
}

void AComponent::computeVisibleRect(Rectangle& rectangle) const
{
    auto parent = getParent();
    if (!parent) {
        rectangle = Rectangle(0, 0, getWidth(), getHeight());
        return;
    }
    parent->computeVisibleRect(rectangle);
    const Coordinate x0 = std::max(rectangle.getX() - getX(), 0.0);
    const Coordinate y0 = std::max(rectangle.getY() - getY(), 0.0);
    const Coordinate x1 = std::min<double>(rectangle.getX() - getX() + rectangle.getWidth(), getWidth());
    const Coordinate y1 = std::min<double>(rectangle.getY() - getY() + rectangle.getHeight(), getHeight());
    rectangle = Rectangle(x0, y0, std::max(x1 - x0, 0.0), std::max(y1 - y0, 0.0));
}

Rectangle AComponent::getVisibleRect() const
{
    Rectangle rectangle(0, 0, 0, 0);
    computeVisibleRect(rectangle);
    return rectangle;
}

void AComponent::scrollRectToVisible(const Rectangle& rectangle)
{
    auto parent = getParent();
    if (!parent || std::dynamic_pointer_cast<CellRendererPane>(parent))
        return;
    parent->scrollRectToVisible(
        Rectangle(rectangle.getX() + getX(), rectangle.getY() + getY(), rectangle.getWidth(), rectangle.getHeight()));
}

// ---- visibility and enabled state ------------------------------------------------------------

void AComponent::setVisible(bool visible)
{
    if (visible == isVisible())
        return;
    if (visible)
        show();
    else
        hide();
    if (auto parent = getParent())
        parent->redraw(getBounds());
    revalidate();
    firePropertyChanged(kVisibility, !visible, visible);
}

void AComponent::show()
{
    if (m_visible)
        return;
    auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
    m_visible = true;
    auto parent = getParent();
    if (parent)
        parent->childLayoutChanged();
    createHierarchyEvents(16, getPtr(), parent, events::HierarchyEvent::HIERARCHY_SHOWING_CHANGED);
    redraw();
    if (parent)
        parent->invalidate();
}

void AComponent::hide()
{
    if (!m_visible)
        return;
    beforeDisableOrHide();
    auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
    m_visible = false;
    auto parent = getParent();
    if (parent)
        parent->childLayoutChanged();
    createHierarchyEvents(16, getPtr(), parent, events::HierarchyEvent::HIERARCHY_SHOWING_CHANGED);
    redraw();
    if (parent)
        parent->invalidate();
}

bool AComponent::isShowing() const
{
    auto parent = getParent();
    return isVisible() && parent && parent->isShowing();
}

bool AComponent::isDisplayable() const
{
    auto parent = getParent();
    return parent && parent->isDisplayable();
}

bool AComponent::isRecursivelyVisible() const
{
    auto parent = getParent();
    return isVisible() && (!parent || parent->isRecursivelyVisible());
}

void AComponent::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    const bool old = isEnabled();
    if (enabled)
        enable();
    else
        disable();
    const bool current = isEnabled();
    firePropertyChanged(kEnabled, old, current);
    if (old != current)
        redraw();
}

void AComponent::enable()
{
    if (m_enabled)
        return;
    auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
    m_enabled = true;
}

void AComponent::disable()
{
    if (!m_enabled)
        return;
    auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
    beforeDisableOrHide();
    m_enabled = false;
}

// ---- paints ----------------------------------------------------------------------------------

AComponent::PatternPtr AComponent::getForeground() const
{
    if (m_foreground)
        return m_foreground;
    auto parent = getParent();
    return parent ? parent->getForeground() : PatternPtr();
}

AComponent::PatternPtr AComponent::getBackground() const
{
    if (m_background)
        return m_background;
    auto parent = getParent();
    return parent ? parent->getBackground() : PatternPtr();
}

ColorRGBA AComponent::getForegroundColor() const
{
    const auto pattern = getForeground();
    return pattern ? pattern->getColor() : ColorRGBA::NULL_COLOR;
}

ColorRGBA AComponent::getBackgroundColor() const
{
    const auto pattern = getBackground();
    return pattern ? pattern->getColor() : ColorRGBA::NULL_COLOR;
}

// ---- drawing ---------------------------------------------------------------------------------

void AComponent::draw(const ContextPtr& context)
{
    if (!(getWidth() > 0) || !(getHeight() > 0))
        return;
    UiTrace::Scope traced(*this, context);
    getComponentGraphics(context);
    ScratchGraphics scratch(context);
    // Only a component in a window with a redraw manager draws: asked by the outermost component
    // drawn, as everything it draws meanwhile lies in the same window.
    if (t_drawingDepth == 0 && !IRedrawManager::currentManager(*this))
        return;
    const DrawingInWindow inside;
    drawComponent(context);
    drawBorder(context);
    drawChildren(context);
}

AComponent::ContextPtr AComponent::getComponentGraphics(const ContextPtr& context) const
{
    if (context) {
        context->setStrokeColor(getForegroundColor());
        context->setFillColor(getBackgroundColor());
        context->setFont(m_font);
    }
    return context;
}

void AComponent::drawComponent(const ContextPtr& context)
{
    if (!m_ui)
        return;
    ScratchGraphics scratch(context);
    m_ui->update(context, *this);
}

void AComponent::drawBorder(const ContextPtr& context)
{
    if (m_border)
        m_border->paintBorder(*this, context, Rectangle(0, 0, getWidth(), getHeight()));
}

void AComponent::drawChildren(const ContextPtr&) {}

AComponent::ContextPtr AComponent::getDrawContext()
{
    auto parent = getParent();
    if (!parent)
        return {};
    auto context = parent->getDrawContext();
    if (!context)
        return {};
    context->translate(getLocation());
    context->clip(Rectangle(0, 0, getWidth(), getHeight()));
    return context;
}

void AComponent::drawImmediately(const ContextPtr& context)
{
    auto manager = IRedrawManager::currentManager(*this);
    if (!manager)
        return;
    const Rectangle clip = context->clipExtents();
    m_flags |= kDrawingImmediatelyBit;
    try {
        const auto self = getPtr();
        manager->draw(self, self, context, clip);
    } catch (...) {
        m_flags &= ~kDrawingImmediatelyBit;
        throw;
    }
    m_flags &= ~kDrawingImmediatelyBit;
}

void AComponent::drawToOffscreen(const ContextPtr& context, const Rectangle& rectangle, const Point2D& farCorner)
{
    m_flags |= kBufferDrawingBit;
    if (rectangle.getY() + rectangle.getHeight() < farCorner.y || rectangle.getX() + rectangle.getWidth() < farCorner.x)
        m_flags |= kDrawingTileBit;
    try {
        if (m_flags & kDrawingImmediatelyBit) {
            draw(context);
        } else {
            if (!isRectangleObscured(rectangle)) {
                drawComponent(context);
                drawBorder(context);
            }
            drawChildren(context);
        }
    } catch (...) {
        m_flags &= ~(kBufferDrawingBit | kDrawingTileBit);
        throw;
    }
    m_flags &= ~(kBufferDrawingBit | kDrawingTileBit);
}

bool AComponent::isBufferDrawing() const
{
    if (m_flags & kBufferDrawingBit)
        return true;
    auto parent = getParent();
    return parent && parent->isBufferDrawing();
}

void AComponent::redraw()
{
    redraw(Rectangle(0, 0, getWidth(), getHeight()));
}

bool AComponent::isAreaInSight(const Rectangle& rectangle) const
{
    // The redraw manager's own clipping: the area clipped to the component, then shifted into each
    // parent and clipped to it, up to the root.
    Rectangle area = detail::overlap(rectangle, Rectangle(0, 0, getWidth(), getHeight()));
    const AComponent* child = this;
    for (auto parent = getParent(); parent && area.getWidth() > 0; parent = parent->getParent()) {
        area = detail::overlap(Rectangle(area.getX() + child->getX(), area.getY() + child->getY(), area.getWidth(),
                                         area.getHeight()),
                               Rectangle(0, 0, parent->getWidth(), parent->getHeight()));
        child = parent.get();
    }
    return area.getWidth() > 0;  // an empty overlap is (0, 0, 0, 0)
}

void AComponent::redraw(const Rectangle& rectangle)
{
    // An area outside what any paint draws would only be clipped away by the redraw manager when
    // it paints (after the walks to find it, file the request and wake the window): a knob turning
    // in a part of the circuit scrolled out of sight costs this one walk.
    if (!isAreaInSight(rectangle))
        return;
    if (auto manager = IRedrawManager::currentManager(*this))
        manager->addDirtyRegion(getPtr(), rectangle);
}

// ---- UI delegate -----------------------------------------------------------------------------

AComponent::UIPtr AComponent::createUI(const LookAndFeelPtr&)
{
    return {};
}

void AComponent::installUI(const LookAndFeelPtr& lookAndFeel)
{
    if (m_uiFixed || !lookAndFeel)
        return;
    if (auto ui = createUI(lookAndFeel))
        setUI(ui);
}

void AComponent::setUI(const UIPtr& ui)
{
    const auto old = m_ui;
    {
        auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
        m_ui = ui;
    }
    // An empty delegate has nothing to install; removeUI is the way to drop one.
    if (ui)
        ui->installUI(*this);
    revalidate();
    redraw();
    firePropertyChanged(kUI, old, ui);
}

void AComponent::setCustomUI(const UIPtr& ui)
{
    if (!ui)
        return;
    m_uiFixed = true;
    setUI(ui);
}

void AComponent::removeUI()
{
    const auto old = m_ui;
    {
        auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
        m_ui.reset();
        m_uiFixed = false;
    }
    revalidate();
    redraw();
    firePropertyChanged(kUI, old, UIPtr());
}

// ---- mouse and hierarchy events --------------------------------------------------------------

bool AComponent::processMouseEvent(events::MouseEvent& event)
{
    const bool wheelRefused = event.getType() == events::TAVIK_MOUSE_WHEEL && !isMouseWheelEventsEnabled();
    if (wheelRefused || !isMouseEventsEnabled())
        return forwardMouseEvent(event);
    fireMouseEvent(event);
    event.consume();
    return true;
}

bool AComponent::forwardMouseEvent(const events::MouseEvent& event)
{
    auto parent = getParent();
    if (!parent)
        return false;
    events::MouseEvent copy(event);
    copy.setLocation(event.getLocation() + getLocation());
    copy.setSource(parent);
    return parent->AComponent::processMouseEvent(copy);
}

void AComponent::enableEvents(std::uint32_t mask)
{
    const std::uint32_t old = m_eventMask;
    m_eventMask |= mask;
    firePropertyChanged(kEnabledEvents, old, m_eventMask);
}

void AComponent::disableEvents(std::uint32_t mask)
{
    const std::uint32_t old = m_eventMask;
    m_eventMask &= ~mask;
    firePropertyChanged(kEnabledEvents, old, m_eventMask);
}

void AComponent::setMouseEventsEnabled(bool enabled)
{
    enabled ? enableEvents(kMouseEvents) : disableEvents(kMouseEvents);
}

void AComponent::setMouseWheelEventsEnabled(bool enabled)
{
    enabled ? enableEvents(kMouseWheelEvents) : disableEvents(kMouseWheelEvents);
}

bool AComponent::createHierarchyEvents(int type, const Ptr& changed, const std::shared_ptr<AContainer>& changedParent,
                                       std::uint32_t changeFlags)
{
    if (type != 1 && type != 4 && type != 16)
        return false;
    const std::uint32_t flags = type == 16 ? changeFlags : 0;
    HierarchySender::fireEvent(static_cast<void*>(this), events::HierarchyEvent(getPtr(), type, changed, changedParent, flags));
    return true;
}

// ---- popup menu, tooltip, icon ---------------------------------------------------------------

void AComponent::setComponentPopupMenu(const std::shared_ptr<PopupMenu>& menu)
{
    const auto old = m_popupMenu;
    m_popupMenu = menu;
    firePropertyChanged(kComponentPopupMenu, old, menu);
}

std::shared_ptr<PopupMenu> AComponent::getComponentPopupMenu() const
{
    if (!getInheritsPopupMenu() || m_popupMenu)
        return m_popupMenu;
    auto parent = getParent();
    return parent ? parent->getComponentPopupMenu() : std::shared_ptr<PopupMenu>();
}

void AComponent::setInheritsPopupMenu(bool inherits)
{
    if (inherits)
        m_flags |= kInheritsPopupMenuBit;
    else
        m_flags &= ~kInheritsPopupMenuBit;
}

void AComponent::setTooltipText(const std::string& text)
{
    const std::string old = m_tooltip;
    m_tooltip = text;
    firePropertyChanged(kTooltip, old, text);
    if (auto* manager = getTooltipManager()) {
        if (text.empty())
            manager->unregisterComponent(getPtr());
        else
            manager->registerComponent(getPtr());
    }
}

void AComponent::setIcon(const std::shared_ptr<ISurface>& icon)
{
    const auto old = m_icon;
    {
        auto guard = VARDUN_TIMED_LOCK(m_treeLock, kLockWaitDefault);
        m_icon = icon;
    }
    firePropertyChanged(kIcon, old, icon);
    invalidate();
    redraw();
}

// ---- window thread ---------------------------------------------------------------------------

std::thread::id AComponent::getThreadId() const
{
    const auto root = getRoot();
    if (!root || root.get() == this)
        return {};
    return root->getThreadId();
}

// ---- root pane -------------------------------------------------------------------------------

std::shared_ptr<RootPane> AComponent::asRootPane() const
{
    return std::dynamic_pointer_cast<RootPane>(getPtr());
}

AComponent::LookAndFeelPtr AComponent::getLookAndFeel() const
{
    auto rootPane = asRootPane();
    return rootPane ? ui::UIManager::instance().getLookAndFeel(rootPane) : LookAndFeelPtr();
}

}  // namespace vardun::tavik::components
