/*
 * Keeps a cache of size requirements, one entry per child and direction plus a total for each
 * direction. checkRequests fills it when it is empty, invalidateLayout empties it, and the size,
 * alignment and layout methods read it after calling checkRequests. Children are tiled along the
 * box axis and aligned across it, both when totals are formed and when positions are computed. The
 * target is held weakly, and once it is gone checkContainer raises for whatever container is
 * passed.
 */
#include "vardun/tavik/components/layout/BoxLayout.h"

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/geometry/Insets.h"

namespace vardun::tavik::components {

using vardun::com::kLockWaitDefault;
using vardun::com::exceptions::IllegalArgumentException;

BoxLayout::BoxLayout(const ContainerPtr& target, int axis) : m_target(target), m_axis(axis)
{
    if (axis < X_AXIS || axis > PAGE_AXIS)
        VARDUN_THROW(IllegalArgumentException, "invalid axes");
}

int BoxLayout::resolveAxis(int axis)
{
    // LINE_AXIS always means X and PAGE_AXIS always Y, whatever the container's settings, so
    // callers need only compare the result with X_AXIS.
    if (axis == LINE_AXIS)
        return X_AXIS;
    if (axis == PAGE_AXIS)
        return Y_AXIS;
    return axis;
}

void BoxLayout::checkContainer(const ContainerPtr& container) const
{
    const auto target = getTarget();
    // The separate test for a vanished target matters: an empty container pointer would otherwise
    // compare equal to it and pass.
    if (!target || container != target)
        VARDUN_THROW(IllegalArgumentException, "BoxLayout can't be shared");
}

void BoxLayout::checkRequests()
{
    // Filled vectors count as a valid cache. A target without children leaves them empty, so its
    // totals are formed again on every call.
    if (!m_xChildren.empty() && !m_yChildren.empty())
        return;
    const auto target = getTarget();
    const int n = target ? target->getComponentCount() : 0;
    m_xChildren.assign(n, SizeRequirements());
    m_yChildren.assign(n, SizeRequirements());
    for (int i = 0; i < n; ++i) {
        const auto child = target->getComponent(i);
        // A missing child keeps a default entry, so entry i still belongs to child i.
        if (!child)
            continue;
        const float alignX = static_cast<float>(child->getAlignmentX());
        const float alignY = static_cast<float>(child->getAlignmentY());
        // A hidden child asks for no space in either direction but keeps its entry and its
        // alignment, so the indices of later children do not shift.
        if (!child->isVisible()) {
            m_xChildren[i] = SizeRequirements(0, 0, 0, alignX);
            m_yChildren[i] = SizeRequirements(0, 0, 0, alignY);
            continue;
        }
        const Dimension min = child->getMinimumSize();
        const Dimension pref = child->getPreferredSize();
        const Dimension max = child->getMaximumSize();
        // Fractions are cut off, not rounded: a preferred width of 20.7 counts as 20.
        m_xChildren[i] = SizeRequirements(static_cast<int>(min.width), static_cast<int>(pref.width),
                                          static_cast<int>(max.width), alignX);
        m_yChildren[i] = SizeRequirements(static_cast<int>(min.height), static_cast<int>(pref.height),
                                          static_cast<int>(max.height), alignY);
    }
    // The totals must use the same pairing of tiled and aligned as the position step in
    // layoutContainer, which receives them.
    if (resolveAxis(m_axis) == X_AXIS) {
        m_xTotal = SizeRequirements::getTiledSizeRequirements(m_xChildren);
        m_yTotal = SizeRequirements::getAlignedSizeRequirements(m_yChildren);
    } else {
        m_xTotal = SizeRequirements::getAlignedSizeRequirements(m_xChildren);
        m_yTotal = SizeRequirements::getTiledSizeRequirements(m_yChildren);
    }
}

void BoxLayout::addLayoutComponent(const ComponentRef& component, vardun::com::ArbitraryType::Ptr)
{
    const auto child = component.get();
    // The child's parent stands in for the container, so it must already be the target when this
    // is called; a child without a parent makes checkContainer raise.
    invalidateLayout(child ? child->getParent() : ContainerPtr());
}

void BoxLayout::removeLayoutComponent(std::shared_ptr<AComponent> component)
{
    // The component must still have the target as its parent at this point, or the call raises and
    // the cache stays as it was.
    invalidateLayout(component ? component->getParent() : ContainerPtr());
}

void BoxLayout::invalidateLayout(ContainerPtr container)
{
    checkContainer(container);
    // Emptying the vectors is what marks the cache stale, as checkRequests looks only at whether
    // they are empty.
    m_xChildren.clear();
    m_yChildren.clear();
    m_xTotal = SizeRequirements(0, 0, 0, 0.5f);
    m_yTotal = SizeRequirements(0, 0, 0, 0.5f);
}

Coordinate BoxLayout::getLayoutAlignmentX(ContainerPtr container)
{
    checkContainer(container);
    // With a stale cache this query measures all visible children, not just their alignments.
    checkRequests();
    return m_xTotal.alignment;
}

Coordinate BoxLayout::getLayoutAlignmentY(ContainerPtr container)
{
    checkContainer(container);
    checkRequests();
    return m_yTotal.alignment;
}

Dimension BoxLayout::layoutSize(const ContainerPtr& container, Field field)
{
    int xValue = 0;
    int yValue = 0;
    {
        // The lock covers only the cache; the totals are copied out, and the insets are read after
        // it is released.
        auto guard = VARDUN_TIMED_LOCK(m_lock, kLockWaitDefault);
        checkContainer(container);
        checkRequests();
        switch (field) {
        case Field::Minimum: xValue = m_xTotal.minimum; yValue = m_yTotal.minimum; break;
        case Field::Preferred: xValue = m_xTotal.preferred; yValue = m_yTotal.preferred; break;
        case Field::Maximum: xValue = m_xTotal.maximum; yValue = m_yTotal.maximum; break;
        }
    }
    const Insets insets = Insets::of(container->getInsets());
    // Each inset is truncated on its own: left 2.6 and right 2.6 add 4, not 5, so a total of 100
    // gives a width of 104.
    const int width = static_cast<int>(insets.left) + static_cast<int>(insets.right) + xValue;
    const int height = static_cast<int>(insets.top) + static_cast<int>(insets.bottom) + yValue;
    return Dimension(width, height);
}

Dimension BoxLayout::minimumLayoutSize(ContainerPtr container)
{
    return layoutSize(container, Field::Minimum);
}

Dimension BoxLayout::preferredLayoutSize(ContainerPtr container)
{
    return layoutSize(container, Field::Preferred);
}

Dimension BoxLayout::maximumLayoutSize(ContainerPtr container)
{
    return layoutSize(container, Field::Maximum);
}

void BoxLayout::layoutContainer(ContainerPtr container)
{
    checkContainer(container);
    const int n = container->getComponentCount();
    // One zeroed place per child; the position functions below fill offsets and spans by child
    // index.
    std::vector<int> xOffsets(n, 0);
    std::vector<int> xSpans(n, 0);
    std::vector<int> yOffsets(n, 0);
    std::vector<int> ySpans(n, 0);
    const Insets insets = Insets::of(container->getInsets());
    const Coordinate spaceWidth = container->getWidth() - (insets.left + insets.right);
    const Coordinate spaceHeight = container->getHeight() - (insets.top + insets.bottom);
    {
        auto guard = VARDUN_TIMED_LOCK(m_lock, kLockWaitDefault);
        checkRequests();
        // A cache built for another child count (children changed behind the layout's back) is rebuilt.
        if (static_cast<int>(m_xChildren.size()) != n) {
            // The clearing is needed because checkRequests returns at once while both vectors hold
            // entries. The entry count has to match n, the length of the offset and span vectors.
            m_xChildren.clear();
            m_yChildren.clear();
            checkRequests();
        }
        // Positions are computed within the space inside the insets, with its extents cut to whole
        // numbers.
        if (resolveAxis(m_axis) == X_AXIS) {
            SizeRequirements::calculateTiledPositions(static_cast<int>(spaceWidth), m_xTotal, m_xChildren, xOffsets, xSpans);
            SizeRequirements::calculateAlignedPositions(static_cast<int>(spaceHeight), m_yTotal, m_yChildren, yOffsets, ySpans);
        } else {
            SizeRequirements::calculateAlignedPositions(static_cast<int>(spaceWidth), m_xTotal, m_xChildren, xOffsets, xSpans);
            SizeRequirements::calculateTiledPositions(static_cast<int>(spaceHeight), m_yTotal, m_yChildren, yOffsets, ySpans);
        }
    }
    // Bounds are set after the lock is released, from the local vectors, so work a child does in
    // setBounds does not run under it. The inset is added because offsets count from the inner
    // edge.
    for (int i = 0; i < n; ++i)
        if (const auto child = container->getComponent(i))
            child->setBounds(static_cast<int>(insets.left) + xOffsets[i], static_cast<int>(insets.top) + yOffsets[i],
                             xSpans[i], ySpans[i]);
}

std::string BoxLayout::toString() const
{
    const auto target = getTarget();
    return "BoxLayout for " + (target ? target->toString() : std::string("NULL"));
}

}  // namespace vardun::tavik::components
