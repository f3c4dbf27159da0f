#pragma once
// The basic delegate of scroll panes: moving a bar moves the viewport's view, a viewport change sets
// the bars' ranges (value clamped into the view), and the wheel moves the vertical bar by its block
// increment per notch. The bars and viewport present at installation are the ones listened to; the
// connections end with the delegate.

#include <memory>

#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/ui/AComponentUI.h"

namespace vardun::tavik::components::ui::basic {

class BasicScrollPaneUI : public AComponentUI {
public:
    void setSelf(const std::shared_ptr<BasicScrollPaneUI>& self) { m_self = self; }

    Dimension getMaximumSize(const AComponent& component) const override;
    void installUI(AComponent& component) override;

    /// Sets both bars (and the headers' positions) from the viewport.
    void syncScrollPaneWithViewport();

private:
    void onVerticalChanged();
    void onHorizontalChanged();
    void onWheel(const events::MouseEvent& event);

    std::weak_ptr<BasicScrollPaneUI> m_self;
    std::weak_ptr<ScrollPane> m_scrollpane;
};

}  // namespace vardun::tavik::components::ui::basic
