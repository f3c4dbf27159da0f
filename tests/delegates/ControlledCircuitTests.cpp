// The delegates with the circuit controller behind them, on a view that a plug-in instance of its own
// registered: a line dragged from the entry onto the exit becomes a graph connection with its view
// connection, and the connection's "remove" takes it out of view and map again. Real X input.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "OnScreenSupport.h"
#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/BgPane.h"
#include "gui/components/KelComponentFactory.h"
#include "gui/components/KelParameter.h"
#include "gui/components/KelProcessorNode.h"
#include "gui/components/ui/KelConnectionUI.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/CorvanePlug.h"
#include "processing/IConnection.h"
#include "processing/IParameter.h"
#include "support/Pump.h"
#include "vardun/tavik/components/MenuItem.h"
#include "vardun/tavik/components/PopupMenu.h"

namespace {

namespace kc = kel::gui::components;
namespace vst2 = platform::vst2;
using vardun::tavik::Point2D;

using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

class ControlledCircuit : public corvane::test::CircuitOnScreen {
protected:
    void SetUp() override
    {
        CircuitOnScreen::SetUp();
        if (HasFatalFailure())
            return;
        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        instance->registerView(view);
        kel::gui::IKelControl::Components entries;
        kel::gui::IKelControl::Components exits;
        control()->createIOComponents(view, entries, exits);
        ASSERT_FALSE(entries.empty());
        ASSERT_FALSE(exits.empty());
        entry = std::dynamic_pointer_cast<kc::KelIO>(entries.front());
        exit = std::dynamic_pointer_cast<kc::KelIO>(exits.front());
        const Point2D visible(kc::KelCircuidView::kStartPosition, kc::KelCircuidView::kStartPosition);
        entry->setLocation(visible + Point2D(120, 220));
        exit->setLocation(visible + Point2D(560, 220));
        corvane::test::pumpFor(100);
    }
    void TearDown() override
    {
        if (instance) {
            kel::processing::CorvanePlug::unregisterView(view);
            instance->close();
        }
        CircuitOnScreen::TearDown();
    }
    kel::gui::KelControl* control() { return kel::gui::getControlForComponent(view); }
    template <class T>
    std::shared_ptr<T> firstInView() const
    {
        for (const auto& child : view->getContentPanel()->getComponents())
            if (auto typed = std::dynamic_pointer_cast<T>(child.get()))
                return typed;
        return {};
    }

    std::unique_ptr<Instance> instance;
    std::shared_ptr<kc::KelIO> entry;
    std::shared_ptr<kc::KelIO> exit;
};

using IOConnection = kc::KelConcreteConnection<kc::connectionTypes::IO>;

TEST_F(ControlledCircuit, aLineFromTheEntryDroppedOnTheExitConnectsThemAndRemoveTakesTheLinkOut)
{
    const auto maps = kel::gui::getControllerMap(view);
    moveTo(onScreen(entry));
    button(1, true);
    moveTo(onScreen(entry) + Point2D(40, 10));
    moveTo(onScreen(exit));
    EXPECT_EQ(view->getStatusMessage(), "connecting to..." + exit->getName());
    button(1, false);

    auto connection = firstInView<IOConnection>();
    ASSERT_NE(connection, nullptr) << "no connection in the view";
    EXPECT_EQ(connection->getSource(), entry);
    EXPECT_EQ(connection->getTarget(), exit);
    float z = 0;
    ASSERT_TRUE(connection->getClientProperty(kc::kZOrderKey, z));
    EXPECT_EQ(z, 5.0f);
    auto edge = std::dynamic_pointer_cast<kel::processing::IConnection>(
        maps.viewModelMap->getModel(std::static_pointer_cast<kel::gui::ViewObject>(connection)));
    ASSERT_NE(edge, nullptr) << "the view connection is not paired with a graph connection";
    keep(settledCapture(), "connected");

    // A right click on the line opens its menu; "remove" takes it out of the view and the map.
    const Point2D middle = (onScreen(entry) + onScreen(exit)) * 0.5;
    const auto menu = openMenuAt(middle);
    ASSERT_NE(menu, nullptr) << "the connection's menu did not open";
    ASSERT_EQ(menu, connection->getComponentPopupMenu());
    auto remove = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(menu->getComponents().back().get());
    ASSERT_NE(remove, nullptr);
    ASSERT_EQ(remove->getText(), "remove");
    choose(remove);
    EXPECT_TRUE(corvane::test::pumpUntil([&] { return firstInView<IOConnection>() == nullptr; }))
        << "the connection stayed in the view";
    EXPECT_EQ(maps.viewModelMap->getModel(std::static_pointer_cast<kel::gui::ViewObject>(connection)), nullptr);
    EXPECT_EQ(maps.viewModelMap->getView(edge), nullptr);
}

TEST_F(ControlledCircuit, aVolumeKnobDragged50PixelsRightRaisesItsParameterByAQuarter)
{
    auto volume = kc::getComponentFactory(view).getProcessorCreator("internal.Volume")(view);
    ASSERT_NE(volume, nullptr);
    control()->addNode(view, volume);
    auto knob = firstInView<kc::KelParameter>();
    ASSERT_NE(knob, nullptr) << "the Volume came without its knob";
    // The selection lined the new components up at the view's corner: give node and knob room.
    const Point2D visible(kc::KelCircuidView::kStartPosition, kc::KelCircuidView::kStartPosition);
    volume->setLocation(visible + Point2D(300, 120));
    knob->setLocation(visible + Point2D(420, 380));
    corvane::test::pumpFor(100);
    auto parameter = kel::gui::getModelObject<kel::processing::IParameter>(view, knob);
    parameter->setValue(0.25f);
    corvane::test::pumpFor(50);
    const float before = parameter->getValue();
    const Point2D at = onScreen(knob->getKnob());
    drag(at, at + Point2D(50, 0), 5);
    EXPECT_NEAR(parameter->getValue(), before + 0.25f, 1e-4);
    keep(settledCapture(), "volume_knob");

    // Right click on the node, "remove": node, ports, knob and links leave the view and the map.
    const auto menu = openMenuAt(onScreen(volume));
    ASSERT_NE(menu, nullptr) << "the node's menu did not open";
    ASSERT_EQ(menu, volume->getComponentPopupMenu());
    std::shared_ptr<vardun::tavik::components::MenuItem> remove;
    std::vector<std::string> texts;
    for (const auto& child : menu->getComponents())
        if (auto item = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(child.get())) {
            texts.push_back(item->getText());
            if (item->getText() == "remove")
                remove = item;
        }
    EXPECT_EQ(texts, (std::vector<std::string>{"remove", "show details..."}));
    ASSERT_NE(remove, nullptr);
    choose(remove);
    EXPECT_TRUE(corvane::test::pumpUntil([&] { return firstInView<kc::KelProcessorNode>() == nullptr; }))
        << "the node stayed";
    EXPECT_EQ(firstInView<kc::KelParameter>(), nullptr);
    EXPECT_EQ(firstInView<kc::KelConnection>(), nullptr);
    const auto maps = kel::gui::getControllerMap(view);
    EXPECT_EQ(maps.viewModelMap->getModel(std::static_pointer_cast<kel::gui::ViewObject>(volume)), nullptr);
}

TEST_F(ControlledCircuit, theRemoveOperatorMenuOfAParameterLinkListsTheChainWhenItOpens)
{
    auto& factory = kc::getComponentFactory(view);
    auto first = factory.getParameterCreator()(view);
    auto second = factory.getParameterCreator()(view);
    ASSERT_TRUE(first && second);
    control()->placeComponent(view, first);
    control()->placeComponent(view, second);
    first->setLocation(Point2D(kc::KelCircuidView::kStartPosition + 200, kc::KelCircuidView::kStartPosition + 400));
    second->setLocation(Point2D(kc::KelCircuidView::kStartPosition + 500, kc::KelCircuidView::kStartPosition + 400));
    auto link = control()->connect(view, first, second);
    ASSERT_NE(link, nullptr);
    corvane::test::pumpFor(100);
    vardun::tavik::components::Menu::Ptr removeMenu;
    ASSERT_TRUE(link->getClientProperty(kc::ui::KelConnectionUIBase::kRemoveMenuKey, removeMenu));
    ASSERT_NE(removeMenu, nullptr);
    EXPECT_EQ(removeMenu->getPopupMenu()->getComponentCount(), 0);

    control()->addConnectionOperator(view, link, "EXP Operator");
    // The pointer entering the entry refills it before it opens.
    removeMenu->fireMouseEvent(vardun::tavik::components::events::MouseEvent(
        removeMenu, Point2D(2, 2), 0, vardun::tavik::components::events::TAVIK_MOUSE_ENTERED));
    const auto popup = removeMenu->getPopupMenu();
    ASSERT_EQ(popup->getComponentCount(), 1);
    auto item = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(popup->getComponents()[0].get());
    ASSERT_NE(item, nullptr);
    std::vector<std::pair<unsigned, std::string>> operators;
    control()->getConnectionOperators(view, link, operators);
    ASSERT_EQ(operators.size(), 1u);
    EXPECT_EQ(item->getText(), operators.front().second);
    item->action();
    operators.clear();
    control()->getConnectionOperators(view, link, operators);
    EXPECT_TRUE(operators.empty()) << "the entry did not remove the operator";
}

}  // namespace
