#pragma once
// Places up to five children in a north, south, east, west and centre region. The line regions
// (first line, last line, line start, line end) take the place of north, south, west and east when
// they hold a component.

#include <array>

#include "vardun/tavik/components/layout/ALayoutManager.h"

namespace vardun::tavik::components {

class BorderLayout : public ALayoutManager {
public:
    enum Constraint : int {
        NORTH = 1,
        SOUTH = 2,
        EAST = 3,
        WEST = 4,
        CENTER = 5,
        FIRST_LINE = 6,
        LAST_LINE = 7,
        LINE_START = 8,
        LINE_END = 9,
    };

    BorderLayout(Coordinate hgap, Coordinate vgap) : m_hgap(hgap), m_vgap(vgap) {}
    /// A border layout without gaps.
    static std::shared_ptr<BorderLayout> create();

    /// Files `component` in the region of `constraint` (CENTER when empty or of another type).
    /// Raises IllegalArgumentException for a region value outside 1 to 9.
    void addLayoutComponent(const ComponentRef& component, vardun::com::ArbitraryType::Ptr constraint) override;
    void layoutContainer(ContainerPtr container) override;
    Dimension minimumLayoutSize(ContainerPtr container) override;
    /// The largest float in both extents, whatever the children.
    Dimension maximumLayoutSize(ContainerPtr container) override;
    Dimension preferredLayoutSize(ContainerPtr container) override;
    void removeLayoutComponent(std::shared_ptr<AComponent> component) override;
    void invalidateLayout(ContainerPtr container) override;
    Coordinate getLayoutAlignmentY(ContainerPtr container) override;
    Coordinate getLayoutAlignmentX(ContainerPtr container) override;
    std::string toString() const override { return "BorderLayout"; }

    /// The component of region 1 to 9 as filed; raises IllegalArgumentException otherwise.
    virtual std::shared_ptr<AComponent> getLayoutComponent(int constraint) const;
    /// The region of a held component; the line regions answer 10 to 13; 0 when not held.
    int getConstraints(const std::shared_ptr<AComponent>& component) const;

private:
    enum Slot { kNorth, kWest, kEast, kSouth, kCenter, kFirstLine, kLastLine, kLineStart, kLineEnd, kSlotCount };

    /// The component placed in a compass region, after the line regions' precedence; empty when hidden.
    std::shared_ptr<AComponent> getChild(int region) const;
    Dimension layoutSize(const ContainerPtr& container, bool minimum);

    Coordinate m_hgap;
    Coordinate m_vgap;
    std::array<ComponentRef, kSlotCount> m_slots;
};

}  // namespace vardun::tavik::components
