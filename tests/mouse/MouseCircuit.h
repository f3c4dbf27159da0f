#pragma once
// The mouse tests' window: the delegate tests' circuit view on an X server of its own, registered by
// a plug-in instance (so the controller's operations find its graph and map), with drawn Volume nodes
// placed straight into the view. Packets get the drawn packet delegate where the look and feel files
// none for them.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OnScreenSupport.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/KelPacketUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvanePlug.h"
#include "support/Pump.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace corvane::test {

class MouseCircuit : public CircuitOnScreen {
protected:
    using Volume = kc::KelConcreteProcessor<kc::processorTypes::Volume>;
    using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;
    using Point2D = vardun::tavik::Point2D;

    static std::intptr_t hostCallback(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*,
                                      float)
    {
        return opcode == platform::vst2::audioMasterVersion ? platform::vst2::kVstVersion : 0;
    }

    void SetUp() override
    {
        CircuitOnScreen::SetUp();
        if (HasFatalFailure())
            return;
        auto lookAndFeel = vardun::tavik::components::ui::UIManager::instance().getLookAndFeel(
            std::static_pointer_cast<vardun::tavik::components::AComponent>(window->getRootPane()));
        ASSERT_NE(lookAndFeel, nullptr);
        if (!lookAndFeel->getCreator(typeid(kc::KelPacket)))
            lookAndFeel->registerComponentUI<kc::KelPacket, kc::ui::KelPacketUI>();
        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        instance->registerView(view);
    }
    void TearDown() override
    {
        if (instance) {
            kel::processing::CorvanePlug::unregisterView(view);
            instance->close();
        }
        CircuitOnScreen::TearDown();
    }

    /// A drawn Volume node at `at` in the visible part of the content panel (z 4.0).
    std::shared_ptr<Volume> addVolume(const std::string& name, Point2D at, float z = 4.0f)
    {
        auto node = Volume::create();
        node->setName(name);
        node->setLocation(at);
        view->addAtZOrder(node, z, true);
        return node;
    }
    /// The visible part's origin in the content panel.
    Point2D visibleOrigin() const { return view->getViewport()->getViewPosition(); }
    /// A point of the content panel on the screen.
    Point2D contentOnScreen(Point2D contentPoint) const
    {
        return view->getContentPanel()->convertPointToScreen(contentPoint);
    }
    static Point2D centreOf(const std::shared_ptr<vardun::tavik::components::AComponent>& component)
    {
        return component->getLocation() + Point2D(component->getWidth() * 0.5, component->getHeight() * 0.5);
    }
    std::vector<std::shared_ptr<vardun::tavik::components::AComponent>> selected() const
    {
        std::vector<std::shared_ptr<vardun::tavik::components::AComponent>> live;
        for (const auto& member : view->getSelection()->getMembers())
            if (auto component = member.lock())
                live.push_back(component);
        return live;
    }
    /// The names of the live members of the selection, in order.
    std::vector<std::string> selectedNames() const
    {
        std::vector<std::string> names;
        for (const auto& component : selected())
            names.push_back(component->getName());
        return names;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> inView() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& child : view->getContentPanel()->getComponents())
            if (auto typed = std::dynamic_pointer_cast<T>(child.get()))
                found.push_back(typed);
        return found;
    }
    /// The entry of a shown menu with `text`; empty when there is none.
    static std::shared_ptr<vardun::tavik::components::MenuItem> entry(
        const std::shared_ptr<vardun::tavik::components::PopupMenu>& menu, const std::string& text)
    {
        for (const auto& child : menu->getComponents())
            if (auto item = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(child.get()))
                if (item->getText() == text)
                    return item;
        return {};
    }
    static std::vector<std::string> entryTexts(const std::shared_ptr<vardun::tavik::components::PopupMenu>& menu)
    {
        std::vector<std::string> texts;
        for (const auto& child : menu->getComponents())
            if (auto item = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(child.get()))
                texts.push_back(item->getText());
        return texts;
    }
    /// A left click on the entry `text` of a shown menu; succeeds once the menu has closed.
    ::testing::AssertionResult chooseEntry(const std::shared_ptr<vardun::tavik::components::PopupMenu>& menu,
                                           const std::string& text)
    {
        const auto item = entry(menu, text);
        if (!item)
            return ::testing::AssertionFailure() << "the menu has no \"" << text << "\"";
        choose(item);
        if (!pumpUntil([&menu] { return !menu->isPopupVisible(); }))
            return ::testing::AssertionFailure() << "the menu stayed open after \"" << text << "\"";
        return ::testing::AssertionSuccess();
    }
    /// Right click at `screen`, then chooseEntry.
    ::testing::AssertionResult chooseFromMenuAt(const Point2D& screen, const std::string& text)
    {
        const auto menu = openMenuAt(screen);
        if (!menu)
            return ::testing::AssertionFailure() << "no menu opened at " << screen.x << ", " << screen.y;
        return chooseEntry(menu, text);
    }
    /// A drag with X button `number` (1 left, 3 right) through `steps` moves.
    void dragWith(unsigned number, const Point2D& from, const Point2D& to, int steps = 8)
    {
        moveTo(from);
        button(number, true);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + Point2D((to.x - from.x) * i / steps, (to.y - from.y) * i / steps));
        button(number, false);
    }

    std::unique_ptr<Instance> instance;
};

}  // namespace corvane::test
