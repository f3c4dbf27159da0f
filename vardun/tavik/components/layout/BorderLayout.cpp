/*
 * Files children in nine slots and places them by cutting strips off the container: north and
 * south take the full width, east and west the height left between them, and the centre the
 * remainder. layoutContainer and layoutSize both pick children through getChild, so hidden
 * children and the precedence of line regions count the same in placing and measuring. No sizes
 * are cached; each call measures the children again under the container's tree lock.
 */
#include "vardun/tavik/components/layout/BorderLayout.h"

#include <algorithm>
#include <limits>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/geometry/Insets.h"

namespace vardun::tavik::components {

using vardun::com::kLockWaitDefault;
using vardun::com::exceptions::IllegalArgumentException;

namespace {

// The slot of each region value 1 to 9, in the order of the Constraint enum.
constexpr int kSlotOfRegion[] = {-1, 0 /*N*/, 3 /*S*/, 2 /*E*/, 1 /*W*/, 4 /*C*/, 5, 6, 7, 8};

}  // namespace

std::shared_ptr<BorderLayout> BorderLayout::create()
{
    auto layout = std::make_shared<BorderLayout>(0, 0);
    // The base keeps this pointer weakly, so the layout does not own itself. A layout built
    // directly through the constructor answers an empty pointer from getPtr.
    layout->setSelf(layout);
    return layout;
}

void BorderLayout::addLayoutComponent(const ComponentRef& component, vardun::com::ArbitraryType::Ptr constraint)
{
    // Declared before the guard, so the lock is released before this reference to the child is
    // dropped.
    const auto child = component.get();
    std::unique_lock<AComponent::TreeLock> guard;
    if (child)
        guard = VARDUN_TIMED_LOCK(child->getTreeLock(), kLockWaitDefault);
    Constraint region = CENTER;
    vardun::com::ArbitraryType::get(constraint, region);
    // Must come before the table lookup, which has entries for 0 to 9 only, with -1 at 0.
    if (region < NORTH || region > LINE_END)
        VARDUN_THROW(IllegalArgumentException, "cannot add to layout: unknown constraint.");
    // Region values and slots are numbered differently: WEST is 4 but slot 1. A component already
    // filed in the region is replaced without notice.
    m_slots[kSlotOfRegion[region]] = component;
}

void BorderLayout::removeLayoutComponent(std::shared_ptr<AComponent> component)
{
    if (!component)
        return;
    auto guard = VARDUN_TIMED_LOCK(component->getTreeLock(), kLockWaitDefault);
    // Compass and line slots are searched separately, so a component filed both as NORTH and
    // FIRST_LINE leaves both. Each search stops at its first match.
    for (int slot : {kCenter, kNorth, kSouth, kEast, kWest})
        if (m_slots[slot].get() == component) {
            m_slots[slot] = ComponentRef();
            break;
        }
    for (int slot : {kFirstLine, kLastLine, kLineStart, kLineEnd})
        if (m_slots[slot].get() == component) {
            m_slots[slot] = ComponentRef();
            break;
        }
}

std::shared_ptr<AComponent> BorderLayout::getLayoutComponent(int constraint) const
{
    if (constraint < NORTH || constraint > LINE_END)
        VARDUN_THROW(IllegalArgumentException, "cannot get component: unknown constraint.");
    return m_slots[kSlotOfRegion[constraint]].get();
}

int BorderLayout::getConstraints(const std::shared_ptr<AComponent>& component) const
{
    // Without this test an empty pointer would match the first empty slot and be reported as held.
    if (!component)
        return 0;
    // The line answers are not Constraint values: a component filed under LINE_START (8) is
    // reported as 12, which getLayoutComponent rejects.
    const std::pair<int, int> order[] = {{kCenter, CENTER},     {kNorth, NORTH},        {kSouth, SOUTH},
                                         {kWest, WEST},         {kEast, EAST},          {kFirstLine, 10},
                                         {kLastLine, 11},       {kLineStart, 12},       {kLineEnd, 13}};
    for (const auto& [slot, value] : order)
        if (m_slots[slot].get() == component)
            return value;
    return 0;
}

std::shared_ptr<AComponent> BorderLayout::getChild(int region) const
{
    // The compass child is used only when the line slot is empty.
    const auto lineOr = [this](int lineSlot, int compassSlot) {
        auto line = m_slots[lineSlot].get();
        return line ? line : m_slots[compassSlot].get();
    };
    std::shared_ptr<AComponent> child;
    switch (region) {
    case NORTH: child = lineOr(kFirstLine, kNorth); break;
    case SOUTH: child = lineOr(kLastLine, kSouth); break;
    case EAST: child = lineOr(kLineEnd, kEast); break;
    case WEST: child = lineOr(kLineStart, kWest); break;
    case CENTER: child = m_slots[kCenter].get(); break;
    default: break;
    }
    // Visibility is tested after the line region has won, so a hidden FIRST_LINE child leaves the
    // strip empty even if a visible child is filed under NORTH.
    return child && child->isVisible() ? child : std::shared_ptr<AComponent>();
}

void BorderLayout::layoutContainer(ContainerPtr container)
{
    auto guard = VARDUN_TIMED_LOCK(container->getTreeLock(), kLockWaitDefault);
    // The four edges bound the free area and shrink with each placed child. In a 300 by 200
    // container without insets or gaps, with north 30 and south 20 high, east 50 and west 40 wide,
    // the centre ends up at (40, 30) with size 210 by 150.
    const Insets insets = Insets::of(container->getInsets());
    Coordinate top = insets.top;
    Coordinate bottom = container->getHeight() - insets.bottom;
    Coordinate left = insets.left;
    Coordinate right = container->getWidth() - insets.right;

    if (auto north = getChild(NORTH)) {
        // The final width is set before the preferred size is asked, so a child whose height
        // depends on its width can answer for the real one.
        north->setSize(right - left, north->getHeight());
        const Dimension d = north->getPreferredSize();
        north->setBounds(left, top, right - left, d.height);
        top += d.height + m_vgap;
    }
    if (auto south = getChild(SOUTH)) {
        south->setSize(right - left, south->getHeight());
        const Dimension d = south->getPreferredSize();
        south->setBounds(left, bottom - d.height, right - left, d.height);
        bottom -= d.height + m_vgap;
    }
    if (auto east = getChild(EAST)) {
        // Here the height is the fixed extent and is set first; north and south must already have
        // been placed for it to be right.
        east->setSize(east->getWidth(), bottom - top);
        const Dimension d = east->getPreferredSize();
        east->setBounds(right - d.width, top, d.width, bottom - top);
        right -= d.width + m_hgap;
    }
    if (auto west = getChild(WEST)) {
        west->setSize(west->getWidth(), bottom - top);
        const Dimension d = west->getPreferredSize();
        west->setBounds(left, top, d.width, bottom - top);
        left += d.width + m_hgap;
    }
    if (auto center = getChild(CENTER))
        center->setBounds(left, top, right - left, bottom - top);
}

Dimension BorderLayout::layoutSize(const ContainerPtr& container, bool minimum)
{
    auto guard = VARDUN_TIMED_LOCK(container->getTreeLock(), kLockWaitDefault);
    const auto sizeOf = [minimum](const std::shared_ptr<AComponent>& child) {
        return minimum ? child->getMinimumSize() : child->getPreferredSize();
    };
    // The middle row is measured first, then north and south are stacked on it. With gaps of 5,
    // east 50x80, west 40x60 and centre 200x100 give 300x100; north 120x30 and south 320x20 make
    // that 320x160 before insets.
    Dimension dim(0, 0);
    for (int region : {EAST, WEST})
        if (auto child = getChild(region)) {
            const Dimension d = sizeOf(child);
            // The gap is counted for each side child even without a centre, matching what
            // layoutContainer takes off the free area.
            dim.width += d.width + m_hgap;
            dim.height = std::max(d.height, dim.height);
        }
    if (auto center = getChild(CENTER)) {
        const Dimension d = sizeOf(center);
        dim.width += d.width;
        dim.height = std::max(d.height, dim.height);
    }
    for (int region : {NORTH, SOUTH})
        if (auto child = getChild(region)) {
            const Dimension d = sizeOf(child);
            dim.width = std::max(d.width, dim.width);
            dim.height += d.height + m_vgap;
        }
    const Insets insets = Insets::of(container->getInsets());
    dim.width += insets.left + insets.right;
    dim.height += insets.top + insets.bottom;
    return dim;
}

Dimension BorderLayout::minimumLayoutSize(ContainerPtr container)
{
    return layoutSize(container, true);
}

Dimension BorderLayout::preferredLayoutSize(ContainerPtr container)
{
    return layoutSize(container, false);
}

Dimension BorderLayout::maximumLayoutSize(ContainerPtr)
{
    constexpr Coordinate kLargest = std::numeric_limits<float>::max();
    return Dimension(kLargest, kLargest);
}

// Nothing to drop, since sizes are measured afresh on every query.
void BorderLayout::invalidateLayout(ContainerPtr) {}

Coordinate BorderLayout::getLayoutAlignmentY(ContainerPtr)
{
    return 0.5;
}

Coordinate BorderLayout::getLayoutAlignmentX(ContainerPtr)
{
    return 0.5;
}

}  // namespace vardun::tavik::components
