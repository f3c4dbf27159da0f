/*
 * Arranges visible children in rows. layoutContainer sizes the children and finds the row breaks,
 * handing each finished row to moveComponents, which sets the positions and answers the height
 * that fixes where the next row starts. Both size queries go through layoutSize, which measures
 * one unbroken row whatever the container's width. No child data is kept between calls.
 */
#include "vardun/tavik/components/layout/FlowLayout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/geometry/Insets.h"

namespace vardun::tavik::components {

using vardun::com::kLockWaitDefault;

std::shared_ptr<FlowLayout> FlowLayout::create(int alignment, int hgap, int vgap)
{
    auto layout = std::make_shared<FlowLayout>(alignment, hgap, vgap);
    layout->setSelf(layout);
    return layout;
}

// Nothing to forget: the children are read from the container on each pass.
void FlowLayout::removeLayoutComponent(std::shared_ptr<AComponent>) {}

std::string FlowLayout::toString() const
{
    std::ostringstream text;
    text << "FlowLayout [hgap=" << m_hgap << ",vgap=" << m_vgap;
    // setAlignment takes any int. A value outside these three leaves the align part out here, and
    // in moveComponents it shifts nothing.
    switch (m_alignment) {
    case LEFT: text << ",align=left"; break;
    case CENTER: text << ",align=center"; break;
    case RIGHT: text << ",align=right"; break;
    default: break;
    }
    text << "]";
    return text.str();
}

void FlowLayout::layoutContainer(ContainerPtr container)
{
    auto guard = VARDUN_TIMED_LOCK(container->getTreeLock(), kLockWaitDefault);
    const Insets insets = Insets::of(container->getInsets());
    const Coordinate maxwidth = container->getWidth() - (insets.left + insets.right + 2 * m_hgap);
    const int n = container->getComponentCount();
    Coordinate x = 0;
    Coordinate y = insets.top + m_vgap;
    Coordinate rowh = 0;
    int start = 0;
    const bool useBaseline = m_alignOnBaseline;
    // Both are indexed by the child's position in the container, not in its row; -1 in ascent
    // marks a child without a baseline.
    std::vector<int> ascent;
    std::vector<int> descent;
    if (useBaseline) {
        ascent.assign(n, 0);
        descent.assign(n, 0);
    }
    for (int i = 0; i < n; ++i) {
        const auto child = container->getComponent(i);
        if (!child || !child->isVisible())
            continue;
        const Dimension d = child->getPreferredSize();
        // Must come before moveComponents, which reads the size back through getWidth and
        // getHeight.
        child->setSize(d);
        if (useBaseline) {
            const int baseline = static_cast<int>(child->getBaseline(d.width, d.height));
            if (baseline < 0) {
                ascent[i] = -1;
            } else {
                ascent[i] = baseline;
                descent[i] = static_cast<int>(d.height - baseline);
            }
        }
        // x == 0 admits the first child of a row even when it is wider than maxwidth. With width
        // 200, no insets and hgap 5, maxwidth is 190: of three children 80 wide, two bring x to
        // 165 and the third (245) wraps.
        if (x == 0 || x + d.width <= maxwidth) {
            if (x > 0)
                x += m_hgap;
            x += d.width;
            rowh = std::max(rowh, d.height);
        } else {
            // The row ends before child i, which opens the next one. The returned height is needed
            // because baseline alignment can make a row taller than its tallest child.
            rowh = moveComponents(container, insets.left + m_hgap, y, maxwidth - x, rowh, start, i, true, useBaseline,
                                  ascent, descent);
            x = d.width;
            y += m_vgap + rowh;
            rowh = d.height;
            start = i;
        }
    }
    // No later child closes the last row, so it is placed here; without children the range is
    // empty.
    moveComponents(container, insets.left + m_hgap, y, maxwidth - x, rowh, start, n, true, useBaseline, ascent, descent);
}

// Takes no lock itself; layoutContainer calls it with the tree lock held. width is the space left
// over in the row, not the row's full width.
int FlowLayout::moveComponents(const ContainerPtr& container, Coordinate x, Coordinate y, Coordinate width,
                               Coordinate height, int rowStart, int rowEnd, bool leftToRight, bool useBaseline,
                               const std::vector<int>& ascent, const std::vector<int>& descent)
{
    switch (m_alignment) {
    case LEFT: x += leftToRight ? 0.0 : double(width); break;
    case CENTER: x += width / 2; break;
    case RIGHT: x += leftToRight ? double(width) : 0.0; break;
    default: break;
    }
    int maxAscent = 0;
    Coordinate nonBaselineHeight = 0;
    Coordinate baselineOffset = 0;
    if (useBaseline) {
        int maxDescent = 0;
        for (int i = rowStart; i < rowEnd; ++i) {
            const auto child = container->getComponent(i);
            if (!child || !child->isVisible())
                continue;
            if (ascent[i] >= 0) {
                maxAscent = std::max(maxAscent, ascent[i]);
                maxDescent = std::max(maxDescent, descent[i]);
            } else {
                nonBaselineHeight = std::max(child->getHeight(), nonBaselineHeight);
            }
        }
        // Replaces the height passed in. Ascent 15, descent 20 and a child of 45 without a
        // baseline give height 45 and offset 5, so a child with ascent 10 lands at y + 5 + 15 - 10
        // = y + 10.
        height = std::max(static_cast<Coordinate>(maxAscent + maxDescent), nonBaselineHeight);
        baselineOffset = (height - maxAscent - maxDescent) / 2;
    }
    for (int i = rowStart; i < rowEnd; ++i) {
        const auto child = container->getComponent(i);
        if (!child || !child->isVisible())
            continue;
        Coordinate cy;
        if (useBaseline && ascent[i] >= 0)
            cy = y + baselineOffset + maxAscent - ascent[i];
        else
            cy = y + (height - child->getHeight()) / 2;
        // Rounding touches the location alone; x keeps its fraction, so errors do not add up along
        // the row.
        cy = std::floor(cy);
        const Coordinate cx = leftToRight ? std::floor(x) : std::floor(container->getWidth() - x - child->getWidth());
        child->setLocation(cx, cy);
        x += child->getWidth() + m_hgap;
    }
    return static_cast<int>(height);
}

Dimension FlowLayout::layoutSize(const ContainerPtr& container, bool minimum)
{
    auto guard = VARDUN_TIMED_LOCK(container->getTreeLock(), kLockWaitDefault);
    Dimension dim(0, 0);
    bool first = true;
    Coordinate maxAscent = 0;
    Coordinate maxDescent = 0;
    const int n = container->getComponentCount();
    for (int i = 0; i < n; ++i) {
        const auto child = container->getComponent(i);
        if (!child || !child->isVisible())
            continue;
        const Dimension d = minimum ? child->getMinimumSize() : child->getPreferredSize();
        dim.height = std::max(dim.height, d.height);
        if (first)
            first = false;
        else
            dim.width += m_hgap;
        dim.width += d.width;
        if (m_alignOnBaseline) {
            const Coordinate baseline = child->getBaseline(d.width, d.height);
            if (baseline >= 0) {
                maxAscent = std::max<double>(maxAscent, baseline);
                maxDescent = std::max<double>(maxDescent, d.height - baseline);
            }
        }
    }
    // Aligned baselines can need more than the tallest child: heights 20 and 30 with baselines 15
    // and 10 need 15 + 20 = 35.
    if (m_alignOnBaseline)
        dim.height = std::max<double>(maxAscent + maxDescent, dim.height);
    const Insets insets = Insets::of(container->getInsets());
    dim.width += insets.left + insets.right + 2 * m_hgap;
    dim.height += insets.top + insets.bottom + 2 * m_vgap;
    return dim;
}

Dimension FlowLayout::minimumLayoutSize(ContainerPtr container)
{
    return layoutSize(container, true);
}

Dimension FlowLayout::preferredLayoutSize(ContainerPtr container)
{
    return layoutSize(container, false);
}

}  // namespace vardun::tavik::components
