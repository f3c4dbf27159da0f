#pragma once
// The basic delegate of scroll bars, and their layout manager: it places the arrow buttons (when
// "ScrollBar.useArrowButtons" asks for them), the track between them and the thumb (its length the
// extent's share of the range, its place the value), draws track and thumb, and turns the mouse into
// value changes: arrow buttons step by units, a track press steps by blocks and, held, repeats after
// 300 ms every 60 ms until the thumb reaches the press point; the thumb is dragged; the wheel steps
// by blocks. The connections end with the delegate (tracked by its weak self pointer); destroying the
// delegate stops its repeat timer.

#include <cstdint>
#include <memory>

#include "vardun/com/threads/ITimer.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/layout/ALayoutManager.h"
#include "vardun/tavik/components/scrolling/AScrollbar.h"
#include "vardun/tavik/components/ui/AComponentUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicArrowButton.h"
#include "vardun/tavik/drawing/ColorRGBA.h"

namespace vardun::tavik::components::ui::basic {

template <class Model>
class BasicScrollbarUI : public AComponentUI, public ALayoutManager {
public:
    using ScrollbarType = AScrollbar<Model>;
    static constexpr int kInitialDelay = 300;

    /// What a timer tick does.
    struct ScrollListener {
        std::int32_t direction = 1;
        bool useBlockIncrement = false;
    };
    /// The mouse state of the track.
    struct TrackListener {
        Coordinate offset = 0;
        Coordinate currentMouseX = 0;
        Coordinate currentMouseY = 0;
        std::int32_t direction = 1;
    };

    BasicScrollbarUI() = default;
    ~BasicScrollbarUI() override;

    /// Set by the creator right after construction.
    void setSelf(const std::shared_ptr<BasicScrollbarUI>& self)
    {
        m_self = self;
        ALayoutManager::setSelf(self);
    }

    Dimension getMaximumSize(const AComponent& component) const override;
    Dimension getPreferredSize(const AComponent& component) const override;
    void installUI(AComponent& component) override;
    void draw(const ContextPtr& context, AComponent& component) override;

    void layoutContainer(ContainerPtr container) override;
    Dimension minimumLayoutSize(ContainerPtr container) override;
    Dimension preferredLayoutSize(ContainerPtr container) override;

    static void scrollByUnits(ScrollbarType& scrollbar, std::int32_t direction, std::int32_t units, bool limitToBlock);
    static void scrollByBlock(ScrollbarType& scrollbar, std::int32_t direction);
    /// The static block step, then the track highlight of that side and a redraw of the track.
    void scrollByBlock(std::int32_t direction);
    void scrollByUnit(std::int32_t direction);

    const Rectangle& getThumbBounds() const { return m_thumbRect; }
    const Rectangle& getTrackBounds() const { return m_trackRect; }
    Coordinate getScrollBarWidth() const { return m_scrollBarWidth; }
    Coordinate getIncrementGap() const { return m_incrGap; }
    Coordinate getDecrementGap() const { return m_decrGap; }
    bool isDragging() const { return m_isDragging; }
    bool isTimerRunning() const { return m_scrollTimer && m_scrollTimer->isRunning(); }
    std::int32_t getTrackHighlight() const { return m_trackHighlight; }
    const BasicArrowButton::Ptr& getIncrementButton() const { return m_incrButton; }
    const BasicArrowButton::Ptr& getDecrementButton() const { return m_decrButton; }

private:
    void installDefaults(ScrollbarType& scrollbar);
    void installComponents(ScrollbarType& scrollbar);
    void installListeners(ScrollbarType& scrollbar);
    void layoutVScrollbar(ScrollbarType& scrollbar);
    void layoutHScrollbar(ScrollbarType& scrollbar);
    void setThumbBounds(const Rectangle& rectangle);
    void setThumbRollover(bool active);
    void startScrollTimerIfNecessary();
    void stopTimer();
    void startTimer();
    void onArrowButton(const events::MouseEvent& event);
    void onTrack(const events::MouseEvent& event);
    void onTimer();
    void setValueFrom(const events::MouseEvent& event);
    std::shared_ptr<ScrollbarType> lockScrollbar() const { return m_scrollbar.lock(); }

    std::shared_ptr<vardun::com::ITimer> m_scrollTimer;
    std::weak_ptr<BasicScrollbarUI> m_self;
    std::weak_ptr<ScrollbarType> m_scrollbar;
    Coordinate m_scrollBarWidth = 0;
    Coordinate m_incrGap = 0;
    Coordinate m_decrGap = 0;
    BasicArrowButton::Ptr m_incrButton;
    BasicArrowButton::Ptr m_decrButton;
    Rectangle m_thumbRect{0, 0, 0, 0};
    Rectangle m_trackRect{0, 0, 0, 0};
    Dimension m_minimumThumbSize{0, 0};
    Dimension m_maximumThumbSize{0, 0};
    bool m_isDragging = false;
    bool m_thumbActive = false;
    ColorRGBA m_thumbHighlightColor{0, 0, 0, 1};
    ColorRGBA m_thumbLightShadowColor{0, 0, 0, 1};
    ColorRGBA m_thumbDarkShadowColor{0, 0, 0, 1};
    ColorRGBA m_thumbColor{0, 0, 0, 1};
    ColorRGBA m_trackColor{0, 0, 0, 1};
    ColorRGBA m_trackHighlightColor{0, 0, 0, 1};
    std::int32_t m_trackHighlight = 0;
    std::int32_t m_scrollSpeedThrottle = 60;
    ScrollListener m_scrollListener;
    TrackListener m_trackListener;
};

}  // namespace vardun::tavik::components::ui::basic
