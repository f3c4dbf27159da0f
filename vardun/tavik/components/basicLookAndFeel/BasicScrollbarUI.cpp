/*
 * Lays out, draws and operates a scroll bar: two optional arrow buttons, a track and a thumb whose
 * length shows the visible share of the range. The delegate also serves as the bar's layout
 * manager. A model change leads to a new layout, which sets the track and thumb rectangles that
 * drawing and hit testing read; during a thumb drag the path runs the other way, from the pointer
 * to the thumb to the model, and layout is held off. Holding an arrow or the track repeats the
 * scroll through one shared timer, whose current job is kept in m_scrollListener. setSelf must
 * come before installUI, since layout, listeners and timer all use that weak pointer.
 */
#include "vardun/tavik/components/basicLookAndFeel/BasicScrollbarUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vardun/tavik/components/Graphics.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/RepeatTimer.h"
#include "vardun/tavik/geometry/Insets.h"

namespace vardun::tavik::components::ui::basic {

namespace {

/// Strictly inside: on the edge is outside.
bool strictlyContains(const Rectangle& r, const Point2D& p)
{
    // A rectangle of zero width or height therefore contains no point at all, so a thumb that has
    // not been laid out cannot be grabbed.
    return p.x > r.getX() && p.y > r.getY() && p.x < r.getX() + r.getWidth() && p.y < r.getY() + r.getHeight();
}

// True only when width and height are both zero; a rectangle 16 wide and 0 high does not count as
// empty.
bool isEmptyRect(const Rectangle& r)
{
    return r.getOrigin() == r.getFarCorner();
}

}  // namespace

template <class Model>
BasicScrollbarUI<Model>::~BasicScrollbarUI()
{
    // An unlimited repeat timer must not outlive the bar it scrolls.
    if (m_scrollTimer)
        m_scrollTimer->stop();
}

template <class Model>
Dimension BasicScrollbarUI<Model>::getMaximumSize(const AComponent&) const
{
    return Dimension(2147483647, 2147483647);
}

// The bar's thickness comes from installDefaults, the 48 is its length: a thickness of 16 gives 16
// by 48 when vertical and 48 by 16 otherwise. A component that is no such scroll bar is measured
// as horizontal.
template <class Model>
Dimension BasicScrollbarUI<Model>::getPreferredSize(const AComponent& component) const
{
    const auto* bar = dynamic_cast<const ScrollbarType*>(&component);
    if (bar && bar->getOrientation() == ScrollbarConstants::VERTICAL)
        return Dimension(m_scrollBarWidth, 48);
    return Dimension(48, m_scrollBarWidth);
}

// This and preferredLayoutSize answer for the delegate's second role as layout manager and pass on
// to the delegate's own sizes.
template <class Model>
Dimension BasicScrollbarUI<Model>::minimumLayoutSize(ContainerPtr container)
{
    return container ? getMinimumSize(*container) : Dimension::none();
}

template <class Model>
Dimension BasicScrollbarUI<Model>::preferredLayoutSize(ContainerPtr container)
{
    return container ? getPreferredSize(*container) : Dimension::none();
}

// The three steps depend on their order: the layout is set from the defaults, and the listeners
// need the arrow buttons that installComponents creates. Clearing the rectangles first makes the
// thumb count as empty until the first layout.
template <class Model>
void BasicScrollbarUI<Model>::installUI(AComponent& component)
{
    auto bar = std::dynamic_pointer_cast<ScrollbarType>(component.getPtr());
    if (!bar)
        return;
    m_scrollbar = bar;
    m_thumbRect = m_trackRect = Rectangle(0, 0, 0, 0);
    installDefaults(*bar);
    installComponents(*bar);
    installListeners(*bar);
}

template <class Model>
void BasicScrollbarUI<Model>::installDefaults(ScrollbarType& bar)
{
    auto& manager = UIManager::instance();
    Coordinate width = m_scrollBarWidth;
    manager.getProperty("ScrollBar.width", width);
    // A stored width of zero or less is replaced by 16, so the bar cannot vanish through its
    // setting.
    m_scrollBarWidth = width > 0 ? double(width) : 16.0;
    manager.getProperty("ScrollBar.minimumThumbSize", m_minimumThumbSize);
    manager.getProperty("ScrollBar.maximumThumbSize", m_maximumThumbSize);
    m_trackHighlight = 0;
    // A layout already set on the bar is kept; this delegate then lays the bar out only when its
    // model changes.
    if (!bar.getLayout())
        bar.setLayout(m_self.lock());
    manager.getProperty("ScrollBar.thumbHighlight", m_thumbHighlightColor);
    manager.getProperty("ScrollBar.thumbShadow", m_thumbLightShadowColor);
    manager.getProperty("ScrollBar.thumbDarkShadow", m_thumbDarkShadowColor);
    manager.getProperty("ScrollBar.thumb", m_thumbColor);
    manager.getProperty("ScrollBar.track", m_trackColor);
    manager.getProperty("ScrollBar.trackHighlight", m_trackHighlightColor);
    manager.getProperty("ScrollBar.incrementButtonGap", m_incrGap);
    manager.getProperty("ScrollBar.decrementButtonGap", m_decrGap);
    std::string variant;
    // The variant scales thickness and both gaps after they were read: "mini" turns a thickness of
    // 16 into 11.424. An unknown variant keeps the factor 1. The thumb size limits are not scaled.
    if (bar.getClientProperty("Component.sizeVariant", variant)) {
        double factor = 1;
        if (variant == "large")
            factor = 1.15;
        else if (variant == "small")
            factor = 0.857;
        else if (variant == "mini")
            factor = 0.714;
        m_scrollBarWidth *= factor;
        m_incrGap *= factor;
        m_decrGap *= factor;
    }
}

template <class Model>
void BasicScrollbarUI<Model>::installComponents(ScrollbarType& bar)
{
    bar.setEnabled(bar.isEnabled());
    // Without arrow buttons both pointers stay null; the layout then counts them as size 0 and the
    // track takes their room.
    bool useButtons = true;
    UIManager::instance().getProperty("ScrollBar.useArrowButtons", useButtons);
    if (!useButtons)
        return;
    const bool vertical = bar.getOrientation() == ScrollbarConstants::VERTICAL;
    m_incrButton = BasicArrowButton::create(vertical ? BasicArrowButton::kDown : BasicArrowButton::kRight);
    m_decrButton = BasicArrowButton::create(vertical ? BasicArrowButton::kUp : BasicArrowButton::kLeft);
    bar.add(m_incrButton);
    bar.add(m_decrButton);
}

template <class Model>
void BasicScrollbarUI<Model>::installListeners(ScrollbarType& bar)
{
    const std::weak_ptr<BasicScrollbarUI> self = m_self;
    for (const auto& button : {m_incrButton, m_decrButton})
        if (button)
            button->AComponent::MouseSender::addTrackedEventListener(
                [this](void*, const events::MouseEvent& event) { onArrowButton(event); }, self);
    // Moves the thumb after each change of the model, whether it came from a wheel, an arrow, a
    // timer step or program code. While the thumb is dragged layoutContainer returns early, so
    // this has no effect.
    bar.Model::ChangeSender::addTrackedEventListener(
        [this](void*, const typename Model::ChangeEvent&) {
            if (const auto scrollbar = lockScrollbar())
                layoutContainer(scrollbar);
        },
        self);
    bar.AComponent::MouseSender::addTrackedEventListener(
        [this](void*, const events::MouseEvent& event) { onTrack(event); }, self);
    bar.setMouseWheelEventsEnabled(true);
    m_scrollTimer = makeRepeatTimer(m_scrollSpeedThrottle, [this] { onTimer(); }, std::weak_ptr<void>(self));
    if (m_scrollTimer) {
        // Repeats without limit, so it has to be stopped explicitly: on release, when the thumb
        // reaches the pointer, at the end of the range, or in the destructor. The first repeat
        // waits for the initial delay, later ones for the throttle interval.
        m_scrollTimer->setRepetitions(-1);
        m_scrollTimer->setInitialDelay(kInitialDelay);
    }
}

template <class Model>
void BasicScrollbarUI<Model>::layoutContainer(ContainerPtr container)
{
    // During a drag setValueFrom places the thumb itself. A layout now would recompute it from the
    // value and shift it under the pointer.
    if (m_isDragging)
        return;
    auto bar = std::dynamic_pointer_cast<ScrollbarType>(container);
    if (!bar)
        return;
    if (bar->getOrientation() == ScrollbarConstants::VERTICAL)
        layoutVScrollbar(*bar);
    else
        layoutHScrollbar(*bar);
}

// Example with height 200, no insets or gaps, buttons 16 high, range 0 to 100, extent 25, value 50
// and size limits that do not apply: the track is 168, the thumb 168 * 0.25 = 42, and its top
// trunc(0.5 + 126 * 50 / 75) + 16 = 100.
template <class Model>
void BasicScrollbarUI<Model>::layoutVScrollbar(ScrollbarType& sb)
{
    const Coordinate height = sb.getHeight();
    const Insets insets = Insets::of(sb.getInsets());
    const Coordinate value = sb.getValue(), extent = sb.getExtent(), min = sb.getMinimum(), max = sb.getMaximum();
    const Coordinate itemW = sb.getWidth() - (insets.left + insets.right);
    const Coordinate itemX = insets.left;
    Coordinate decrButtonH = m_decrButton ? double(m_decrButton->getPreferredSize().height) : 0.0;
    const Coordinate decrButtonY = insets.top;
    Coordinate incrButtonH = m_incrButton ? double(m_incrButton->getPreferredSize().height) : 0.0;
    Coordinate incrButtonY = height - (insets.bottom + incrButtonH);
    const Coordinate trackH = height - (insets.top + insets.bottom + decrButtonH + incrButtonH) - (m_decrGap + m_incrGap);
    const Coordinate range = max - min;
    // An empty range would divide by zero, so the thumb takes its maximum length instead.
    Coordinate thumbH = range <= 0 ? double(m_maximumThumbSize.height) : trackH * (extent / range);
    thumbH = std::max(thumbH, m_minimumThumbSize.height);
    thumbH = std::min(thumbH, m_maximumThumbSize.height);
    // Starts with the thumb flush against the far end, which is right for a value at or past max
    // minus extent. The branch below is entered only for smaller values, so range - extent is
    // above zero there as long as the value is not below the minimum.
    Coordinate thumbY = incrButtonY - m_incrGap - thumbH;
    if (value < max - extent)
        thumbY = std::trunc(0.5 + (trackH - thumbH) * (value - min) / (range - extent)) + decrButtonY + decrButtonH +
                 m_decrGap;
    // When the buttons do not fit they share the height: with 20 available and 16 wanted by each,
    // both get 10. The track length computed above is then negative, so the test further down
    // takes the branch that fills the track.
    if (height - (insets.top + insets.bottom) < decrButtonH + incrButtonH) {
        incrButtonH = decrButtonH = (height - (insets.top + insets.bottom)) * 0.5;
        incrButtonY = height - (insets.bottom + incrButtonH);
    }
    if (m_decrButton)
        m_decrButton->setBounds(itemX, decrButtonY, itemW, decrButtonH);
    if (m_incrButton)
        m_incrButton->setBounds(itemX, incrButtonY, itemW, incrButtonH);
    // The track is taken from where the buttons really ended up, after any shrinking, and not from
    // trackH.
    const Coordinate itrackY = decrButtonY + decrButtonH + m_decrGap;
    const Coordinate itrackH = incrButtonY - m_incrGap - itrackY;
    m_trackRect = Rectangle(itemX, itrackY, itemW, itrackH);
    // A thumb held at its minimum size can be longer than a short track; it is then cut to the
    // track, leaving nothing to drag.
    if (thumbH >= trackH) {
        setThumbBounds(Rectangle(itemX, itrackY, itemW, itrackH));
        return;
    }
    // Rounding must not push the thumb into the lower button or its gap.
    if (thumbY + thumbH > incrButtonY - m_incrGap)
        thumbY = incrButtonY - m_incrGap - thumbH;
    if (thumbY < itrackY)
        thumbY = itrackY + 1;
    setThumbBounds(Rectangle(itemX, thumbY, itemW, thumbH));
}

// The same scheme along x, but the position is not truncated: the numbers from the vertical
// example put the thumb at 100.5 here instead of 100.
template <class Model>
void BasicScrollbarUI<Model>::layoutHScrollbar(ScrollbarType& sb)
{
    const Coordinate width = sb.getWidth();
    const Insets insets = Insets::of(sb.getInsets());
    const Coordinate value = sb.getValue(), extent = sb.getExtent(), min = sb.getMinimum(), max = sb.getMaximum();
    const Coordinate itemH = sb.getHeight() - (insets.top + insets.bottom);
    const Coordinate itemY = insets.top;
    Coordinate decrButtonW = m_decrButton ? double(m_decrButton->getPreferredSize().width) : 0.0;
    const Coordinate decrButtonX = insets.left;
    Coordinate incrButtonW = m_incrButton ? double(m_incrButton->getPreferredSize().width) : 0.0;
    Coordinate incrButtonX = width - (insets.right + incrButtonW);
    const Coordinate trackW = width - (insets.left + insets.right + decrButtonW + incrButtonW) - (m_decrGap + m_incrGap);
    const Coordinate range = max - min;
    Coordinate thumbW = range <= 0 ? double(m_maximumThumbSize.width) : trackW * (extent / range);
    thumbW = std::max(thumbW, m_minimumThumbSize.width);
    thumbW = std::min(thumbW, m_maximumThumbSize.width);
    Coordinate thumbX = incrButtonX - m_incrGap - thumbW;
    if (value < max - extent) {
        const float thumbRange = static_cast<float>(trackW - thumbW);
        thumbX = 0.5 + thumbRange * (value - min) / (range - extent) + decrButtonX + decrButtonW + m_decrGap;
    }
    if (width - (insets.left + insets.right) < decrButtonW + incrButtonW) {
        incrButtonW = decrButtonW = (width - (insets.left + insets.right)) * 0.5;
        incrButtonX = width - (insets.right + incrButtonW + m_incrGap);
    }
    if (m_decrButton)
        m_decrButton->setBounds(decrButtonX, itemY, decrButtonW, itemH);
    if (m_incrButton)
        m_incrButton->setBounds(incrButtonX, itemY, incrButtonW, itemH);
    const Coordinate itrackX = decrButtonX + decrButtonW + m_decrGap;
    const Coordinate itrackW = incrButtonX - m_incrGap - itrackX;
    m_trackRect = Rectangle(itrackX, itemY, itrackW, itemH);
    // Compared with the whole part of the track, so a thumb that falls short by a fraction fills
    // it too: 167.2 against 167.6 counts as full.
    if (thumbW >= std::trunc(trackW)) {
        setThumbBounds(Rectangle(itrackX, itemY, itrackW, itemH));
        return;
    }
    if (thumbX + thumbW > incrButtonX - m_incrGap)
        thumbX = incrButtonX - m_incrGap - thumbW;
    if (thumbX < itrackX)
        thumbX = itrackX + 1;
    setThumbBounds(Rectangle(thumbX, itemY, thumbW, itemH));
}

// An unchanged rectangle causes no redraw and keeps the rollover state. A real move redraws the
// whole bar, as the old place has to be repainted too, and drops the rollover because the thumb
// may have left the pointer.
template <class Model>
void BasicScrollbarUI<Model>::setThumbBounds(const Rectangle& rectangle)
{
    if (rectangle == m_thumbRect)
        return;
    m_thumbRect = rectangle;
    if (const auto bar = lockScrollbar())
        bar->redraw();
    setThumbRollover(false);
}

template <class Model>
void BasicScrollbarUI<Model>::setThumbRollover(bool active)
{
    // Mouse moves arrive often; only a change of state leads to a redraw, and then of the thumb
    // alone.
    if (active == m_thumbActive)
        return;
    m_thumbActive = active;
    if (const auto bar = lockScrollbar())
        bar->redraw(m_thumbRect);
}

// Only 1 goes forward, any other direction goes back. The result is not limited here but left to
// setValue.
template <class Model>
void BasicScrollbarUI<Model>::scrollByBlock(ScrollbarType& scrollbar, std::int32_t direction)
{
    const Coordinate step = scrollbar.getBlockIncrement();
    scrollbar.setValue(direction == 1 ? scrollbar.getValue() + step : scrollbar.getValue() - step);
}

// Moves in single unit steps and reads the value anew each time, as setValue may have changed it
// differently than asked. With limitToBlock the total stays within one block: from 0 with unit 10,
// block 25 and 3 units it stops at 20, since 30 would pass 25.
template <class Model>
void BasicScrollbarUI<Model>::scrollByUnits(ScrollbarType& scrollbar, std::int32_t direction, std::int32_t units,
                                            bool limitToBlock)
{
    Coordinate limit = 0;
    if (limitToBlock)
        limit = direction == -1 ? scrollbar.getValue() - scrollbar.getBlockIncrement()
                                : scrollbar.getValue() + scrollbar.getBlockIncrement();
    for (std::int32_t i = 0; i < units; ++i) {
        const Coordinate delta = direction == 1 ? double(scrollbar.getUnitIncrement()) : -scrollbar.getUnitIncrement();
        const Coordinate value = scrollbar.getValue();
        const Coordinate newValue = value + delta;
        // A step that changes nothing, such as a unit increment of 0, ends the loop.
        if (newValue == value)
            break;
        // The first step is exempt, so a unit larger than the block still moves the bar once.
        if (limitToBlock && i > 0 && ((direction < 0 && newValue < limit) || (direction > 0 && newValue > limit)))
            break;
        scrollbar.setValue(newValue);
    }
}

template <class Model>
void BasicScrollbarUI<Model>::scrollByBlock(std::int32_t direction)
{
    const auto bar = lockScrollbar();
    if (!bar)
        return;
    scrollByBlock(*bar, direction);
    // 2 stands for the part after the thumb, 1 for the part before it; a left release on the track
    // sets it back to 0.
    m_trackHighlight = direction == 1 ? 2 : 1;
    bar->redraw(m_trackRect);
}

template <class Model>
void BasicScrollbarUI<Model>::scrollByUnit(std::int32_t direction)
{
    if (const auto bar = lockScrollbar())
        scrollByUnits(*bar, direction, 1, false);
}

template <class Model>
void BasicScrollbarUI<Model>::stopTimer()
{
    if (m_scrollTimer)
        m_scrollTimer->stop();
}

template <class Model>
void BasicScrollbarUI<Model>::startTimer()
{
    if (m_scrollTimer)
        m_scrollTimer->start();
}

template <class Model>
void BasicScrollbarUI<Model>::onArrowButton(const events::MouseEvent& event)
{
    const auto bar = lockScrollbar();
    if (!bar)
        return;
    if (event.getType() == events::TAVIK_MOUSE_PRESSED) {
        if (!bar->isEnabled() || event.getButtons() != 1)
            return;
        // One listener serves both buttons, so the source tells them apart.
        const std::int32_t direction = event.getSource() == m_incrButton ? 1 : -1;
        scrollByUnit(direction);
        // The step above gives an immediate response. The timer is then stopped before its job is
        // replaced and started again, so the initial delay counts from this press.
        stopTimer();
        m_scrollListener = ScrollListener{direction, false};
        startTimer();
    } else if (event.getType() == events::TAVIK_MOUSE_RELEASED) {
        stopTimer();
        bar->setValueIsAdjusting(false);
    }
}

template <class Model>
void BasicScrollbarUI<Model>::onTrack(const events::MouseEvent& event)
{
    const auto bar = lockScrollbar();
    if (!bar)
        return;
    const bool vertical = bar->getOrientation() == ScrollbarConstants::VERTICAL;
    const Point2D location = event.getLocation();
    auto& track = m_trackListener;
    // A disabled bar and other buttons fail this test, which blocks pressing and dragging;
    // rollover and the wheel do not depend on it.
    const bool leftOnly = event.getButtons() == 1 && bar->isEnabled();
    switch (event.getType()) {
    case events::TAVIK_MOUSE_PRESSED: {
        if (!leftOnly)
            return;
        bar->setValueIsAdjusting(true);
        track.currentMouseX = location.x;
        track.currentMouseY = location.y;
        if (strictlyContains(m_thumbRect, location)) {
            // Remembers where in the thumb it was grabbed: a press at 110 on a thumb starting at
            // 100 gives 10, and setValueFrom subtracts it so that the thumb does not jump to the
            // pointer.
            track.offset = vertical ? location.y - m_thumbRect.getY() : location.x - m_thumbRect.getX();
            m_isDragging = true;
            return;
        }
        // Must be false before the scroll below, or layoutContainer would refuse to move the thumb
        // and the timer check would compare with its old place.
        m_isDragging = false;
        const Coordinate mouse = vertical ? location.y : location.x;
        // With no thumb to compare against, the half of the bar that was hit decides the
        // direction.
        if (isEmptyRect(m_thumbRect))
            track.direction = mouse < (vertical ? bar->getHeight() : bar->getWidth()) / 2 ? -1 : 1;
        else
            track.direction = mouse < (vertical ? m_thumbRect.getY() : m_thumbRect.getX()) ? -1 : 1;
        scrollByBlock(track.direction);
        stopTimer();
        m_scrollListener = ScrollListener{track.direction, true};
        startScrollTimerIfNecessary();
        break;
    }
    case events::TAVIK_MOUSE_RELEASED:
        if (m_isDragging)
            setThumbRollover(strictlyContains(m_thumbRect, location));
        if (!leftOnly)
            return;
        bar->redraw(m_trackRect);
        m_trackHighlight = 0;
        // Cleared before the adjusting flag is reset, so that a change event sent by that call can
        // lay the thumb out from the value again.
        m_isDragging = false;
        track.offset = 0;
        stopTimer();
        bar->setValueIsAdjusting(false);
        break;
    case events::TAVIK_MOUSE_DRAGGED:
        if (!leftOnly || isEmptyRect(m_thumbRect))
            return;
        if (m_isDragging) {
            setValueFrom(event);
        } else {
            // The press landed on the track and not on the thumb, so moving does not drag; the
            // block scroll may resume if its timer has stopped.
            setThumbRollover(strictlyContains(m_thumbRect, location));
            startScrollTimerIfNecessary();
        }
        break;
    case events::TAVIK_MOUSE_MOVED:
        // While dragging, the rollover state is kept by setValueFrom, even if the pointer strays
        // off the thumb.
        if (!m_isDragging)
            setThumbRollover(strictlyContains(m_thumbRect, location));
        break;
    case events::TAVIK_MOUSE_EXITED:
        if (!m_isDragging)
            setThumbRollover(false);
        break;
    case events::TAVIK_MOUSE_WHEEL:
        // Only the sign of the rotation counts: each event moves one block, however far the wheel
        // turned.
        scrollByBlock(event.getWheelRotation() > 0 ? 1 : -1);
        break;
    default:
        break;
    }
}

// Repeats only while the pressed point still lies beyond the thumb in the scroll direction. With a
// press at 180 going forward, a thumb from 100 to 142 starts the timer and one from 142 to 184
// does not. A running timer is left as it is.
template <class Model>
void BasicScrollbarUI<Model>::startScrollTimerIfNecessary()
{
    const auto bar = lockScrollbar();
    if (!bar || !m_scrollTimer || m_scrollTimer->isRunning())
        return;
    const auto& track = m_trackListener;
    bool start = false;
    if (bar->getOrientation() == ScrollbarConstants::VERTICAL) {
        start = track.direction == 1 ? track.currentMouseY > m_thumbRect.getY() + m_thumbRect.getHeight()
                                     : m_thumbRect.getY() > track.currentMouseY;
    } else {
        start = (track.direction == 1 && track.currentMouseX > m_thumbRect.getX() + m_thumbRect.getWidth()) ||
                (track.direction == -1 && m_thumbRect.getX() > track.currentMouseX);
    }
    if (start)
        startTimer();
}

template <class Model>
void BasicScrollbarUI<Model>::onTimer()
{
    const auto bar = lockScrollbar();
    if (!bar) {
        stopTimer();
        return;
    }
    const std::int32_t direction = m_scrollListener.direction;
    const auto& track = m_trackListener;
    if (m_scrollListener.useBlockIncrement) {
        // Scrolls first and tests afterwards, so the comparison below sees the thumb where this
        // step has put it and stops once it has reached the pressed point.
        scrollByBlock(direction);
        if (bar->getOrientation() == ScrollbarConstants::VERTICAL) {
            if (direction == 1 ? track.currentMouseY <= m_thumbRect.getY() + m_thumbRect.getHeight()
                               : m_thumbRect.getY() <= track.currentMouseY)
                stopTimer();
        } else if ((direction == 1 && !(m_thumbRect.getX() + m_thumbRect.getWidth() < track.currentMouseX)) ||
                   (direction == -1 && !(track.currentMouseX < m_thumbRect.getX()))) {
            stopTimer();
        }
    } else {
        scrollByUnit(direction);
    }
    // Applies to arrows and track alike: at the end of the range further ticks would change
    // nothing. With maximum 100 and extent 25, forward scrolling ends at the value 75.
    if ((direction == 1 && bar->getValue() + bar->getExtent() >= bar->getMaximum()) ||
        (direction == -1 && bar->getMinimum() >= bar->getValue()))
        stopTimer();
}

// The reverse of the layout: the pointer gives the thumb position and that gives the value. With a
// track from 16 to 184, a thumb of 42, the pointer at 110 and an offset of 10, the thumb goes to
// 100 within 16 to 142, and a range of 0 to 100 with extent 25 yields 75 * 84 / 126 + 0.5 = 50.5.
template <class Model>
void BasicScrollbarUI<Model>::setValueFrom(const events::MouseEvent& event)
{
    const auto bar = lockScrollbar();
    if (!bar)
        return;
    // Both are copied because setThumbBounds overwrites the rectangle and clears the rollover
    // state, which the last line of this method restores.
    const Rectangle r = m_thumbRect;
    const bool active = m_thumbActive;
    const Point2D location = event.getLocation();
    Coordinate thumbMin = 0, thumbMax = 0, thumbPos = 0;
    if (bar->getOrientation() == ScrollbarConstants::VERTICAL) {
        thumbMin = m_trackRect.getY();
        thumbMax = m_trackRect.getY() + m_trackRect.getHeight() - r.getHeight();
        thumbPos = std::min<double>(thumbMax, std::max<double>(thumbMin, location.y - m_trackListener.offset));
        setThumbBounds(Rectangle(r.getX(), thumbPos, r.getWidth(), r.getHeight()));
    } else {
        thumbMin = m_trackRect.getX();
        thumbMax = m_trackRect.getX() + m_trackRect.getWidth() - r.getWidth();
        thumbPos = std::min<double>(thumbMax, std::max<double>(thumbMin, location.x - m_trackListener.offset));
        setThumbBounds(Rectangle(thumbPos, r.getY(), r.getWidth(), r.getHeight()));
    }
    const Coordinate min = bar->getMinimum(), max = bar->getMaximum(), extent = bar->getExtent();
    // Also guards the division: when the thumb fills the track, thumbMin equals thumbMax and
    // thumbPos is the same, so the other branch runs. That branch sets the exact end value,
    // without the added half.
    if (thumbPos != thumbMax)
        bar->setValue((max - extent - min) * (thumbPos - thumbMin) / (thumbMax - thumbMin) + 0.5 + min);
    else
        bar->setValue(max - extent);
    setThumbRollover(active);
}

template <class Model>
void BasicScrollbarUI<Model>::draw(const ContextPtr& context, AComponent& component)
{
    const auto* bar = dynamic_cast<const ScrollbarType*>(&component);
    if (!bar || !context)
        return;
    context->setFillColor(m_trackColor);
    context->rect(m_trackRect);
    context->fill();
    // The track is painted in any case, but a thumb appears only on an enabled bar with something
    // to scroll, that is when the range is larger than the extent.
    if (!bar->isEnabled() || !(bar->getMaximum() - bar->getMinimum() > bar->getExtent()))
        return;
    Graphics graphics(context);
    graphics.translate(m_thumbRect.getOrigin());
    graphics.setFillColor(m_thumbColor);
    graphics.rect(Rectangle(0, 0, m_thumbRect.getWidth() - 1, m_thumbRect.getHeight() - 1), m_scrollBarWidth * 0.5);
    graphics.fill();
    // Takes back the shift to the thumb's origin made above, so what is drawn next on this context
    // starts from the bar's own origin.
    graphics.translate(Point2D(-m_thumbRect.getX(), -m_thumbRect.getY()));
}

// Only this model is compiled in; the members are defined in this source file, so another range
// model needs its own instantiation here.
template class BasicScrollbarUI<DefaultBoundedRangeModel>;

}  // namespace vardun::tavik::components::ui::basic
