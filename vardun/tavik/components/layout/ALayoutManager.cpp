/*
 * Supplies neutral answers so that a derived manager overrides only the operations it cares about.
 * No argument is read, so an empty container or component pointer is accepted here.
 */
#include "vardun/tavik/components/layout/ALayoutManager.h"

namespace vardun::tavik::components {

// Neither the child nor its constraint is kept; a manager that places children by constraint must
// override this and store them.
void ALayoutManager::addLayoutComponent(const ComponentRef&, vardun::com::ArbitraryType::Ptr) {}

void ALayoutManager::layoutContainer(ContainerPtr) {}

Dimension ALayoutManager::minimumLayoutSize(ContainerPtr)
{
    return Dimension(NONE, NONE);
}

Dimension ALayoutManager::maximumLayoutSize(ContainerPtr)
{
    return Dimension(NONE, NONE);
}

Dimension ALayoutManager::preferredLayoutSize(ContainerPtr)
{
    return Dimension(NONE, NONE);
}

void ALayoutManager::removeLayoutComponent(std::shared_ptr<AComponent>) {}

void ALayoutManager::invalidateLayout(ContainerPtr) {}

Coordinate ALayoutManager::getLayoutAlignmentY(ContainerPtr)
{
    return NONE;
}

Coordinate ALayoutManager::getLayoutAlignmentX(ContainerPtr)
{
    return NONE;
}

}  // namespace vardun::tavik::components
