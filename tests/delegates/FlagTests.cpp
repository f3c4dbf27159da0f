// The flag's delegate: its size from the target's texts, its corner on the target's centre, its
// reaction to renames and moves, clicks passing through, and leaving the view with its target.

#include <memory>

#include <gtest/gtest.h>

#include "../circuit/ComponentSupport.h"
#include "DelegateSupport.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/ui/KelFlagUI.h"
#include "gui/components/circuit/ui/KelProcessorNodeUI.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/style/Style.h"
#include "vardun/tavik/text/FontCache.h"

namespace kc = kel::gui::components;
namespace kui = kel::gui::components::ui;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

namespace {

using Volume = kc::KelConcreteProcessor<kc::processorTypes::Volume>;

/// The texts' extent as the font cache measures it in the flag's style.
Rectangle measured(const std::string& text)
{
    vardun::tavik::svg::Style style;
    vardun::tavik::components::ui::UIManager::instance().getProperty("KelFlag.style", style);
    auto context = vardun::tavik::getTavikFactory()->createContext(vardun::tavik::getTavikFactory()->createRecordingSurface(1, 1));
    style.intoContext(context);
    context->setStrokeWidth(0);
    return vardun::tavik::FontCache::instance().getTextBounds(context, text);
}

TEST(FlagDelegate, fitsTheTargetsTextsSitsOnItsCentreAndFollowsRenamesAndMoves)
{
    corvane::test::freshLookAndFeel();
    auto view = corvane::test::makeCircuitView();
    auto node = Volume::create();
    node->setBounds(Rectangle(5100, 5100, 60, 60));
    view->addAtZOrder(node, 4.0f);
    node->setLowerFlagText("gain");
    auto flag = kc::KelFlag::create();
    flag->setTarget(node);
    view->addAtZOrder(flag, 1.0f);
    flag->setCustomUI(kui::KelFlagUI::create());

    const Rectangle upper = measured("Volume");
    const Rectangle lower = measured("gain");
    EXPECT_DOUBLE_EQ(flag->getWidth(), 15 + std::max(upper.getWidth(), lower.getWidth()));
    EXPECT_DOUBLE_EQ(flag->getHeight(), 33 + upper.getHeight() + lower.getHeight());
    bool inactive = false;
    EXPECT_TRUE(flag->getClientProperty("KelCircuidView.inactive", inactive) && inactive);

    node->setLocation(Point2D(5200, 5300));
    EXPECT_EQ(flag->getLocation(), Point2D(5230, 5330 - flag->getHeight())) << "lower left corner on the centre";

    const double before = flag->getWidth();
    node->setName("Volume");
    EXPECT_EQ(flag->getWidth(), before);
    node->setName("A much longer volume name");
    EXPECT_GT(flag->getWidth(), before);

    view->remove(node);
    EXPECT_EQ(flag->getParent(), nullptr) << "the flag leaves with its target";
}

}  // namespace
