// Context menus and hover in the default style, with real X input on the demo circuit: a right
// click on a node, a knob, a port, an entry or a hosted plug-in drawn from its SVG document opens
// its menu; "remove" takes a node out of view, map and graph (and what the state renders changes
// with it); every connection kind lights up under the pointer and opens a menu whose "remove" takes
// out the link or the part it holds; every entry of a parameter link's menu does what it says.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../delegates/NodeRemoval.h"
#include "DemoOnScreen.h"
#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/KelConnectionUI.h"
#include "gui/components/circuit/ui/svg/KelSvgNodeUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/model/ModelObject.h"
#include "processing/model/ParameterAdapter.h"
#include "support/Pump.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/svg/style/Style.h"

namespace {

namespace kc = kel::gui::components;
namespace kui = kel::gui::components::ui;
using corvane::test::activeUI;
using vardun::tavik::Point2D;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::MenuItem;
using vardun::tavik::components::PopupMenu;

/// The texts of the menu's entries after its title row.
std::vector<std::string> entriesOf(const std::shared_ptr<PopupMenu>& menu)
{
    std::vector<std::string> texts;
    for (const auto& child : menu->getComponents())
        if (auto item = std::dynamic_pointer_cast<MenuItem>(child.get()))
            texts.push_back(item->getText());
    return texts;
}

std::shared_ptr<MenuItem> entryOf(const std::shared_ptr<PopupMenu>& menu, const std::string& text)
{
    for (const auto& child : menu->getComponents())
        if (auto item = std::dynamic_pointer_cast<MenuItem>(child.get()); item && item->getText() == text)
            return item;
    return nullptr;
}

class DefaultStyleMenus : public corvane::test::DemoOnScreen {
protected:
    kel::gui::KelControl* control() { return kel::gui::getControlForComponent(view); }
    bool isInView(const std::shared_ptr<AComponent>& component) const
    {
        return component->getParent() ==
               std::static_pointer_cast<vardun::tavik::components::AContainer>(view->getContentPanel());
    }
    bool paired(const std::shared_ptr<kc::KelComponent>& component) const
    {
        return kel::gui::getControllerMap(view).viewModelMap->getModel(
                   std::static_pointer_cast<kel::gui::ViewObject>(component)) != nullptr;
    }
    /// A left click on an empty spot of the canvas: what closes an open menu.
    void clickTheCanvas()
    {
        moveTo(view->getContentPanel()->convertPointToScreen(view->getViewport()->getViewPosition() + Point2D(60, 60)));
        button(1, true);
        button(1, false);
        corvane::test::pumpFor(50);
    }
    /// The pointer put on the submenu entry `text` of the shown `menu`: its submenu, once it opened;
    /// empty when the menu has no such entry or the submenu stayed closed.
    std::shared_ptr<vardun::tavik::components::Menu> openSubmenu(const std::shared_ptr<PopupMenu>& menu,
                                                                 const std::string& text)
    {
        std::shared_ptr<vardun::tavik::components::Menu> sub;
        for (const auto& child : menu->getComponents())
            if (auto candidate = std::dynamic_pointer_cast<vardun::tavik::components::Menu>(child.get());
                candidate && candidate->getText() == text)
                sub = candidate;
        if (!sub)
            return nullptr;
        corvane::test::pumpFor(100);  // the popup's window reaches the server
        moveTo(onScreen(sub));
        return corvane::test::pumpUntil([&] { return sub->getPopupMenu()->isPopupVisible(); }) ? sub : nullptr;
    }
    /// The component the view's hit test finds at a point of the content panel.
    std::shared_ptr<AComponent> hitAt(const Point2D& content) const
    {
        return view->getContentPanel()->findComponentAt(content, true);
    }
    template <class Tag>
    std::shared_ptr<kc::KelConnection> linkOf(const std::shared_ptr<kc::KelComponent>& end) const
    {
        for (const auto& child : view->getContentPanel()->getComponents())
            if (auto link = std::dynamic_pointer_cast<kc::KelConcreteConnection<Tag>>(child.get()))
                if (link->getSource() == end || link->getTarget() == end)
                    return link;
        return nullptr;
    }
    /// The middle of the part of the line that shows between the two ends' discs, in content coordinates.
    static Point2D visibleMiddle(const kc::KelConnection& link)
    {
        kui::KelConnectionUIBase::Line line;
        EXPECT_TRUE(kui::KelConnectionUIBase::getLine(link, line));
        // A processor's ring is the processor's to grab (shown or not): the link shows beyond it.
        const auto radius = [](const std::shared_ptr<kc::KelComponent>& end) {
            if (std::dynamic_pointer_cast<kc::KelProcessorNode>(end))
                return end->getWidth() * 0.5;
            const auto node = std::dynamic_pointer_cast<kc::KelNode>(end);
            return node ? node->getRadius() : 0.0;
        };
        const Point2D d = line.end - line.start;
        const double length = std::hypot(d.x, d.y);
        const double along = (radius(link.getSource()) + length - radius(link.getTarget())) / 2;
        return line.start + d * (along / length);
    }
};

TEST_F(DefaultStyleMenus, aRightClickOnAVolumesCoreOpensItsMenuWhoseRemoveTakesItOutOfViewMapAndGraph)
{
    ASSERT_NE(std::dynamic_pointer_cast<kui::KelSvgNodeUI>(activeUI(demo.volume)), nullptr) << "not drawn from SVG";
    ASSERT_NE(control()->connect(view, demo.pan->getOutputPorts().front(), demo.exits.front()), nullptr);
    corvane::test::pumpFor(100);
    EXPECT_EQ(renderedPeak("menu-wired"), "0.225");
    const corvane::test::NodeRemoval removal(view, *plug, demo.volume);

    const auto menu = openMenuAt(onScreen(demo.volume));
    ASSERT_NE(menu, nullptr) << "no menu opened on the Volume's core";
    EXPECT_EQ(menu, demo.volume->getComponentPopupMenu());
    EXPECT_EQ(entriesOf(menu), (std::vector<std::string>{"remove", "show details..."}));
    keep(settledCaptureWithMenus({menu}), "volume-menu");
    const auto remove = entryOf(menu, "remove");
    ASSERT_NE(remove, nullptr);
    choose(remove);
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return !isInView(demo.volume); })) << "the Volume stayed in the view";
    removal.expectAllGone();
    keep(settledCapture(), "volume-removed");
    // Without the Volume nothing reaches the Pan: the state renders silence.
    EXPECT_EQ(renderedPeak("menu-removed"), "0");
}

TEST_F(DefaultStyleMenus, knobsPortsEntriesAndPluginNodesOpenTheMenusOfTheirDrawnLook)
{
    std::shared_ptr<kc::KelProcessorNode> equalizer;
    if (std::filesystem::exists(corvane::test::kEqualizerModule)) {
        equalizer = addEqualizer();
        ASSERT_NE(equalizer, nullptr);
        equalizer->setLocation(view->getViewport()->getViewPosition() + Point2D(120, 380));
        equalizer->layoutPorts();
        // Its knobs out of the way of the demo.
        int row = 0;
        for (const auto& knob : knobsOf(equalizer))
            knob->setLocation(equalizer->getLocation() + Point2D(150 + 110 * row++, 40));
        corvane::test::pumpFor(150);
    }
    struct Case {
        const char* what;
        std::shared_ptr<kc::KelComponent> component;
        std::vector<std::string> entries;
    };
    std::vector<Case> cases = {
        {"the Volume's knob", demo.volumeKnob, {"remove"}},
        {"the Volume's input port", demo.volume->getInputPorts().front(), {}},
        {"the Pan's output port", demo.pan->getOutputPorts().front(), {}},
        {"the entry", demo.entries.front(), {}},
        {"the exit", demo.exits.front(), {}},
        {"the Pan", demo.pan, {"remove", "show details..."}},
    };
    if (equalizer)
        cases.push_back({"the hosted plug-in", equalizer, {"remove", "show details...", "open/close editor..."}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(std::dynamic_pointer_cast<kui::KelSvgNodeUI>(activeUI(c.component)), nullptr) << "not drawn from SVG";
        const auto menu = openMenuAt(onScreen(c.component));
        ASSERT_NE(menu, nullptr) << "no menu opened";
        EXPECT_EQ(menu, c.component->getComponentPopupMenu());
        ASSERT_GT(menu->getComponentCount(), 0);
        EXPECT_EQ(entriesOf(menu), c.entries);
        if (c.component == equalizer)
            keep(settledCaptureWithMenus({menu}), "plugin-menu");
        clickTheCanvas();
        EXPECT_FALSE(menu->isPopupVisible()) << "a click on the canvas left the menu open";
    }

    // The knob's "remove" takes the knob with its link and flag; its Volume stays.
    const auto knob = demo.volumeKnob;
    const auto menu = openMenuAt(onScreen(knob));
    ASSERT_NE(menu, nullptr);
    choose(entryOf(menu, "remove"));
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return !isInView(knob); })) << "the knob stayed in the view";
    EXPECT_FALSE(paired(knob));
    for (const auto& child : view->getContentPanel()->getComponents())
        if (auto link = std::dynamic_pointer_cast<kc::KelConnection>(child.get()))
            EXPECT_NE(link->getTarget(), knob) << "a link to the knob stayed";
    EXPECT_TRUE(isInView(demo.volume));
}

// ---- connections ------------------------------------------------------------------------------

// Every entry of a parameter link's menu, chosen with the pointer, does what its text says: the
// details entry opens the link's details, each operator entry of "add operator" (the six of the
// model controller, in their order) puts that operator at the end of the link's chain, and
// "remove" takes the link out.
TEST_F(DefaultStyleMenus, everyEntryOfAParameterLinksMenuChosenWithThePointerDoesWhatItSays)
{
    ASSERT_NE(demo.panKnob, nullptr);
    demo.panKnob->setLocation(demo.volumeKnob->getLocation() + Point2D(0, 220));
    const auto link = control()->connect(view, demo.volumeKnob, demo.panKnob);
    ASSERT_NE(link, nullptr);
    corvane::test::pumpFor(150);
    const Point2D middle = visibleMiddle(*link);
    ASSERT_EQ(hitAt(middle), std::static_pointer_cast<AComponent>(link)) << "something lies over the link";
    const Point2D screen = view->getContentPanel()->convertPointToScreen(middle);

    const auto operatorsNow = [&] {
        std::vector<std::pair<unsigned, std::string>> operators;
        control()->getConnectionOperators(view, link, operators);
        std::vector<std::string> names;
        for (const auto& entry : operators)
            names.push_back(entry.second);
        return names;
    };
    const auto detailsWindow = [&]() -> std::shared_ptr<vardun::tavik::components::FramedWindow> {
        for (const auto& weak : vardun::tavik::components::Window::getOpenWindows())
            if (auto window = std::dynamic_pointer_cast<vardun::tavik::components::FramedWindow>(weak.lock());
                window && window->isOpen() && window->getTitle() == link->getName() + " details")
                return window;
        return nullptr;
    };
    const std::vector<std::string> kOperators = {"Inverse Operator", "LOG Operator",        "EXP Operator",
                                                 "Offset Operator",  "Multiplier Operator", "MinMax Operator"};
    struct Case {
        std::string entry;
        bool inSubmenu;
    };
    std::vector<Case> cases = {{"show details...", false}};
    for (const auto& name : kOperators)
        cases.push_back({name, true});
    cases.push_back({"remove", false});

    std::vector<std::string> chain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto menu = openMenuAt(screen);
        ASSERT_NE(menu, nullptr) << "no menu opened on the link";
        EXPECT_EQ(entriesOf(menu), (std::vector<std::string>{"remove", "show details...", "add operator", "remove operator"}));
        std::shared_ptr<MenuItem> item = entryOf(menu, c.entry);
        if (c.inSubmenu) {
            const auto operators = openSubmenu(menu, "add operator");
            ASSERT_NE(operators, nullptr) << "the submenu did not open";
            EXPECT_EQ(entriesOf(operators->getPopupMenu()), kOperators) << "the operators, in the controller's order";
            item = entryOf(operators->getPopupMenu(), c.entry);
            if (c.entry == kOperators.front())
                keep(settledCaptureWithMenus({menu, operators->getPopupMenu()}), "parameter-link-operators");
        }
        ASSERT_NE(item, nullptr) << "no such entry";
        choose(item);
        ASSERT_TRUE(corvane::test::pumpUntil([&] { return !menu->isPopupVisible(); })) << "the menu stayed open";
        if (c.entry == "show details...") {
            ASSERT_TRUE(corvane::test::pumpUntil([&] { return detailsWindow() != nullptr; })) << "no details window";
            const std::weak_ptr<vardun::tavik::components::FramedWindow> window = detailsWindow();
            window.lock()->close();
            EXPECT_TRUE(corvane::test::pumpUntil([&] { return !window.lock() || !window.lock()->isOpen(); }));
            EXPECT_TRUE(operatorsNow().empty()) << "the details entry changed the chain";
        } else if (c.inSubmenu) {
            chain.push_back(c.entry);
            EXPECT_TRUE(corvane::test::pumpUntil([&] { return operatorsNow() == chain; }))
                << "the chain holds " << ::testing::PrintToString(operatorsNow());
            EXPECT_EQ(detailsWindow(), nullptr);
        } else {
            EXPECT_TRUE(corvane::test::pumpUntil([&] { return !isInView(link); })) << "the link stayed";
            EXPECT_FALSE(paired(link));
            EXPECT_TRUE(isInView(demo.volumeKnob));
            EXPECT_TRUE(isInView(demo.panKnob));
        }
    }
}

enum class Kind { IO, ProcessorInput, ProcessorOutput, ProcessorParameter, Parameter, ParameterOP };

struct LinkCase {
    const char* name;
    Kind kind;
    const char* hoverKey;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c)
{
    return out << c.name;
}

class ConnectionKinds : public DefaultStyleMenus, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ConnectionKinds, aLinkLightsUpUnderThePointerAndItsMenusRemoveTakesOutWhatItStandsFor)
{
    const LinkCase& c = GetParam();
    // Two knobs joined, an operator on their link and a knob for the operator's parameter: the
    // parameter and operator kinds beside the demo's own links.
    ASSERT_NE(demo.panKnob, nullptr);
    demo.panKnob->setLocation(demo.volumeKnob->getLocation() + Point2D(0, 220));
    const auto joined = control()->connect(view, demo.volumeKnob, demo.panKnob);
    ASSERT_NE(joined, nullptr);
    control()->addConnectionOperator(view, joined, "EXP Operator");
    const auto model = kel::gui::getControllerMap(view).viewModelMap->getModel(
        std::static_pointer_cast<kel::gui::ViewObject>(joined));
    ASSERT_NE(model, nullptr);
    kel::processing::ModelObject::ParameterList operatorParameters;
    model->getParameters("*", operatorParameters);
    ASSERT_FALSE(operatorParameters.empty()) << "the operator brought no parameter";
    const auto operatorKnob = control()->createParameterComponent(view, joined, operatorParameters.front());
    ASSERT_NE(operatorKnob, nullptr);
    operatorKnob->setLocation(demo.volumeKnob->getLocation() + Point2D(-130, 180));
    // The new knob came selected where the controller put it; moved by hand, it left the selection's
    // box there, in front of whatever lies under it. A press on the empty canvas ends the selection,
    // as a user's would.
    ASSERT_TRUE(view->getSelection()->isVisible());
    clickTheCanvas();
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return !view->getSelection()->isVisible(); }))
        << "a press on the canvas left the selection";
    corvane::test::pumpFor(150);

    std::shared_ptr<kc::KelConnection> link;
    std::shared_ptr<kc::KelComponent> removed;  // what "remove" takes out besides the link
    switch (c.kind) {
    case Kind::IO:
        link = linkOf<kc::connectionTypes::IO>(demo.entries.front());
        break;
    case Kind::ProcessorInput:
        link = linkOf<kc::connectionTypes::ProcessorInput>(demo.volume->getInputPorts().front());
        removed = demo.volume;
        break;
    case Kind::ProcessorOutput:
        link = linkOf<kc::connectionTypes::ProcessorOutput>(demo.volume->getOutputPorts().front());
        removed = demo.volume;
        break;
    case Kind::ProcessorParameter:
        link = linkOf<kc::connectionTypes::ProcessorParameter>(demo.volumeKnob);
        removed = demo.volumeKnob;
        break;
    case Kind::Parameter:
        link = joined;
        break;
    case Kind::ParameterOP:
        link = linkOf<kc::connectionTypes::ParameterOP>(operatorKnob);
        removed = operatorKnob;
        break;
    }
    ASSERT_NE(link, nullptr) << "no link of the kind in the circuit";
    const auto ui = std::dynamic_pointer_cast<kui::KelConnectionUIBase>(link->getUI());
    ASSERT_NE(ui, nullptr);
    const Point2D middle = visibleMiddle(*link);
    const auto hit = hitAt(middle);
    ASSERT_EQ(hit, std::static_pointer_cast<AComponent>(link))
        << (hit ? hit->getName() : std::string("nothing")) << " lies over the link at " << middle.x << "," << middle.y;
    const Point2D screen = view->getContentPanel()->convertPointToScreen(middle);

    vardun::tavik::svg::Style hoverStyle;
    ASSERT_TRUE(vardun::tavik::components::ui::UIManager::instance().getProperty(c.hoverKey, hoverStyle));
    EXPECT_GT(hoverStyle.getStrokeWidth(), ui->getStyle().getStrokeWidth()) << "the hover look is the wider line";
    moveTo(screen);
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return ui->isHovered(); })) << "the link did not light up";
    EXPECT_EQ(ui->getCurrentStyle().toString(), hoverStyle.toString());
    keep(settledCapture(), std::string("hover-") + c.name);
    moveTo(screen + Point2D(0, 40) + Point2D(40, 0));
    EXPECT_TRUE(corvane::test::pumpUntil([&] { return !ui->isHovered(); })) << "the link stayed lit";

    const auto menu = openMenuAt(screen);
    ASSERT_NE(menu, nullptr) << "no menu opened on the link";
    EXPECT_EQ(menu, link->getComponentPopupMenu());
    const auto entries = entriesOf(menu);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "remove");
    if (c.kind == Kind::Parameter) {
        EXPECT_EQ(entries, (std::vector<std::string>{"remove", "show details...", "add operator", "remove operator"}));
        // The pointer on "add operator" opens the operators' submenu beside it.
        const auto operators = openSubmenu(menu, "add operator");
        ASSERT_NE(operators, nullptr) << "the submenu did not open";
        EXPECT_GT(operators->getPopupMenu()->getComponentCount(), 0);
        keep(settledCaptureWithMenus({menu, operators->getPopupMenu()}), "parameter-link-menu");
    }
    choose(entryOf(menu, "remove"));
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return !isInView(link); })) << "the link stayed in the view";
    EXPECT_FALSE(paired(link));
    if (removed) {
        EXPECT_FALSE(isInView(removed)) << removed->getName() << " stayed";
        EXPECT_FALSE(paired(removed)) << removed->getName() << " kept its model";
    }
    // The other end of a link that stands for itself stays.
    if (!removed) {
        EXPECT_TRUE(isInView(link->getSource()));
        EXPECT_TRUE(isInView(link->getTarget()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ConnectionKinds,
    ::testing::Values(LinkCase{"IO", Kind::IO, "IOCn.hoverStyle"},
                      LinkCase{"ProcessorInput", Kind::ProcessorInput, "ProcessorInputCn.hoverStyle"},
                      LinkCase{"ProcessorOutput", Kind::ProcessorOutput, "ProcessorOutputCn.hoverStyle"},
                      LinkCase{"ProcessorParameter", Kind::ProcessorParameter, "ProcessorParameterCn.hoverStyle"},
                      LinkCase{"Parameter", Kind::Parameter, "ParameterCn.hoverStyle"},
                      LinkCase{"ParameterOP", Kind::ParameterOP, "ParameterOPCn.hoverStyle"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
