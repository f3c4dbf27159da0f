#pragma once
// Places all children of one container in a single row or column: along the axis each child gets
// between its minimum and maximum, nearest its preferred extent; across it every child sits on one
// common alignment line. One layout serves exactly one container. The per-child requirements are
// cached and rebuilt after every invalidation.

#include <mutex>
#include <vector>

#include "vardun/tavik/components/layout/ALayoutManager.h"
#include "vardun/tavik/components/layout/SizeRequirements.h"

namespace vardun::tavik::components {

class BoxLayout : public ALayoutManager {
public:
    enum Axis : int { X_AXIS = 0, Y_AXIS = 1, LINE_AXIS = 2, PAGE_AXIS = 3 };

    /// Raises IllegalArgumentException "invalid axes" for an axis outside 0..3.
    BoxLayout(const ContainerPtr& target, int axis);

    /// Every operation given another container than the target raises "BoxLayout can't be shared".
    void addLayoutComponent(const ComponentRef& component, vardun::com::ArbitraryType::Ptr constraint) override;
    void layoutContainer(ContainerPtr container) override;
    Dimension minimumLayoutSize(ContainerPtr container) override;
    Dimension maximumLayoutSize(ContainerPtr container) override;
    Dimension preferredLayoutSize(ContainerPtr container) override;
    void removeLayoutComponent(std::shared_ptr<AComponent> component) override;
    void invalidateLayout(ContainerPtr container) override;
    Coordinate getLayoutAlignmentY(ContainerPtr container) override;
    Coordinate getLayoutAlignmentX(ContainerPtr container) override;
    /// "BoxLayout for " + the target's text, or "BoxLayout for NULL".
    std::string toString() const override;

    ContainerPtr getTarget() const { return m_target.lock(); }
    int getAxis() const { return m_axis; }

protected:
    void checkContainer(const ContainerPtr& container) const;
    void checkRequests();
    static int resolveAxis(int axis);

private:
    enum class Field { Minimum, Preferred, Maximum };
    Dimension layoutSize(const ContainerPtr& container, Field field);

    std::weak_ptr<AContainer> m_target;
    int m_axis;
    std::vector<SizeRequirements> m_xChildren;
    std::vector<SizeRequirements> m_yChildren;
    SizeRequirements m_xTotal{0, 0, 0, 0.5f};
    SizeRequirements m_yTotal{0, 0, 0, 0.5f};
    // Guards the cache during size queries and layout; window thread, recursive for nested queries.
    std::recursive_timed_mutex m_lock;
};

}  // namespace vardun::tavik::components
