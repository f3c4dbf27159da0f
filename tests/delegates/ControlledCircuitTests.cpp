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
#include "gui/components/ui/KelConnectionUI.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/CorvanePlug.h"
#include "processing/IConnection.h"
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
    moveTo(middle);
    button(3, true);
    button(3, false);
    ASSERT_TRUE(corvane::test::pumpUntil([&] {
        return control()->getCurrentPopup() && control()->getCurrentPopup()->isPopupVisible();
    })) << "the connection's menu did not open";
    const auto menu = control()->getCurrentPopup();
    ASSERT_EQ(menu, connection->getComponentPopupMenu());
    auto remove = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(menu->getComponents().back().get());
    ASSERT_NE(remove, nullptr);
    ASSERT_EQ(remove->getText(), "remove");
    corvane::test::pumpFor(100);
    moveTo(onScreen(remove));
    button(1, true);
    button(1, false);
    EXPECT_TRUE(corvane::test::pumpUntil([&] { return firstInView<IOConnection>() == nullptr; }))
        << "the connection stayed in the view";
    EXPECT_EQ(maps.viewModelMap->getModel(std::static_pointer_cast<kel::gui::ViewObject>(connection)), nullptr);
    EXPECT_EQ(maps.viewModelMap->getView(edge), nullptr);
}

}  // namespace
