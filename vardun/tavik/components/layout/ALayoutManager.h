#pragma once
// Base of the layout managers. A container tells its manager when children come and go, asks it to
// place them and to answer the container's sizes and alignments. The base answers NONE (no opinion)
// to every query and ignores every notification.

#include <memory>
#include <string>

#include "vardun/com/ArbitraryType.h"
#include "vardun/tavik/components/ComponentRef.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {

class AComponent;
class AContainer;

class ALayoutManager {
public:
    using Ptr = std::shared_ptr<ALayoutManager>;
    using ContainerPtr = std::shared_ptr<AContainer>;

    virtual ~ALayoutManager() = default;

    /// The manager's own shared pointer when its creating function stored one.
    virtual Ptr getPtr() const { return m_self.lock(); }
    virtual void addLayoutComponent(const ComponentRef& component, vardun::com::ArbitraryType::Ptr constraint);
    virtual void layoutContainer(ContainerPtr container);
    virtual Dimension minimumLayoutSize(ContainerPtr container);
    virtual Dimension maximumLayoutSize(ContainerPtr container);
    virtual Dimension preferredLayoutSize(ContainerPtr container);
    virtual void removeLayoutComponent(std::shared_ptr<AComponent> component);
    virtual void invalidateLayout(ContainerPtr container);
    virtual Coordinate getLayoutAlignmentY(ContainerPtr container);
    virtual Coordinate getLayoutAlignmentX(ContainerPtr container);
    virtual std::string toString() const { return "ALayoutManager"; }

protected:
    /// Creating functions store the pointer they hand out.
    void setSelf(const Ptr& self) { m_self = self; }

private:
    std::weak_ptr<ALayoutManager> m_self;
};

}  // namespace vardun::tavik::components
