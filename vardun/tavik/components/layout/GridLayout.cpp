/*
 * Gives the children cells of one common size. check guards the constructor and both count
 * setters, so at least one of rows and columns is above 0; layoutContainer and layoutSize derive
 * the other from the child count and rely on this for their divisions. Visibility is not tested,
 * so hidden children still take a cell and count towards the size.
 */
#include "vardun/tavik/components/layout/GridLayout.h"

#include <algorithm>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/geometry/Insets.h"

namespace vardun::tavik::components {

using vardun::com::exceptions::IllegalArgumentException;

GridLayout::GridLayout(int rows, int columns, Coordinate hgap, Coordinate vgap)
    : m_hgap(hgap), m_vgap(vgap), m_rows(rows), m_columns(columns)
{
    check(rows, columns);
}

std::shared_ptr<GridLayout> GridLayout::create(int rows, int columns, Coordinate hgap, Coordinate vgap)
{
    auto layout = std::make_shared<GridLayout>(rows, columns, hgap, vgap);
    layout->setSelf(layout);
    return layout;
}

void GridLayout::check(int rows, int columns)
{
    if (rows == 0 && columns == 0)
        VARDUN_THROW(IllegalArgumentException, "rows and cols cannot both be zero");
    if (rows < 0 || columns < 0)
        VARDUN_THROW(IllegalArgumentException, "rows and cols cannot be negative");
}

void GridLayout::setRows(int rows)
{
    // Checked against the current column count, so turning 0 rows by 3 columns into 3 by 0 needs
    // setRows first; setColumns(0) first would raise.
    check(rows, m_columns);
    m_rows = rows;
}

void GridLayout::setColumns(int columns)
{
    check(m_rows, columns);
    m_columns = columns;
}

void GridLayout::layoutContainer(ContainerPtr container)
{
    const Insets insets = Insets::of(container->getInsets());
    const int n = container->getComponentCount();
    int nrows = m_rows;
    int ncols = m_columns;
    // Without children the derived count would be 0, and the cell size below is divided by it.
    if (n == 0)
        return;
    // Rounds up: 7 children in 3 rows give (7 + 2) / 3 = 3 columns. While rows is above 0 the
    // configured column count is ignored.
    if (m_rows > 0)
        ncols = static_cast<int>((static_cast<double>(n) + m_rows - 1) / m_rows);
    else
        nrows = static_cast<int>((static_cast<double>(n) + m_columns - 1) / m_columns);
    const Coordinate widthWithoutInsets = container->getWidth() - (insets.left + insets.right);
    const Coordinate cellWidth = (widthWithoutInsets - (ncols - 1) * m_hgap) / ncols;
    // Fractional cells already use up the whole width, so this is 0 apart from rounding.
    const Coordinate extraWidth = (widthWithoutInsets - (ncols * cellWidth + (ncols - 1) * m_hgap)) / 2;
    const Coordinate heightWithoutInsets = container->getHeight() - (insets.top + insets.bottom);
    const Coordinate cellHeight = (heightWithoutInsets - (nrows - 1) * m_vgap) / nrows;
    const Coordinate extraHeight = (heightWithoutInsets - (nrows * cellHeight + (nrows - 1) * m_vgap)) / 2;

    // Positions advance by truncated steps; sizes stay fractional.
    long long x = static_cast<long long>(insets.left + extraWidth);
    for (int c = 0; c < ncols; ++c) {
        long long y = static_cast<long long>(insets.top + extraHeight);
        for (int r = 0; r < nrows; ++r) {
            // Cells are visited column by column but numbered row by row: with 3 columns, row 1,
            // column 2 holds child 5. Cells past the last child stay empty.
            const int i = r * ncols + c;
            if (i < n)
                if (const auto child = container->getComponent(i))
                    child->setBounds(static_cast<Coordinate>(x), static_cast<Coordinate>(y), cellWidth, cellHeight);
            y += static_cast<long long>(cellHeight + m_vgap);
        }
        x += static_cast<long long>(m_hgap + cellWidth);
    }
}

Dimension GridLayout::layoutSize(const ContainerPtr& container, bool minimum) const
{
    const Insets insets = Insets::of(container->getInsets());
    const int n = container->getComponentCount();
    int nrows = m_rows;
    int ncols = m_columns;
    if (m_rows > 0)
        ncols = (m_rows + n - 1) / m_rows;
    else
        nrows = (m_columns + n - 1) / m_columns;
    Coordinate w = 0;
    Coordinate h = 0;
    for (int i = 0; i < n; ++i) {
        const auto child = container->getComponent(i);
        if (!child)
            continue;
        const Dimension d = minimum ? child->getMinimumSize() : child->getPreferredSize();
        // Width and height may come from different children: 50 x 10 and 20 x 30 side by side make
        // two cells of 50 x 30.
        w = std::max(w, d.width);
        h = std::max(h, d.height);
    }
    return Dimension(ncols * w + insets.left + insets.right + m_hgap * (ncols - 1),
                     nrows * h + insets.top + insets.bottom + m_vgap * (nrows - 1));
}

Dimension GridLayout::minimumLayoutSize(ContainerPtr container)
{
    return layoutSize(container, true);
}

Dimension GridLayout::preferredLayoutSize(ContainerPtr container)
{
    return layoutSize(container, false);
}

}  // namespace vardun::tavik::components
