#pragma once
// Divides the container into equal cells, one child per cell, filled row by row. With rows above 0
// the column count follows from the number of children; otherwise the row count does.

#include "vardun/tavik/components/layout/ALayoutManager.h"

namespace vardun::tavik::components {

class GridLayout : public ALayoutManager {
public:
    /// Raises IllegalArgumentException when rows and columns are both 0, or either is negative
    /// (the size queries would divide by zero).
    GridLayout(int rows, int columns, Coordinate hgap, Coordinate vgap);
    static std::shared_ptr<GridLayout> create(int rows, int columns, Coordinate hgap, Coordinate vgap);

    /// Same refusals as the constructor; the layout is unchanged when one applies.
    void setRows(int rows);
    void setColumns(int columns);
    void setHgap(Coordinate hgap) { m_hgap = hgap; }
    void setVgap(Coordinate vgap) { m_vgap = vgap; }
    int getRows() const { return m_rows; }
    int getColumns() const { return m_columns; }

    void layoutContainer(ContainerPtr container) override;
    Dimension minimumLayoutSize(ContainerPtr container) override;
    Dimension preferredLayoutSize(ContainerPtr container) override;

private:
    static void check(int rows, int columns);
    Dimension layoutSize(const ContainerPtr& container, bool minimum) const;

    Coordinate m_hgap;
    Coordinate m_vgap;
    int m_rows;
    int m_columns;
};

}  // namespace vardun::tavik::components
