// The scroll animation's updater: a viewport's view moved horizontally over the toolkit timer on the
// stepped clock, reaching the target at the duration (350 ms, refresh 30 ms, "quad").

#include <gtest/gtest.h>

#include "toolkit/WindowToolkitSupport.h"
#include "vardun/tavik/components/animation/Animation.h"
#include "vardun/tavik/components/animation/DynamicTween.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/scrolling/ScrollUpdater.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"

namespace {

using namespace vardun::tavik;
using namespace vardun::tavik::components;
using ScrollAnimation = Animation<float, defaultTweens::DynamicTween, ScrollUpdater, ToolkitTimerType>;

using ScrollUpdaterTiming = toolkit_test::TimerFixture;

TEST_F(ScrollUpdaterTiming, movesTheViewAlongXAndReachesTheTargetAtTheDuration)
{
    auto viewport = Viewport::create();
    auto view = Panel::create();
    view->setPreferredSize(Dimension(2000, 100));
    viewport->setView(view);
    viewport->setBounds(0, 0, 200, 100);
    viewport->setViewPosition(Point2D(0, 7));

    auto animation = ScrollAnimation::create(0.0f, 460.0f, 350, 30);
    animation->setTweenType("quad");
    animation->setComponent(viewport);
    animation->start();
    toolkit.pump();
    double last = 0;
    for (int elapsed = 30; elapsed < 350; elapsed += 30) {
        step(30);
        const double x = viewport->getViewPosition().x;
        EXPECT_GE(x, last) << "at " << elapsed << " ms";
        EXPECT_LT(x, 460) << "at " << elapsed << " ms";
        last = x;
    }
    EXPECT_GT(last, 300);
    step(30);
    EXPECT_EQ(viewport->getViewPosition(), Point2D(460, 7));
    EXPECT_FALSE(animation->isRunning());
}

TEST(ScrollUpdater, withoutAViewportDoesNothing)
{
    ScrollAnimation::create(0.0f, 10.0f, 100, 10)->stop();  // no component: nothing to move
    auto animation = ScrollAnimation::create(0.0f, 10.0f, 100, 10);
    animation->setComponent(Panel::create());
    EXPECT_NO_THROW(animation->stop());
}

}  // namespace
