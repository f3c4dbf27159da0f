// The SVG-drawn button and knob of our controls document in a real window: the button's parts follow
// its model through a mouse sequence with one action; the knob turns its handle and follows drags;
// the knob's hit circle.

#include <cmath>

#include "WidgetSupport.h"
#include "vardun/tavik/components/FramedWindow.h"
#include "vardun/tavik/components/SvgComponent.h"
#include "vardun/tavik/components/ui/SvgComponentUI.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace widgets_test {
namespace {

using ui::SvgButtonUI;
using ui::SvgKnobUI;

class SvgControls : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        window = FramedWindow::create(ToolkitWindow::Ptr());
        window->setWindowBounds(Rectangle(Point2D(60, 60), 240, 120));
        auto content = window->getContentPane();
        content->setLayout(nullptr);
        svg = SvgComponent::create();
        svg->setSvgPath(CORVANE_GALLERY_CONTROLS_SVG);
        content->add(ComponentRef(std::static_pointer_cast<AComponent>(svg)));
        svg->setBounds(Rectangle(0, 0, 240, 120));
        window->open();
        windows.push_back(window);
        ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); }));
        window->validate();
        mouse = mouseOf(window);
        ASSERT_NE(mouse, nullptr);
        button = svg->getDummyById("#ok");
        knob = svg->getDummyById("#gain");
        ASSERT_TRUE(button && knob);
    }
    bool shown(const char* id) { return svg->getDummyById(id)->isVisible(); }
    std::string state()
    {
        std::string s;
        for (const char* id : {"#ok-idle", "#ok-rollover", "#ok-pressed"})
            if (shown(id))
                s += std::string(id).substr(4) + " ";
        return s;
    }
    Point2D at(const AComponent::Ptr& component, const Point2D& offset = Point2D(0, 0))
    {
        return inWindow(window, component, centreOf(component)) + offset;
    }

    FramedWindow::Ptr window;
    SvgComponent::Ptr svg;
    SvgComponent::DummyPtr button;
    SvgComponent::DummyPtr knob;
    events::MouseEventCreator* mouse = nullptr;
};

TEST_F(SvgControls, theButtonShowsRolloverPressedRolloverIdleWithOneAction)
{
    ASSERT_TRUE(std::dynamic_pointer_cast<SvgButtonUI>(button->getUI()));
    EXPECT_EQ(button->getName(), "SvgComponent::Dummy(#tavik-button)");
    EXPECT_EQ(state(), "idle ");
    const auto model = button->getModel<DefaultButtonModell>();
    int actions = 0;
    model->addActionListener([&](void*, const events::ActionEvent& event) {
        EXPECT_EQ(event.getSource(), button);
        ++actions;
    });
    const Point2D p = at(button);
    std::vector<std::string> states;
    mouse->createMoveEvent(p.x, p.y);
    states.push_back(state());
    mouse->createPressEvent(p.x, p.y, 1);
    states.push_back(state());
    mouse->createReleaseEvent(p.x, p.y, 1);
    states.push_back(state());
    mouse->createMoveEvent(5, 5);
    states.push_back(state());
    EXPECT_EQ(states, (std::vector<std::string>{"rollover ", "pressed ", "rollover ", "idle "}));
    EXPECT_EQ(actions, 1);
    // A right press changes nothing.
    mouse->createMoveEvent(p.x, p.y);
    mouse->createPressEvent(p.x, p.y, 2);
    EXPECT_FALSE(model->isPressed());
    mouse->createReleaseEvent(p.x, p.y, 2);
    EXPECT_EQ(actions, 1);
}

TEST_F(SvgControls, theKnobTurnsWithItsValueAndFollowsADragFromThePress)
{
    ASSERT_TRUE(std::dynamic_pointer_cast<SvgKnobUI>(knob->getUI()));
    const auto model = knob->getModel<DefaultBoundedRangeModel>();
    EXPECT_EQ(model->getMaximum(), 1.0);
    model->setValue(0.5);
    const auto handle = svg->getDummyById("#gain-handle");
    const auto m = svg->getSceneGraph()->getTransformation(SvgComponent::getSvgElement(handle));
    EXPECT_NEAR(m(0, 0), std::cos(135 * M_PI / 180), 1e-9);
    EXPECT_NEAR(m(1, 0), std::sin(135 * M_PI / 180), 1e-9);
    const Point2D p = at(handle);
    mouse->createMoveEvent(p.x, p.y);
    mouse->createPressEvent(p.x, p.y, 1);
    mouse->createMoveEvent(p.x + 20, p.y);
    EXPECT_NEAR(model->getValue(), 0.6, 1e-9);
    mouse->createMoveEvent(p.x + 20, p.y - 20);
    EXPECT_NEAR(model->getValue(), 0.7, 1e-9);
    mouse->createMoveEvent(p.x + 400, p.y);
    EXPECT_EQ(model->getValue(), 1.0);
    mouse->createReleaseEvent(p.x + 400, p.y, 1);
}

TEST(SvgKnobHit, theCircleIsCentredWithARadiusOfAThirdOfTheHeightAndABit)
{
    auto component = Panel::create();
    component->setBounds(Rectangle(0, 0, 100, 40));
    const auto strategy = ui::getKnobHitStrategy();
    struct Case {
        Point2D p;
        bool inside;
    };
    for (const Case& c : std::vector<Case>{{Point2D(50, 20), true},
                                           {Point2D(50, 33.9), true},
                                           {Point2D(63.9, 20), true},
                                           {Point2D(50, 34.1), false},
                                           {Point2D(64.1, 20), false},
                                           {Point2D(95, 20), false}})
        EXPECT_EQ(strategy->contains(*component, c.p), c.inside) << c.p.x << "," << c.p.y;
}

}  // namespace
}  // namespace widgets_test
