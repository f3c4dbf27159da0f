#pragma once
// The container through which a larger component, the view, is seen: it holds the view as its only
// child, moves it so that the wanted part shows, and sends a change event whenever the visible part
// moves or the view or the viewport changes size. In scroll mode 2 it paints through a backing-store
// image: a pure horizontal or vertical scroll shifts the pixels already there and redraws only the
// strip that came into sight. Window thread only.

#include "vardun/com/events/ChangedEvent.h"
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/drawing/IImageSurface.h"

namespace vardun::tavik::components {

class Viewport : public AContainer, public vardun::com::events::EventSender<vardun::com::events::ChangedEvent<Viewport>> {
public:
    using ChangeSender = vardun::com::events::EventSender<vardun::com::events::ChangedEvent<Viewport>>;

    enum ScrollMode : int { SCROLL_SIMPLE = 0, SCROLL_BLIT = 1, SCROLL_BACKING_STORE = 2 };

    static std::shared_ptr<Viewport> create() { return createComponent<Viewport>(); }

    void draw(const ContextPtr& context) override;
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;
    Rectangle getInsets() const override { return Rectangle(0, 0, 0, 0); }
    /// A size change drops the backing store and fires a change.
    void setBounds(const Rectangle& bounds) override;
    using AContainer::setBounds;
    /// A viewport never has a border.
    void setBorder(const std::shared_ptr<IBorder>&) override {}
    /// Scrolls the view the least distance that shows `rectangle` (viewport coordinates).
    void scrollRectToVisible(const Rectangle& rectangle) override;

    virtual void addView(const Ptr& view) { setView(view); }
    /// The area copy that a pure horizontal or vertical move of the view by (dx, dy) allows; false
    /// (out values untouched) for a diagonal move, no move, or a step of at least the extent.
    virtual bool computeBlit(Coordinate dx, Coordinate dy, Point2D& blitFrom, Point2D& blitTo, Dimension& blitSize,
                             Rectangle& blitPaint) const;
    virtual std::shared_ptr<ALayoutManager> createLayoutManager();
    virtual void fireStateChanged();
    virtual bool isBackingStoreEnabled() const { return m_scrollMode == SCROLL_BACKING_STORE; }
    virtual std::string getKindText() const { return {}; }
    virtual Dimension getExtentSize() const { return getSize(); }
    virtual int getScrollMode() const { return m_scrollMode; }
    /// Child 0; empty without children.
    virtual Ptr getView() const;
    /// (-view x, -view y); (0, 0) without view.
    virtual Point2D getViewPosition() const;
    virtual Rectangle getViewRect() const;
    /// The view's size once setViewSize was called, else its preferred size; (0, 0) without view.
    virtual Dimension getViewSize() const;
    virtual void setExtentSize(const Dimension& size);
    virtual void setScrollMode(int mode);
    /// Replaces every child with `view` (may be empty); fires a change except for the first view.
    virtual void setView(const Ptr& view);
    /// Moves the view so that `position` shows at the viewport's origin; no clamping.
    virtual void setViewPosition(const Point2D& position);
    virtual void setViewSize(const Dimension& size);
    virtual Dimension toViewCoordinates(const Dimension& size) const { return size; }
    virtual Point2D toViewCoordinates(const Point2D& point) const { return point; }

    /// The view's location; (0, 0) without view.
    Point2D getViewLocation() const;
    bool isScrollUnderway() const noexcept { return m_scrollUnderway; }
    IImageSurface::Ptr getBackingStore() const { return m_backingStore; }

    boost::signals2::connection addChangeListener(ChangeSender::Listener listener)
    {
        return ChangeSender::addEventListener(std::move(listener));
    }

    /// The shift that brings [childAt, childAt + childLength] into [0, parentLength].
    static Coordinate positionAdjustment(Coordinate parentLength, Coordinate childLength, Coordinate childAt);

protected:
    friend class AComponent;
    Viewport();

private:
    /// A context on the backing store with `context`'s font and colours, clipped to `clip`.
    ContextPtr getBackingStoreGraphics(const ContextPtr& context, const Rectangle& clip) const;
    void paintViaBackingStore(const ContextPtr& context);
    void paintViaBackingStore(const ContextPtr& context, const Rectangle& clip);

    bool m_viewSizeSet = false;
    Point2D m_lastPaintPosition{NONE, NONE};
    IImageSurface::Ptr m_backingStore;
    int m_scrollMode = SCROLL_BLIT;
    bool m_backingStoreEnabled = false;
    bool m_hasHadView = false;
    bool m_scrollUnderway = false;
};

}  // namespace vardun::tavik::components
