// The circuit listener on the content panel under real X input: a left drag draws the rubber band and
// selects the node-layer components whose centres it holds; a right or middle drag pans the view,
// clamped to the content; a right click on the canvas reaches the controller.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MouseCircuit.h"
#include "gui/components/circuit/ui/KelCircuidViewUI.h"
#include "vardun/tavik/components/ComponentWrapper.h"
#include "vardun/tavik/svg/graphicElements/shapes/Rect.h"

namespace {

using corvane::test::MouseCircuit;
namespace kc = kel::gui::components;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using vardun::tavik::Point2D;
using vardun::tavik::components::AComponent;

class RubberBand : public MouseCircuit {
protected:
    kc::ui::KelCircuidMouseListener::RubberBand* band() const
    {
        auto ui = std::dynamic_pointer_cast<kc::ui::KelCircuidViewUI>(view->getUI());
        return ui ? ui->getMouseListener().getRubberBand().get() : nullptr;
    }
};

TEST_F(RubberBand, selectsOnlyTheNodeLayerComponentsWhoseCentresItHolds)
{
    ASSERT_NE(band(), nullptr) << "the circuit view has no circuit view delegate";
    // Band from (540, 260) up and left to (130, 120), in the visible part of the content panel.
    auto a = addVolume("A", Point2D(150, 150));
    addVolume("B", Point2D(300, 150));
    addVolume("C", Point2D(400, 150), 4.5f);
    auto partly = addVolume("D", Point2D(520, 150));  // partly inside, its centre right of the band
    addVolume("E", Point2D(240, 160), 5.5f);  // above the node layers
    addVolume("F", Point2D(220, 100), 1.0f);  // below them
    auto hidden = addVolume("G", Point2D(330, 170));
    hidden->setVisible(false);
    view->getSelection()->setSelection({partly});
    pumpFor(100);

    const Point2D o = visibleOrigin();
    const Point2D from = contentOnScreen(o + Point2D(540, 260));
    const Point2D to = contentOnScreen(o + Point2D(130, 120));
    moveTo(from);
    button(1, true);
    EXPECT_TRUE(selected().empty()) << "a left press on the canvas keeps the old selection";
    EXPECT_FALSE(view->getSelection()->isVisible());
    EXPECT_TRUE(band()->isVisible());
    EXPECT_EQ(band()->getParent(), std::static_pointer_cast<vardun::tavik::components::AContainer>(view->getContentPanel()));
    for (int i = 1; i <= 8; ++i)
        moveTo(from + (to - from) * (i / 8.0));
    // Dragged up and left: the element holds negative lengths, the band's bounds do not.
    const auto& rect = band()->getElement()->getRect();
    EXPECT_DOUBLE_EQ(rect.size.width.value, -410);
    EXPECT_DOUBLE_EQ(rect.size.height.value, -140);
    const auto bounds = band()->getBounds();
    EXPECT_NEAR(bounds.getX(), o.x + 130, 3);
    EXPECT_NEAR(bounds.getY(), o.y + 120, 3);
    EXPECT_NEAR(bounds.getWidth(), 410, 6);
    EXPECT_NEAR(bounds.getHeight(), 140, 6);
    keep(settledCapture(), "rubber_band");
    button(1, false);

    EXPECT_FALSE(band()->isVisible());
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(view->getSelection()->isVisible());
    EXPECT_EQ(view->getSelection()->getBounds().getOrigin(), a->getLocation());
    keep(settledCapture(), "selected");
}

TEST_F(RubberBand, takesNothingWhenNoComponentLiesInTheNodeLayers)
{
    // Only components below the band's layers: a band over all of them selects nothing.
    addVolume("low", Point2D(200, 150), 1.0f);
    addVolume("lower", Point2D(320, 150), 2.0f);
    pumpFor(100);
    kc::KelSelection::Members members;
    const Point2D o = visibleOrigin();
    kc::ui::KelCircuidMouseListener::collectComponentsInArea(*view, members,
                                                             vardun::tavik::Rectangle(o.x, o.y, 700, 500), 3.0f, 4.5f);
    EXPECT_TRUE(members.empty());

    const Point2D from = contentOnScreen(o + Point2D(100, 100));
    dragWith(1, from, contentOnScreen(o + Point2D(500, 300)));
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(view->getSelection()->isVisible());
}

class Panning : public MouseCircuit {};

TEST_F(Panning, aRightOrMiddleDragMovesTheViewByThePointersWayClampedToTheContent)
{
    auto viewport = view->getViewport();
    // The listener keeps the position within the content less the circuit view's size; the
    // viewport's own layout never lets the content uncover its extent either.
    const auto upperLimit = [this, viewport] {
        const auto content = view->getContentPanel();
        const auto extent = viewport->getExtentSize();
        return Point2D(content->getWidth() - std::max(view->getWidth(), extent.width),
                       content->getHeight() - std::max(view->getHeight(), extent.height));
    };
    auto* control = kel::gui::getControlForComponent(view);
    struct Case {
        unsigned button;
        Point2D start;
        Point2D way;
        Point2D expected;  // (-1, -1): the upper limit
    };
    const Case cases[] = {
        {3, {5000, 5000}, {120, 80}, {5120, 5080}},
        {2, {5000, 5000}, {-90, 60}, {4910, 5060}},
        {3, {30, 20}, {-100, -100}, {0, 0}},
        {2, upperLimit() - Point2D(10, 10), {100, 100}, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " from " << c.start.x << ", " << c.start.y);
        viewport->setViewPosition(c.start);
        pumpFor(50);
        // An empty spot of the canvas in the middle of the visible part.
        const Point2D from = contentOnScreen(visibleOrigin() + Point2D(400, 250));
        dragWith(c.button, from, from + c.way, 6);
        EXPECT_EQ(viewport->getViewPosition(), c.expected.x < 0 ? upperLimit() : c.expected);
        EXPECT_FALSE(control->getCurrentPopup() && control->getCurrentPopup()->isPopupVisible())
            << "a drag is no click";
    }
    keep(settledCapture(), "panned");

    // A right click on the canvas reaches the controller, which opens the view's menu.
    viewport->setViewPosition(Point2D(5000, 5000));
    pumpFor(50);
    const auto menu = openMenuAt(contentOnScreen(visibleOrigin() + Point2D(400, 250)));
    ASSERT_NE(menu, nullptr) << "no menu on a right click on the canvas";
    EXPECT_EQ(menu, view->getComponentPopupMenu());
    EXPECT_EQ(viewport->getViewPosition(), Point2D(5000, 5000));
}

}  // namespace
