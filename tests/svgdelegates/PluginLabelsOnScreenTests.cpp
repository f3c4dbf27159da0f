// A hosted plug-in node in the default style with its first knobs where the controller puts them: no
// knob lies on another, no flag's texts run into another flag's texts, into a knob or into the node,
// and each knob's texts stand nearer to it than to any other knob.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemoOnScreen.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/KelFlagUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "support/Pump.h"
#include "vardun/tavik/components/scrolling/Viewport.h"

namespace {

namespace kc = kel::gui::components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

bool overlap(const Rectangle& a, const Rectangle& b)
{
    return a.getX() < b.getX() + b.getWidth() && b.getX() < a.getX() + a.getWidth() && a.getY() < b.getY() + b.getHeight() &&
           b.getY() < a.getY() + a.getHeight();
}

std::string text(const Rectangle& r)
{
    return "(" + std::to_string(int(r.getX())) + ", " + std::to_string(int(r.getY())) + ", " +
           std::to_string(int(r.getWidth())) + " x " + std::to_string(int(r.getHeight())) + ")";
}

class PluginLabels : public corvane::test::DemoOnScreen {};

TEST_F(PluginLabels, aHostedPluginsKnobsAndFlagsAsTheControllerPlacesThemStayClearOfEachOther)
{
    if (!std::filesystem::exists(corvane::test::kEqualizerModule))
        GTEST_SKIP() << corvane::test::kEqualizerModule << " is not installed (dpf-plugins-vst)";
    // The demo's nodes out of the way: the plug-in is alone where it lands.
    for (const auto& child : view->getContentPanel()->getComponents())
        if (auto node = std::dynamic_pointer_cast<kc::KelComponent>(child.get()))
            node->setVisible(false);
    const auto equalizer = addEqualizer();
    ASSERT_NE(equalizer, nullptr);
    equalizer->setUpperFlagText("3 Band EQ - bridged");
    const auto knobs = knobsOf(equalizer);
    ASSERT_GE(knobs.size(), 2u) << "the plug-in came with fewer than two knobs";
    // The group as the controller placed it, moved as one into the upper left of the view.
    const Point2D shift = view->getViewport()->getViewPosition() + Point2D(200, 120) - equalizer->getLocation();
    equalizer->setLocation(equalizer->getLocation() + shift);
    equalizer->layoutPorts();
    for (const auto& knob : knobs)
        knob->setLocation(knob->getLocation() + shift);
    corvane::test::pumpFor(200);
    keep(settledCapture(), "plugin-labels");

    struct Flagged {
        std::shared_ptr<kc::KelComponent> target;
        Rectangle texts;  // where the flag draws its texts, in content coordinates
    };
    std::vector<Flagged> flagged;
    for (const auto& child : view->getContentPanel()->getComponents())
        if (auto flag = std::dynamic_pointer_cast<kc::KelFlag>(child.get()); flag && flag->getTarget() && flag->isVisible())
            if (flag->getTarget() == equalizer ||
                std::find(knobs.begin(), knobs.end(), flag->getTarget()) != knobs.end()) {
                const auto ui = std::dynamic_pointer_cast<kc::ui::KelFlagUI>(flag->getUI());
                ASSERT_NE(ui, nullptr);
                Rectangle texts = ui->getTextArea(*flag);
                texts.setOrigin(texts.getOrigin() + flag->getLocation());
                flagged.push_back({flag->getTarget(), texts});
            }
    ASSERT_EQ(flagged.size(), knobs.size() + 1) << "a flag is missing";
    // The knobs' and the node's cores (their discs' boxes) and the flags' texts.
    auto core = [](const std::shared_ptr<kc::KelComponent>& component) {
        const auto node = std::dynamic_pointer_cast<kc::KelNode>(component);
        const double r = node ? node->getRadius() : 0.0;
        const Point2D centre = component->getLocation() + component->getCenter();
        return Rectangle(centre.x - r, centre.y - r, 2 * r, 2 * r);
    };
    std::vector<std::shared_ptr<kc::KelComponent>> bodies(knobs.begin(), knobs.end());
    bodies.push_back(equalizer);
    for (std::size_t i = 0; i < knobs.size(); ++i)
        for (std::size_t j = i + 1; j < knobs.size(); ++j)
            EXPECT_FALSE(overlap(core(knobs[i]), core(knobs[j])))
                << knobs[i]->getName() << " lies on " << knobs[j]->getName();
    for (std::size_t i = 0; i < flagged.size(); ++i) {
        for (std::size_t j = i + 1; j < flagged.size(); ++j)
            EXPECT_FALSE(overlap(flagged[i].texts, flagged[j].texts))
                << "the texts of " << flagged[i].target->getName() << " " << text(flagged[i].texts) << " run into those of "
                << flagged[j].target->getName() << " " << text(flagged[j].texts);
        for (const auto& body : bodies)
            EXPECT_FALSE(overlap(flagged[i].texts, core(body)))
                << "the texts of " << flagged[i].target->getName() << " " << text(flagged[i].texts) << " run over "
                << body->getName() << " " << text(core(body));
    }
    // Read as belonging to its own knob: the nearest knob to a knob's texts is that knob.
    const auto distance = [](const Rectangle& texts, const Rectangle& body) {
        const double dx = std::max({0.0, texts.getX() - (body.getX() + body.getWidth()), body.getX() - (texts.getX() + texts.getWidth())});
        const double dy = std::max({0.0, texts.getY() - (body.getY() + body.getHeight()), body.getY() - (texts.getY() + texts.getHeight())});
        return std::hypot(dx, dy);
    };
    for (const auto& [target, texts] : flagged)
        for (const auto& other : knobs) {
            if (target == equalizer || other == target)
                continue;
            EXPECT_LT(distance(texts, core(target)), distance(texts, core(other)))
                << "the texts of " << target->getName() << " " << text(texts) << " stand nearer to " << other->getName();
        }
}

}  // namespace
