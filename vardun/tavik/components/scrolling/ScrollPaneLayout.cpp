/*
 * Lays out a scroll pane by carving up one shrinking rectangle, availR: the pane's insets come off
 * first, then the headers and the viewport border, then the bars, and the viewport gets the rest.
 * The component slots, filled by syncWithScrollPane and addLayoutComponent, are the state that the
 * layout and size methods share. layoutContainer decides on the bars from preferred sizes and, for
 * an IScrollable view, decides again once the viewport has its bounds. The lengths of headers and
 * bars are filled in last, because they depend on the final availR.
 */
#include "vardun/tavik/components/scrolling/ScrollPaneLayout.h"

#include <algorithm>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/scrolling/IScrollable.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace vardun::tavik::components {

using vardun::com::exceptions::IllegalArgumentException;

namespace {

// Null counts as not visible, so one call covers both an empty slot and a hidden component. A
// hidden header therefore takes no space.
bool visible(const AComponent::Ptr& component)
{
    return component && component->isVisible();
}

}  // namespace

// Overwrites every slot, so whatever addLayoutComponent or removeLayoutComponent left there is
// replaced. Unlike addSingletonComponent, it takes no component away from its parent.
void ScrollPaneLayout::syncWithScrollPane(ScrollPane& pane)
{
    m_viewport = pane.getViewport();
    m_vsb = pane.getVerticalScrollbar();
    m_hsb = pane.getHorizontalScrollbar();
    m_rowHead = pane.getRowHeader();
    m_colHead = pane.getColumnHeader();
    m_lowerLeft = pane.getCorner(ScrollPane::LOWER_LEFT_CORNER);
    m_lowerRight = pane.getCorner(ScrollPane::LOWER_RIGHT_CORNER);
    m_upperLeft = pane.getCorner(ScrollPane::UPPER_LEFT_CORNER);
    m_upperRight = pane.getCorner(ScrollPane::UPPER_RIGHT_CORNER);
    copyPolicies(pane);
}

// The layout and both size methods call this on entry, so a policy changed on the pane after the
// last sync still counts at the next layout or size query.
void ScrollPaneLayout::copyPolicies(ScrollPane& pane)
{
    m_vsbPolicy = pane.getVerticalScrollbarPolicy();
    m_hsbPolicy = pane.getHorizontalScrollbarPolicy();
}

void ScrollPaneLayout::addLayoutComponent(const ComponentRef& ref, vardun::com::ArbitraryType::Ptr constraint)
{
    ScrollPane::Area area = ScrollPane::VIEWPORT;
    // The range test comes before any slot is touched and leaves only the nine areas, which is
    // what lets the switch below treat its default as the upper right corner.
    if (!vardun::com::ArbitraryType::get(constraint, area) || area < ScrollPane::VIEWPORT ||
        area > ScrollPane::UPPER_RIGHT_CORNER)
        VARDUN_THROW(IllegalArgumentException, "invalid layout key");
    const AComponent::Ptr component = ref.get();
    // Both casts give null when the component has another type. Viewport and headers take the
    // first result, the bars the second, and the corners accept the component as it is.
    const auto asViewport = std::dynamic_pointer_cast<Viewport>(component);
    const auto asScrollbar = std::dynamic_pointer_cast<AScrollbar<DefaultBoundedRangeModel>>(component);
    switch (area) {
    case ScrollPane::VIEWPORT:
        // The slot is assigned after the old component has left its parent. If that removal
        // reaches removeLayoutComponent, it clears the old entry and the new one is still stored
        // afterwards.
        m_viewport = addSingletonComponent(m_viewport, asViewport);
        break;
    case ScrollPane::VERTICAL_SCROLLBAR:
        m_vsb = addSingletonComponent(m_vsb, asScrollbar);
        break;
    case ScrollPane::HORIZONTAL_SCROLLBAR:
        m_hsb = addSingletonComponent(m_hsb, asScrollbar);
        break;
    case ScrollPane::ROW_HEADER:
        m_rowHead = addSingletonComponent(m_rowHead, asViewport);
        break;
    case ScrollPane::COLUMN_HEADER:
        m_colHead = addSingletonComponent(m_colHead, asViewport);
        break;
    case ScrollPane::LOWER_LEFT_CORNER:
        m_lowerLeft = addSingletonComponent(m_lowerLeft, component);
        break;
    case ScrollPane::LOWER_RIGHT_CORNER:
        m_lowerRight = addSingletonComponent(m_lowerRight, component);
        break;
    case ScrollPane::UPPER_LEFT_CORNER:
        m_upperLeft = addSingletonComponent(m_upperLeft, component);
        break;
    default:
        m_upperRight = addSingletonComponent(m_upperRight, component);
        break;
    }
}

void ScrollPaneLayout::removeLayoutComponent(std::shared_ptr<AComponent> component)
{
    // Compares identity, not equality. An empty slot never matches, so a null argument changes
    // nothing, and the chain stops at the first slot that holds the component.
    const auto same = [&](const auto& field) { return field && field.get() == component.get(); };
    if (same(m_viewport))
        m_viewport.reset();
    else if (same(m_vsb))
        m_vsb.reset();
    else if (same(m_hsb))
        m_hsb.reset();
    else if (same(m_rowHead))
        m_rowHead.reset();
    else if (same(m_colHead))
        m_colHead.reset();
    else if (same(m_lowerLeft))
        m_lowerLeft.reset();
    else if (same(m_lowerRight))
        m_lowerRight.reset();
    else if (same(m_upperLeft))
        m_upperLeft.reset();
    else if (same(m_upperRight))
        m_upperRight.reset();
}

// Takes the bar's width from the right of `available`, or gives it back. With `wants` true m_vsb
// must not be null. The y and height of vsbR are kept, since the caller sets them.
void ScrollPaneLayout::adjustForVSB(bool wants, Rectangle& available, Rectangle& vsbR, const Insets& vpbInsets) const
{
    if (wants) {
        // The outer max guards against a negative available width: the bar then gets 0 instead of
        // widening the rectangle.
        const Coordinate width = std::max<Coordinate>(0, std::min(m_vsb->getPreferredSize().width, available.getWidth()));
        available.setSize(available.getWidth() - width, available.getHeight());
        // Uses the width already reduced above, so the order matters. With x 5, width 300, a 15
        // wide bar and a right border inset of 2, available shrinks to 285 and the bar starts at 5
        // + 285 + 2 = 292. It ends at 307, where the border ended before.
        vsbR = Rectangle(available.getX() + available.getWidth() + vpbInsets.right, vsbR.getY(), width, vsbR.getHeight());
    } else {
        // Undoes an earlier call with `wants` true by adding back the width stored in vsbR; if the
        // bar never took space, that width is 0.
        available.setSize(available.getWidth() + vsbR.getWidth(), available.getHeight());
    }
}

// The same exchange on the other axis: the height comes off the bottom of `available`, and the bar
// sits below the viewport border. m_hsb must not be null when `wants` is true.
void ScrollPaneLayout::adjustForHSB(bool wants, Rectangle& available, Rectangle& hsbR, const Insets& vpbInsets) const
{
    if (wants) {
        const Coordinate height =
            std::max<Coordinate>(0, std::min(available.getHeight(), m_hsb->getPreferredSize().height));
        available.setSize(available.getWidth(), available.getHeight() - height);
        hsbR = Rectangle(hsbR.getX(), available.getY() + available.getHeight() + vpbInsets.bottom, hsbR.getWidth(), height);
    } else {
        available.setSize(available.getWidth(), available.getHeight() + hsbR.getHeight());
    }
}

void ScrollPaneLayout::layoutContainer(ContainerPtr container)
{
    const auto pane = std::dynamic_pointer_cast<ScrollPane>(container);
    if (!pane)
        return;
    copyPolicies(*pane);
    const Insets insets = Insets::of(pane->getInsets());
    Rectangle availR(insets.left, insets.top, pane->getWidth() - (insets.left + insets.right),
                     pane->getHeight() - (insets.top + insets.bottom));
    const auto moveAvail = [&availR](Coordinate dx, Coordinate dy, Coordinate dw, Coordinate dh) {
        availR = Rectangle(availR.getX() + dx, availR.getY() + dy, availR.getWidth() + dw, availR.getHeight() + dh);
    };

    // Only y and height are known now. The x and width follow the viewport, whose width still
    // depends on the row header, the border and the vertical bar.
    Rectangle colHeadR(0, availR.getY(), 0, 0);
    if (visible(m_colHead)) {
        const Coordinate h = std::min(availR.getHeight(), m_colHead->getPreferredSize().height);
        colHeadR.setSize(0, h);
        moveAvail(0, h, 0, -h);
    }
    Rectangle rowHeadR(0, 0, 0, 0);
    if (visible(m_rowHead)) {
        // Capped at the width that is left, so a row header wider than the pane uses up the space
        // without making availR negative.
        const Coordinate w = std::min(availR.getWidth(), m_rowHead->getPreferredSize().width);
        rowHeadR = Rectangle(availR.getX(), 0, w, 0);
        moveAvail(w, 0, -w, 0);
    }
    // Stays zero without a viewport border, so the sums below need no special case. From here on
    // availR is the area inside the border, while bars and headers line up with its outside.
    Insets vpbInsets{};
    if (const auto border = pane->getViewportBorder()) {
        vpbInsets = Insets::of(border->getBorderInsets(*pane));
        moveAvail(vpbInsets.left, vpbInsets.top, -(vpbInsets.left + vpbInsets.right),
                  -(vpbInsets.top + vpbInsets.bottom));
    }

    const AComponent::Ptr view = m_viewport ? m_viewport->getView() : AComponent::Ptr();
    const Dimension viewPrefSize = view ? view->getPreferredSize() : Dimension(0, 0);
    // Reads availR anew at each call, so it must be called again after every adjustForVSB or
    // adjustForHSB. Otherwise the next comparison would use the size from before the bar took its
    // space.
    const auto availSize = [&] {
        return m_viewport ? m_viewport->toViewCoordinates(Dimension(availR.getWidth(), availR.getHeight()))
                          : Dimension(0, 0);
    };
    Dimension extentSize = availSize();

    // Only a negative size counts as empty; zero does not. When empty, no bar is wanted even under
    // an ALWAYS policy, and `scrollable` stays null, which also turns off the second pass below.
    const bool isEmpty = availR.getWidth() < 0 || availR.getHeight() < 0;
    const IScrollable* scrollable = nullptr;
    bool tracksWidth = false, tracksHeight = false;
    if (!isEmpty)
        if ((scrollable = dynamic_cast<const IScrollable*>(view.get()))) {
            tracksWidth = scrollable->getScrollableTracksViewportWidth();
            tracksHeight = scrollable->getScrollableTracksViewportHeight();
        }

    Rectangle vsbR(0, availR.getY() - vpbInsets.top, 0, 0);
    bool vsbNeeded = false;
    if (!isEmpty) {
        if (m_vsbPolicy == ScrollPane::VERTICAL_SCROLLBAR_ALWAYS)
            vsbNeeded = true;
        else if (m_vsbPolicy != ScrollPane::VERTICAL_SCROLLBAR_NEVER)
            vsbNeeded = !tracksHeight && viewPrefSize.height > extentSize.height;
    }
    // The vertical bar is settled first because its width can make the horizontal one necessary.
    // Take a 300 x 200 area, 15 thick bars, a 290 x 210 view and view coordinates equal to the
    // viewport's: 210 > 200 brings the vertical bar, the width drops to 285, and 290 > 285 then
    // brings the horizontal one.
    if (m_vsb && vsbNeeded) {
        adjustForVSB(true, availR, vsbR, vpbInsets);
        extentSize = availSize();
    }

    Rectangle hsbR(availR.getX() - vpbInsets.left, 0, 0, 0);
    bool hsbNeeded = false;
    if (!isEmpty) {
        if (m_hsbPolicy == ScrollPane::HORIZONTAL_SCROLLBAR_ALWAYS)
            hsbNeeded = true;
        else if (m_hsbPolicy != ScrollPane::HORIZONTAL_SCROLLBAR_NEVER)
            hsbNeeded = !tracksWidth && viewPrefSize.width > extentSize.width;
    }
    // The horizontal bar takes height, which may make the vertical bar necessary.
    const auto recheckVertical = [&] {
        // Can only add the bar, never remove it. With a 310 x 195 view in 300 x 200 and 15 thick
        // bars, height fits at first; the horizontal bar leaves 185, 195 > 185 holds, and the
        // vertical bar takes its 15 after all.
        if (m_vsb && !vsbNeeded && m_vsbPolicy != ScrollPane::VERTICAL_SCROLLBAR_NEVER) {
            extentSize = availSize();
            vsbNeeded = viewPrefSize.height > extentSize.height;
            if (vsbNeeded)
                adjustForVSB(true, availR, vsbR, vpbInsets);
        }
    };
    if (m_hsb && hsbNeeded) {
        adjustForHSB(true, availR, hsbR, vpbInsets);
        recheckVertical();
    }

    if (m_viewport) {
        // The bounds are set before the view is asked again, because its tracking answers may
        // depend on the viewport's actual size.
        m_viewport->setBounds(availR);
        if (scrollable) {
            extentSize = availSize();
            const bool oldVsbNeeded = vsbNeeded, oldHsbNeeded = hsbNeeded;
            tracksWidth = scrollable->getScrollableTracksViewportWidth();
            tracksHeight = scrollable->getScrollableTracksViewportHeight();
            // Only AS_NEEDED can change here; the other policies fixed the answer in the first
            // pass.
            if (m_vsb && m_vsbPolicy == ScrollPane::VERTICAL_SCROLLBAR_AS_NEEDED) {
                const bool now = !tracksHeight && viewPrefSize.height > extentSize.height;
                if (now != vsbNeeded) {
                    vsbNeeded = now;
                    adjustForVSB(now, availR, vsbR, vpbInsets);
                    extentSize = availSize();
                }
            }
            if (m_hsb && m_hsbPolicy == ScrollPane::HORIZONTAL_SCROLLBAR_AS_NEEDED) {
                const bool now = !tracksWidth && viewPrefSize.width > extentSize.width;
                if (now != hsbNeeded) {
                    hsbNeeded = now;
                    adjustForHSB(now, availR, hsbR, vpbInsets);
                    // The height just changed, so the vertical decision made a few lines above may
                    // no longer hold.
                    recheckVertical();
                }
            }
            // availR differs from the bounds set above only if a bar was switched, so the viewport
            // is placed a second time only then.
            if (oldVsbNeeded != vsbNeeded || oldHsbNeeded != hsbNeeded)
                m_viewport->setBounds(availR);
        }
    }

    // Now that availR is final, each bar and header gets the viewport's length plus the border
    // insets, so that they span the border's outer edges.
    vsbR.setSize(vsbR.getWidth(), availR.getHeight() + vpbInsets.top + vpbInsets.bottom);
    hsbR.setSize(availR.getWidth() + vpbInsets.left + vpbInsets.right, hsbR.getHeight());
    rowHeadR = Rectangle(rowHeadR.getX(), availR.getY() - vpbInsets.top, rowHeadR.getWidth(),
                         availR.getHeight() + vpbInsets.top + vpbInsets.bottom);
    colHeadR = Rectangle(availR.getX() - vpbInsets.left, colHeadR.getY(),
                         availR.getWidth() + vpbInsets.left + vpbInsets.right, colHeadR.getHeight());
    if (m_rowHead)
        m_rowHead->setBounds(rowHeadR);
    if (m_colHead)
        m_colHead->setBounds(colHeadR);

    auto& manager = ui::UIManager::instance();
    if (m_vsb) {
        if (vsbNeeded) {
            bool fill = false;
            manager.getProperty("ScrollPane.fillUpperCorner", fill);
            // Stretches the bar up beside the column header when no component claims that corner.
            // A bar at y 20 with height 185 and a 20 high header becomes y 0, height 205. The
            // lower right corner uses only x and width of vsbR, so it is not affected.
            if (fill && m_colHead && !m_upperRight)
                vsbR = Rectangle(vsbR.getX(), colHeadR.getY(), vsbR.getWidth(), vsbR.getHeight() + colHeadR.getHeight());
            m_vsb->setVisible(true);
            m_vsb->setBounds(vsbR);
        } else {
            m_vsb->setVisible(false);
        }
    }
    if (m_hsb) {
        if (hsbNeeded) {
            bool fill = false;
            manager.getProperty("ScrollPane.fillLowerCorner", fill);
            // The mirrored case: the bar grows to the left under the row header. Only x and width
            // of hsbR change, and the lower right corner reads neither.
            if (fill && m_rowHead && !m_lowerLeft)
                hsbR = Rectangle(rowHeadR.getX(), hsbR.getY(), hsbR.getWidth() + rowHeadR.getWidth(), hsbR.getHeight());
            m_hsb->setVisible(true);
            m_hsb->setBounds(hsbR);
        } else {
            m_hsb->setVisible(false);
        }
    }
    // Each corner takes its width from the row header or vertical bar and its height from the
    // column header or horizontal bar. If one of these never took space, the corner has zero size
    // in that direction.
    if (m_lowerLeft)
        m_lowerLeft->setBounds(rowHeadR.getX(), hsbR.getY(), rowHeadR.getWidth(), hsbR.getHeight());
    if (m_lowerRight)
        m_lowerRight->setBounds(vsbR.getX(), hsbR.getY(), vsbR.getWidth(), hsbR.getHeight());
    if (m_upperLeft)
        m_upperLeft->setBounds(rowHeadR.getX(), colHeadR.getY(), rowHeadR.getWidth(), colHeadR.getHeight());
    if (m_upperRight)
        m_upperRight->setBounds(vsbR.getX(), colHeadR.getY(), vsbR.getWidth(), colHeadR.getHeight());
}

// Adds up the parts along each axis, starting from the viewport's preferred size. Header widths
// and heights count only across their own direction, and a container that is not a ScrollPane
// gives Dimension::none().
Dimension ScrollPaneLayout::preferredLayoutSize(ContainerPtr container)
{
    const auto pane = std::dynamic_pointer_cast<ScrollPane>(container);
    if (!pane)
        return Dimension::none();
    copyPolicies(*pane);
    const Insets insets = Insets::of(pane->getInsets());
    Coordinate w = insets.left + insets.right, h = insets.top + insets.bottom;
    Dimension extentSize(0, 0), viewSize(0, 0);
    const AComponent::Ptr view = m_viewport ? m_viewport->getView() : AComponent::Ptr();
    if (m_viewport) {
        extentSize = m_viewport->getPreferredSize();
        if (view)
            viewSize = view->getPreferredSize();
        w += extentSize.width;
        h += extentSize.height;
    }
    if (const auto border = pane->getViewportBorder()) {
        const Insets vpb = Insets::of(border->getBorderInsets(*pane));
        w += vpb.left + vpb.right;
        h += vpb.top + vpb.bottom;
    }
    if (visible(m_rowHead))
        w += m_rowHead->getPreferredSize().width;
    if (visible(m_colHead))
        h += m_colHead->getPreferredSize().height;
    // Null for a missing view as well as for one that is not IScrollable; in both cases the
    // tracking test below is skipped and only the sizes decide.
    const auto* scrollable = dynamic_cast<const IScrollable*>(view.get());
    if (m_vsb && m_vsbPolicy != ScrollPane::VERTICAL_SCROLLBAR_NEVER) {
        if (m_vsbPolicy == ScrollPane::VERTICAL_SCROLLBAR_ALWAYS)
            w += m_vsb->getPreferredSize().width;
        else if (m_viewport && !(scrollable && scrollable->getScrollableTracksViewportHeight()) &&
                 viewSize.height > extentSize.height)
            w += m_vsb->getPreferredSize().width;
    }
    if (m_hsb && m_hsbPolicy != ScrollPane::HORIZONTAL_SCROLLBAR_NEVER) {
        if (m_hsbPolicy == ScrollPane::HORIZONTAL_SCROLLBAR_ALWAYS)
            h += m_hsb->getPreferredSize().height;
        else if (m_viewport && !(scrollable && scrollable->getScrollableTracksViewportWidth()) &&
                 viewSize.width > extentSize.width)
            h += m_hsb->getPreferredSize().height;
    }
    return Dimension(w, h);
}

// Each part adds its size on one axis and only sets a lower limit on the other, so the order of
// the steps affects the result. Viewport 40 x 30 and row header 20 x 50 give 60 x 50; a column
// header of 80 x 10 then gives 80 x 60.
Dimension ScrollPaneLayout::minimumLayoutSize(ContainerPtr container)
{
    const auto pane = std::dynamic_pointer_cast<ScrollPane>(container);
    if (!pane)
        return Dimension::none();
    copyPolicies(*pane);
    const Insets insets = Insets::of(pane->getInsets());
    Coordinate w = insets.left + insets.right, h = insets.top + insets.bottom;
    if (m_viewport) {
        const Dimension size = m_viewport->getMinimumSize();
        w += size.width;
        h += size.height;
    }
    if (const auto border = pane->getViewportBorder()) {
        const Insets vpb = Insets::of(border->getBorderInsets(*pane));
        w += vpb.left + vpb.right;
        h += vpb.top + vpb.bottom;
    }
    if (visible(m_rowHead)) {
        const Dimension size = m_rowHead->getMinimumSize();
        w += size.width;
        h = std::max(h, size.height);
    }
    if (visible(m_colHead)) {
        const Dimension size = m_colHead->getMinimumSize();
        w = std::max(w, size.width);
        h += size.height;
    }
    // A bar counts here unless its policy is NEVER, even if the view would fit, so the minimum has
    // room for an as-needed bar that appears later.
    if (m_vsb && m_vsbPolicy != ScrollPane::VERTICAL_SCROLLBAR_NEVER) {
        const Dimension size = m_vsb->getMinimumSize();
        w += size.width;
        h = std::max(h, size.height);
    }
    if (m_hsb && m_hsbPolicy != ScrollPane::HORIZONTAL_SCROLLBAR_NEVER) {
        const Dimension size = m_hsb->getMinimumSize();
        w = std::max(w, size.width);
        h += size.height;
    }
    return Dimension(w, h);
}

}  // namespace vardun::tavik::components
