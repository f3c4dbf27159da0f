// The demo circuit in the default style under a user's hand (real X input through XTest): a new
// element, still selected, is wired from its port and from its knob's ring at once; a ring pressed
// without any hover before moves its node; a node dragged past an edge of the visible area brings
// the view along; every SVG-drawn kind shows its hint while the pointer is on it and the hint goes
// when the pointer leaves it or a menu opens and closes; eight elements added one after the other
// land clear of every element and link; a node's name stands clear of its input ports. Pictures go to build/screenshots/svgdelegates/.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../widgets/XGeometrySupport.h"
#include "DemoOnScreen.h"
#include "gui/KelControl.h"
#include "gui/KelBrowserCircuit.h"
#include "gui/components/browsers/IBrowserCircuit.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/KelConnectionUI.h"
#include "gui/components/circuit/ui/KelFlagUI.h"
#include "gui/components/circuit/ui/svg/KelSvgNodeUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "gui/components/circuit/view/KelStatusBar.h"
#include "support/Pump.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/windows/FramedWindow.h"

namespace {

namespace kc = kel::gui::components;
namespace kui = kel::gui::components::ui;
using corvane::test::activeUI;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;

class ByHand : public corvane::test::DemoOnScreen {
protected:
    kel::gui::KelControl* control() { return kel::gui::getControlForComponent(view); }

    Point2D centreOf(const std::shared_ptr<AComponent>& component) const
    {
        return component->getLocation() + Point2D(component->getWidth() * 0.5, component->getHeight() * 0.5);
    }
    /// A point `offset` from the component's centre on the screen.
    Point2D screenAt(const std::shared_ptr<AComponent>& component, Point2D offset) const
    {
        return view->getContentPanel()->convertPointToScreen(centreOf(component) + offset);
    }
    Rectangle visible() const
    {
        const Point2D at = view->getViewport()->getViewPosition();
        return Rectangle(at.x, at.y, view->getViewport()->getWidth(), view->getViewport()->getHeight());
    }
    /// The middle of the status bar on the screen.
    Point2D statusBarSpot() const
    {
        const Rectangle bar = view->getStatusBar()->getBounds();
        return view->convertPointToScreen(Point2D(bar.getX() + bar.getWidth() * 0.5, bar.getY() + bar.getHeight() * 0.5));
    }
    /// A free spot of the canvas, away from the demo's nodes.
    Point2D canvasSpot() const
    {
        return view->getContentPanel()->convertPointToScreen(view->getViewport()->getViewPosition() + Point2D(380, 60));
    }
    /// The link between the two, either way round; empty when there is none.
    std::shared_ptr<kc::KelConnection> linkBetween(const std::shared_ptr<AComponent>& a,
                                                   const std::shared_ptr<AComponent>& b) const
    {
        for (const auto& child : view->getContentPanel()->getComponents())
            if (auto link = std::dynamic_pointer_cast<kc::KelConnection>(child.get()))
                if ((link->getSource() == a && link->getTarget() == b) || (link->getSource() == b && link->getTarget() == a))
                    return link;
        return nullptr;
    }
    /// A Volume added as the scene browser adds one: placed by the controller, selected with its
    /// ports and knob.
    kc::KelProcessorNode::Ptr addVolume()
    {
        auto node = std::dynamic_pointer_cast<kc::KelProcessorNode>(
            kc::getComponentFactory(view).getProcessorCreator("internal.Volume")(view));
        if (node)
            control()->addNode(view, node);
        pumpFor(150);
        return node;
    }
    /// The pointer put on `screen` and the left button pressed there in one go, so that nothing
    /// under it was hovered before the press.
    void pressStraightAt(const Point2D& screen)
    {
        widgets_test::movePointer(display, int(screen.x), int(screen.y));
        widgets_test::pointerButton(display, 1, true);
        pumpFor(20);
    }
    /// From a press already made, in steps to `to`, released there.
    void dragOnTo(const Point2D& from, const Point2D& to, int steps = 8)
    {
        for (int i = 1; i <= steps; ++i)
            moveTo(from + Point2D((to.x - from.x) * i / steps, (to.y - from.y) * i / steps));
        button(1, false);
    }
    /// A place the pointer rests on first, far from what is pressed next, with every corona faded.
    void restAway()
    {
        moveTo(canvasSpot());
        pumpFor(400);
    }
};

TEST_F(ByHand, aNewElementStillSelectedIsWiredFromItsPortAndFromItsKnobsRing)
{
    const auto volume = addVolume();
    ASSERT_NE(volume, nullptr);
    const auto knob = corvane::tools::defaultKnobOf(*view, volume);
    ASSERT_NE(knob, nullptr);
    ASSERT_TRUE(view->getSelection()->isVisible()) << "a new element comes selected";
    // Selected alone: what the demo added before is no longer part of the selection.
    for (const auto& member : view->getSelection()->getMembers())
        if (auto live = member.lock()) {
            const auto& inputs = volume->getInputPorts();
            const auto& outputs = volume->getOutputPorts();
            const bool ours = live == volume || live == knob ||
                              std::find(inputs.begin(), inputs.end(), live) != inputs.end() ||
                              std::find(outputs.begin(), outputs.end(), live) != outputs.end();
            EXPECT_TRUE(ours) << live->getName() << " is still selected";
        }
    ASSERT_NE(std::dynamic_pointer_cast<kui::KelSvgNodeUI>(activeUI(volume)), nullptr) << "not drawn from SVG";
    keep(settledCapture(), "by-hand-new-volume-selected");

    struct Case {
        const char* what;
        std::shared_ptr<AComponent> from;
        Point2D offset;  // where on `from` the press lands, from its centre
        std::shared_ptr<AComponent> to;
    };
    const std::vector<Case> cases = {
        {"its output port onto the exit", volume->getOutputPorts().front(), Point2D(0, 0), demo.exits.front()},
        {"the left half of its knob's ring onto the Pan's knob", knob, Point2D(-16, 0), demo.panKnob},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(view->getSelection()->isVisible()) << "the selection went before the step";
        ASSERT_EQ(linkBetween(c.from, c.to), nullptr);
        std::vector<std::pair<std::shared_ptr<AComponent>, Point2D>> before;
        for (const auto& member : view->getSelection()->getMembers())
            if (auto live = member.lock())
                before.emplace_back(live, live->getLocation());
        ASSERT_FALSE(before.empty());
        drag(screenAt(c.from, c.offset), screenAt(c.to, Point2D(0, 0)));
        pumpFor(150);
        EXPECT_NE(linkBetween(c.from, c.to), nullptr) << "no link was drawn";
        for (const auto& [member, at] : before)
            EXPECT_EQ(member->getLocation(), at) << member->getName() << " moved: the drag moved the selection";
    }
    keep(settledCapture(), "by-hand-new-volume-wired");
}

TEST_F(ByHand, aRingPressedWithoutAHoverBeforeMovesItsNode)
{
    struct Case {
        const char* what;
        std::shared_ptr<AComponent> node;
        Point2D ring;  // a point of the ring, from the centre
    };
    const std::vector<Case> cases = {
        {"a processor", demo.volume, Point2D(25, 0)},
        {"the right half of a knob", demo.panKnob, Point2D(16, 0)},
        {"an entry", demo.entries.front(), Point2D(0, 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restAway();
        const Point2D at = c.node->getLocation();
        const Point2D from = screenAt(c.node, c.ring);
        pressStraightAt(from);
        dragOnTo(from, from + Point2D(60, 40));
        pumpFor(100);
        EXPECT_NEAR(c.node->getLocation().x, at.x + 60, 1.0) << c.node->getName() << " did not move with the pointer";
        EXPECT_NEAR(c.node->getLocation().y, at.y + 40, 1.0);
        EXPECT_FALSE(view->getSelection()->isVisible()) << "the press drew a rubber band";
    }
    keep(settledCapture(), "by-hand-rings-pressed");
}

TEST_F(ByHand, aNodeDraggedPastEachEdgeOfTheViewBringsTheViewAlongAndStaysInSight)
{
    struct Case {
        const char* edge;
        Point2D place;       // where the node starts, from the visible corner
        Point2D grab;        // the ring point pressed, from its centre: the side away from the edge
        Point2D pastEdge;    // where the pointer goes, on the screen
        Point2D direction;   // the way the view must move
    };
    const Rectangle screen(0, 0, 800, 600);
    const std::vector<Case> cases = {
        {"right", Point2D(560, 300), Point2D(-25, 0), Point2D(screen.getWidth() - 1, 330), Point2D(1, 0)},
        {"left", Point2D(160, 300), Point2D(25, 0), Point2D(0, 330), Point2D(-1, 0)},
        {"bottom", Point2D(380, 420), Point2D(0, -25), Point2D(410, screen.getHeight() - 1), Point2D(0, 1)},
        {"top", Point2D(380, 120), Point2D(0, 25), Point2D(410, 0), Point2D(0, -1)},
    };
    const auto node = demo.volume;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        node->setLocation(view->getViewport()->getViewPosition() + c.place);
        pumpFor(100);
        restAway();
        const Point2D before = view->getViewport()->getViewPosition();
        const Point2D from = screenAt(node, c.grab);
        moveTo(from);
        button(1, true);
        dragOnTo(from, c.pastEdge, 12);
        pumpFor(150);
        const Point2D moved = view->getViewport()->getViewPosition() - before;
        EXPECT_GT(moved.x * c.direction.x + moved.y * c.direction.y, 10.0)
            << "the view moved by " << moved.x << ", " << moved.y;
        EXPECT_EQ(moved.x * c.direction.y, 0.0) << "the view moved across";
        EXPECT_EQ(moved.y * c.direction.x, 0.0) << "the view moved across";
        const Rectangle shown = visible();
        const Rectangle bounds = node->getBounds();
        EXPECT_GE(bounds.getX(), shown.getX() - 0.5) << bounds << " not inside " << shown;
        EXPECT_GE(bounds.getY(), shown.getY() - 0.5) << bounds << " not inside " << shown;
        EXPECT_LE(bounds.getFarCorner().x, shown.getFarCorner().x + 0.5) << bounds << " not inside " << shown;
        EXPECT_LE(bounds.getFarCorner().y, shown.getFarCorner().y + 0.5) << bounds << " not inside " << shown;
        keep(settledCapture(), std::string("by-hand-dragged-past-") + c.edge);
    }
}

TEST_F(ByHand, everySvgDrawnKindShowsItsHintUnderThePointerAndTheHintGoesWhenThePointerLeaves)
{
    const std::string canvasHint = "Use the contextmenu.";
    std::shared_ptr<kc::KelConnection> entryLink = linkBetween(demo.entries.front(), demo.volume->getInputPorts().front());
    ASSERT_NE(entryLink, nullptr) << "the demo's entry is not wired";
    kui::KelConnectionUIBase::Line line;
    ASSERT_TRUE(kui::KelConnectionUIBase::getLine(*entryLink, line));
    const Point2D lineMiddle = (line.start + line.end) * 0.5;

    struct Case {
        const char* what;
        Point2D screen;
        std::string hint;  // a help text where the kind has one, else what the user knows it by
    };
    const auto port = demo.volume->getInputPorts().front();
    const std::vector<Case> cases = {
        {"a processor", screenAt(demo.volume, Point2D(0, 0)), "changes volume"},
        {"a processor's ring", screenAt(demo.volume, Point2D(25, 0)), "changes volume"},
        {"a knob", screenAt(demo.volumeKnob, Point2D(0, 0)), demo.volumeKnob->getName()},
        {"an entry", screenAt(demo.entries.front(), Point2D(0, 0)), "Main signal entry."},
        {"a port", screenAt(port, Point2D(0, 0)), port->getName()},
        {"a link", view->getContentPanel()->convertPointToScreen(lineMiddle),
         entryLink->getSource()->getName() + " -> " + entryLink->getTarget()->getName()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& hint = c.hint;
        ASSERT_FALSE(hint.empty());
        moveTo(canvasSpot());
        EXPECT_TRUE(pumpUntil([&] { return view->getStatusMessage() == canvasHint; })) << view->getStatusMessage();
        moveTo(c.screen);
        EXPECT_TRUE(pumpUntil([&] { return view->getStatusMessage() == hint; }))
            << "the status bar shows \"" << view->getStatusMessage() << "\", not \"" << hint << "\"";
        keep(settledCapture(), std::string("by-hand-hint-") + std::to_string(&c - cases.data() + 1));
        // The status bar has no hint of its own: on it, no hint is left.
        moveTo(statusBarSpot());
        EXPECT_TRUE(pumpUntil([&] { return view->getStatusMessage().empty(); }))
            << "leaving left \"" << view->getStatusMessage() << "\"";
    }
}

TEST_F(ByHand, noHintOrWarningOutlivesTheMenuThatOpenedOverIt)
{
    const std::string canvasHint = "Use the contextmenu.";
    // A warning of another element (as a failed plug-in's (e) button leaves one), then the Volume's menu.
    view->showWarning("could not load 3BandEQ-vst.so");
    moveTo(screenAt(demo.volume, Point2D(0, 0)));
    auto menu = openMenuAt(screenAt(demo.volume, Point2D(0, 0)));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(view->getStatusMessage(), "") << "the menu opened under an old text";
    keep(settledCaptureWithMenus({menu}), "by-hand-menu-over-status");
    // Closed as a user closes it: a click beside the menu, on the status bar.
    moveTo(statusBarSpot());
    button(1, true);
    button(1, false);
    ASSERT_TRUE(pumpUntil([&] { return !menu->isPopupVisible(); })) << "the menu stayed open";
    EXPECT_EQ(view->getStatusMessage(), "");

    // The canvas's hint, then its menu: the hint goes with the opening and does not come back when
    // an entry is chosen and the menu closes.
    moveTo(canvasSpot());
    ASSERT_TRUE(pumpUntil([&] { return view->getStatusMessage() == canvasHint; })) << view->getStatusMessage();
    menu = openMenuAt(canvasSpot());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(view->getStatusMessage(), "");
    std::shared_ptr<vardun::tavik::components::MenuItem> about;
    for (const auto& child : menu->getComponents())
        if (auto item = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(child.get()); item && item->getText() == "About...")
            about = item;
    ASSERT_NE(about, nullptr);
    choose(about);
    ASSERT_TRUE(pumpUntil([&] { return !menu->isPopupVisible(); })) << "the menu stayed open";
    pumpFor(100);
    EXPECT_NE(view->getStatusMessage(), canvasHint) << "the hint stayed after the menu closed";
    // The About box closes with a click on it.
    std::shared_ptr<vardun::tavik::components::Window> aboutWindow;
    for (const auto& weak : vardun::tavik::components::Window::getOpenWindows())
        if (auto window = weak.lock(); window && window->isOpen() && window != this->window)
            aboutWindow = window;
    ASSERT_NE(aboutWindow, nullptr) << "no About window";
    aboutWindow->close();
    EXPECT_TRUE(pumpUntil([&] { return !aboutWindow->isOpen(); }));
}

TEST_F(ByHand, eightElementsAddedOneAfterTheOtherLandClearOfEveryElementAndLinkInTheView)
{
    const auto circuit = kel::gui::getBrowserCircuit();
    // What lies on the canvas: every element with its name tag, and the lines of the links.
    const auto occupied = [&](const std::set<const AComponent*>& leaveOut) {
        std::vector<std::pair<std::string, Rectangle>> boxes;
        for (const auto& child : view->getContentPanel()->getComponents()) {
            const auto component = child.get();
            if (!component || !component->isVisible() || leaveOut.count(component.get()) > 0)
                continue;
            if (auto flag = std::dynamic_pointer_cast<kc::KelFlag>(component)) {
                if (leaveOut.count(flag->getTarget().get()) == 0)
                    boxes.emplace_back("the tag of " + flag->getTarget()->getName(), flag->getBounds());
            } else if (std::dynamic_pointer_cast<kc::KelNode>(component)) {
                boxes.emplace_back(component->getName(), component->getBounds());
            }
        }
        return boxes;
    };
    const auto overlaps = [](const Rectangle& a, const Rectangle& b) {
        return a.getX() < b.getFarCorner().x && b.getX() < a.getFarCorner().x && a.getY() < b.getFarCorner().y &&
               b.getY() < a.getFarCorner().y;
    };
    const auto crosses = [](const Point2D& from, const Point2D& to, const Rectangle& box) {
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        for (double t = 0; t <= length; t += 1.0) {
            const Point2D at = from + (to - from) * (length > 0 ? t / length : 0.0);
            if (at.x > box.getX() && at.x < box.getFarCorner().x && at.y > box.getY() && at.y < box.getFarCorner().y)
                return true;
        }
        return false;
    };
    struct Addition {
        const char* what;
        std::function<std::shared_ptr<AComponent>()> add;
    };
    const auto processor = [&](const char* type) {
        return [&circuit, this, type] {
            auto node = circuit->createProcessor(view, type);
            if (node)
                circuit->addNode(view, node);
            return std::static_pointer_cast<AComponent>(node);
        };
    };
    const auto hostKnob = [&](int number) {
        return [&circuit, this, number] {
            auto knob = circuit->createHostKnob(view, number);
            if (knob)
                circuit->placeComponent(view, knob);
            return std::static_pointer_cast<AComponent>(knob);
        };
    };
    const std::vector<Addition> additions = {
        {"a Volume", processor("internal.Volume")},     {"a Pan", processor("internal.Pan")},
        {"an input step", processor("internal.InputStep(3,0)")}, {"a second Volume", processor("internal.Volume")},
        {"an output switch", processor("internal.OutputSwitch")}, {"a second Pan", processor("internal.Pan")},
        {"host knob 0", hostKnob(0)},                    {"host knob 1", hostKnob(1)},
    };
    for (const Addition& a : additions) {
        SCOPED_TRACE(a.what);
        ASSERT_NE(a.add(), nullptr) << "nothing was added";
        pumpFor(100);
        std::set<const AComponent*> group;
        std::vector<std::pair<std::string, Rectangle>> added;
        for (const auto& member : view->getSelection()->getMembers())
            if (auto live = member.lock()) {
                group.insert(live.get());
                added.emplace_back(live->getName(), live->getBounds());
            }
        ASSERT_FALSE(added.empty()) << "the addition is not selected";
        for (const auto& child : view->getContentPanel()->getComponents())
            if (auto flag = std::dynamic_pointer_cast<kc::KelFlag>(child.get()); flag && group.count(flag->getTarget().get()) > 0)
                added.emplace_back("the tag of " + flag->getTarget()->getName(), flag->getBounds());
        const Rectangle shown = visible();
        for (const auto& [name, box] : added) {
            EXPECT_TRUE(box.getX() >= shown.getX() && box.getY() >= shown.getY() &&
                        box.getFarCorner().x <= shown.getFarCorner().x && box.getFarCorner().y <= shown.getFarCorner().y)
                << name << " " << box << " lies outside " << shown;
            for (const auto& [otherName, other] : occupied(group))
                EXPECT_FALSE(overlaps(box, other)) << name << " " << box << " lies on " << otherName << " " << other;
            for (const auto& child : view->getContentPanel()->getComponents())
                if (auto link = std::dynamic_pointer_cast<kc::KelConnection>(child.get());
                    link && link->isVisible() && group.count(link->getSource().get()) == 0 && group.count(link->getTarget().get()) == 0)
                    EXPECT_FALSE(crosses(centreOf(link->getSource()), centreOf(link->getTarget()), box))
                        << name << " " << box << " lies on the link " << link->getName();
        }
        keep(settledCapture(), std::string("by-hand-added-") + std::to_string(&a - additions.data() + 1));
    }
}

TEST_F(ByHand, theNameOfANodeWithSeveralInputsStandsClearOfItsPorts)
{
    for (const char* type : {"internal.InputStep(2,0)", "internal.InputStep(3,0)", "internal.InputStep(4,0)"}) {
        SCOPED_TRACE(type);
        auto node = std::dynamic_pointer_cast<kc::KelProcessorNode>(kc::getComponentFactory(view).getProcessorCreator(type)(view));
        ASSERT_NE(node, nullptr);
        control()->addNode(view, node);
        view->getSelection()->clear();
        // Built-in processors carry no name tag; hosted plug-ins with several inputs (compressors with
        // a side chain) do, and this one gets one as they do.
        kc::KelFlag::attach(*view, node);
        pumpFor(150);
        std::shared_ptr<kc::KelFlag> flag;
        for (const auto& child : view->getContentPanel()->getComponents())
            if (auto candidate = std::dynamic_pointer_cast<kc::KelFlag>(child.get()); candidate && candidate->getTarget() == node)
                flag = candidate;
        ASSERT_NE(flag, nullptr) << "the node has no name tag";
        const auto ui = std::dynamic_pointer_cast<kui::KelFlagUI>(flag->getUI());
        ASSERT_NE(ui, nullptr);
        Rectangle texts = ui->getTextArea(*flag);
        texts.setOrigin(texts.getOrigin() + flag->getLocation());
        ASSERT_GE(node->getInputPorts().size(), 2u);
        for (const auto& port : node->getInputPorts()) {
            // The circle the port shows, around its centre.
            const double r = port->getRadius();
            const Point2D centre = centreOf(port);
            const Rectangle disc(centre.x - r, centre.y - r, 2 * r, 2 * r);
            EXPECT_FALSE(texts.getX() < disc.getFarCorner().x && disc.getX() < texts.getFarCorner().x &&
                         texts.getY() < disc.getFarCorner().y && disc.getY() < texts.getFarCorner().y)
                << port->getName() << " " << disc << " stands on the texts " << texts;
        }
        // The pole still starts at the node's centre.
        EXPECT_NEAR(flag->getX(), centreOf(node).x, 0.5);
        EXPECT_NEAR(flag->getBounds().getFarCorner().y, centreOf(node).y, 0.5);
        keep(settledCapture(), std::string("by-hand-name-clear-of-ports-") + std::to_string(node->getInputPorts().size()));
        control()->removeComponent(view, node);
        pumpFor(100);
    }
}

}  // namespace
