#pragma once
// A container that shows a large view through a viewport, with a vertical and a horizontal scroll
// bar, optional row and column header viewports, up to four corner components and an optional
// border around the viewport. Its layout manager is always a ScrollPaneLayout; its delegate
// (BasicScrollPaneUI) keeps bars and viewport in step and scrolls on the wheel.

#include <cstdint>
#include <memory>

#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/components/borders/IBorder.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/scrolling/AScrollbar.h"
#include "vardun/tavik/components/scrolling/Scrollbar.h"
#include "vardun/tavik/components/scrolling/Viewport.h"

namespace vardun::tavik::components {

class ScrollPane : public AContainer {
public:
    using Ptr = std::shared_ptr<ScrollPane>;
    using ScrollbarPtr = std::shared_ptr<AScrollbar<DefaultBoundedRangeModel>>;
    using ViewportPtr = std::shared_ptr<Viewport>;
    using BorderPtr = std::shared_ptr<IBorder>;

    enum Area : std::int32_t {
        VIEWPORT = 0,
        VERTICAL_SCROLLBAR = 1,
        HORIZONTAL_SCROLLBAR = 2,
        ROW_HEADER = 3,
        COLUMN_HEADER = 4,
        LOWER_LEFT_CORNER = 5,
        LOWER_RIGHT_CORNER = 6,
        UPPER_LEFT_CORNER = 7,
        UPPER_RIGHT_CORNER = 8,
        LOWER_LEADING_CORNER = 9,
        LOWER_TRAILING_CORNER = 10,
        UPPER_LEADING_CORNER = 11,
        UPPER_TRAILING_CORNER = 12,
    };
    enum VerticalScrollbarPolicy : std::int32_t {
        VERTICAL_SCROLLBAR_AS_NEEDED = 0,
        VERTICAL_SCROLLBAR_NEVER = 1,
        VERTICAL_SCROLLBAR_ALWAYS = 2,
    };
    enum HorizontalScrollbarPolicy : std::int32_t {
        HORIZONTAL_SCROLLBAR_AS_NEEDED = 0,
        HORIZONTAL_SCROLLBAR_NEVER = 1,
        HORIZONTAL_SCROLLBAR_ALWAYS = 2,
    };

    static constexpr const char* kVerticalPolicyProperty = "vertical scrollbar policy";
    static constexpr const char* kHorizontalPolicyProperty = "horizontal scrollbar policy";
    static constexpr const char* kVerticalScrollbarProperty = "vertical scrollbar";
    static constexpr const char* kHorizontalScrollbarProperty = "horizontal scrollbar";
    static constexpr const char* kViewportProperty = "viewport";

    /// The scroll pane's bars: scroll bars that know their pane.
    class MyScrollbar : public Scrollbar {
    public:
        ~MyScrollbar() override;

    protected:
        friend class AComponent;
        MyScrollbar(ScrollPane* pane, std::int32_t orientation);

    private:
        ScrollPane* m_scrollPane;
    };

    /// A pane showing `view` (none when empty).
    static Ptr create(const AComponent::Ptr& view = {});
    ~ScrollPane() override;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;
    void postConstructor() override;
    bool isValidateRoot() const override { return true; }
    /// Only a ScrollPaneLayout (or none): any other raises IllegalArgumentException.
    void setLayout(const LayoutPtr& layout) override;

    virtual ViewportPtr createViewport();
    virtual ScrollbarPtr createHorizontalScrollbar();
    virtual ScrollbarPtr createVerticalScrollbar();
    virtual void setHorizontalScrollbar(const ScrollbarPtr& scrollbar);
    /// An empty bar removes the old one, as the horizontal setter does.
    virtual void setVerticalScrollbar(const ScrollbarPtr& scrollbar);
    virtual ViewportPtr getViewport() const { return m_viewport; }
    virtual VerticalScrollbarPolicy getVerticalScrollbarPolicy() const { return m_verticalPolicy; }
    virtual void setVerticalScrollbarPolicy(VerticalScrollbarPolicy policy);
    virtual HorizontalScrollbarPolicy getHorizontalScrollbarPolicy() const { return m_horizontalPolicy; }
    virtual void setHorizontalScrollbarPolicy(HorizontalScrollbarPolicy policy);
    virtual BorderPtr getViewportBorder() const { return m_viewportBorder; }
    virtual void setViewportBorder(const BorderPtr& border);
    virtual Rectangle getViewportBorderBounds() const;
    virtual void setViewportView(const AComponent::Ptr& view);
    virtual ViewportPtr getRowHeader() const { return m_rowHeader; }
    virtual void setRowHeader(const ViewportPtr& viewport);
    virtual void setRowHeaderView(const AComponent::Ptr& view);
    virtual ViewportPtr getColumnHeader() const { return m_columnHeader; }
    virtual void setColumnHeader(const ViewportPtr& viewport);
    virtual void setColumnHeaderView(const AComponent::Ptr& view);
    /// Keys 5 .. 12 (9 .. 12 name the same corners as 5 .. 8); others raise "bad location.".
    virtual AComponent::Ptr getCorner(std::int32_t key) const;
    virtual void setCorner(std::int32_t key, const AComponent::Ptr& corner);
    virtual void setViewport(const ViewportPtr& viewport);

    const ScrollbarPtr& getVerticalScrollbar() const { return m_verticalScrollbar; }
    const ScrollbarPtr& getHorizontalScrollbar() const { return m_horizontalScrollbar; }

protected:
    friend class AComponent;
    ScrollPane() = default;

private:
    /// Replaces a part: removes the old component, adds the new one under `area`, fires the change.
    template <class T>
    void replacePart(std::shared_ptr<T>& field, const std::shared_ptr<T>& part, Area area, const char* property);
    AComponent::Ptr& cornerField(std::int32_t key);

    BorderPtr m_viewportBorder;
    VerticalScrollbarPolicy m_verticalPolicy = VERTICAL_SCROLLBAR_AS_NEEDED;
    HorizontalScrollbarPolicy m_horizontalPolicy = HORIZONTAL_SCROLLBAR_AS_NEEDED;
    ViewportPtr m_viewport;
    ScrollbarPtr m_verticalScrollbar;
    ScrollbarPtr m_horizontalScrollbar;
    ViewportPtr m_rowHeader;
    ViewportPtr m_columnHeader;
    AComponent::Ptr m_lowerLeft;
    AComponent::Ptr m_lowerRight;
    AComponent::Ptr m_upperLeft;
    AComponent::Ptr m_upperRight;
};

}  // namespace vardun::tavik::components
