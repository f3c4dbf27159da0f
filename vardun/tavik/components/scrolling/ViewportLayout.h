#pragma once
// The layout manager of every viewport: sizes the view against the viewport and keeps the view
// position inside the view horizontally. One shared instance serves all viewports.

#include "vardun/tavik/components/layout/ALayoutManager.h"

namespace vardun::tavik::components {

class ViewportLayout : public ALayoutManager {
public:
    static std::shared_ptr<ViewportLayout> create();
    static std::shared_ptr<ViewportLayout> getSharedInstance();

    void addLayoutComponent(const ComponentRef&, vardun::com::ArbitraryType::Ptr) override {}
    void removeLayoutComponent(std::shared_ptr<AComponent>) override {}
    /// `container` must be a Viewport.
    void layoutContainer(ContainerPtr container) override;
    Dimension minimumLayoutSize(ContainerPtr) override { return Dimension(4, 4); }
    Dimension preferredLayoutSize(ContainerPtr container) override;
    std::string toString() const override { return "ViewportLayout"; }
};

}  // namespace vardun::tavik::components
