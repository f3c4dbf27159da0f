#pragma once
// The scroll pane's layout manager: it knows the pane's parts by their area constraint, decides from
// the scroll bar policies and the sizes of view and viewport which bars show (the vertical bar first;
// the horizontal bar can make the vertical one necessary), and places viewport, headers, bars and
// corners. A view that is IScrollable may track the viewport's width or height (no bar that way).

#include <memory>

#include "vardun/tavik/components/layout/ALayoutManager.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/scrolling/AScrollbar.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/geometry/Insets.h"

namespace vardun::tavik::components {

class ScrollPaneLayout : public ALayoutManager {
public:
    using Ptr = std::shared_ptr<ScrollPaneLayout>;
    using ScrollbarPtr = std::shared_ptr<AScrollbar<DefaultBoundedRangeModel>>;

    static Ptr create()
    {
        auto layout = std::make_shared<ScrollPaneLayout>();
        layout->setSelf(layout);
        return layout;
    }
    ~ScrollPaneLayout() override = default;

    /// Takes the pane's parts and policies.
    void syncWithScrollPane(ScrollPane& pane);
    /// The constraint must hold a ScrollPane::Area 0 .. 8; anything else raises
    /// IllegalArgumentException "invalid layout key" and changes nothing.
    void addLayoutComponent(const ComponentRef& component, vardun::com::ArbitraryType::Ptr constraint) override;
    void layoutContainer(ContainerPtr container) override;
    Dimension minimumLayoutSize(ContainerPtr container) override;
    Dimension preferredLayoutSize(ContainerPtr container) override;
    void removeLayoutComponent(std::shared_ptr<AComponent> component) override;

    /// Removes `old` from its parent when it differs from `replacement`; answers `replacement`.
    template <class T, class U>
    static std::shared_ptr<T> addSingletonComponent(const std::shared_ptr<U>& old, const std::shared_ptr<T>& replacement);

    const std::shared_ptr<Viewport>& getViewport() const { return m_viewport; }
    const ScrollbarPtr& getVerticalScrollbar() const { return m_vsb; }
    const ScrollbarPtr& getHorizontalScrollbar() const { return m_hsb; }

private:
    void adjustForVSB(bool wants, Rectangle& available, Rectangle& vsbR, const Insets& vpbInsets) const;
    void adjustForHSB(bool wants, Rectangle& available, Rectangle& hsbR, const Insets& vpbInsets) const;
    void copyPolicies(ScrollPane& pane);

    std::shared_ptr<Viewport> m_viewport;
    ScrollbarPtr m_vsb;
    ScrollbarPtr m_hsb;
    std::shared_ptr<Viewport> m_rowHead;
    std::shared_ptr<Viewport> m_colHead;
    AComponent::Ptr m_lowerLeft;
    AComponent::Ptr m_lowerRight;
    AComponent::Ptr m_upperLeft;
    AComponent::Ptr m_upperRight;
    ScrollPane::VerticalScrollbarPolicy m_vsbPolicy = ScrollPane::VERTICAL_SCROLLBAR_AS_NEEDED;
    ScrollPane::HorizontalScrollbarPolicy m_hsbPolicy = ScrollPane::HORIZONTAL_SCROLLBAR_AS_NEEDED;
};

template <class T, class U>
std::shared_ptr<T> ScrollPaneLayout::addSingletonComponent(const std::shared_ptr<U>& old,
                                                           const std::shared_ptr<T>& replacement)
{
    if (old && old.get() != replacement.get())
        if (const auto parent = old->getParent())
            parent->remove(old);
    return replacement;
}

}  // namespace vardun::tavik::components
