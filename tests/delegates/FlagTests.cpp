// The flag's delegate: its size from the target's texts, its corner on the target's centre, its
// reaction to renames and moves, clicks passing through, and leaving the view with its target.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "../circuit/ComponentSupport.h"
#include "DelegateSupport.h"
#include "drawing/DrawingSupport.h"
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

/// A Volume drawn by its node look in a fresh circuit view, "gain" its lower text, and its flag.
struct FlaggedVolume {
    FlaggedVolume()
    {
        node->setCustomUI(kui::KelProcessorNodeUI<Volume>::create());
        node->setBounds(Rectangle(5100, 5100, 60, 60));
        view->addAtZOrder(node, 4.0f);
        node->setLowerFlagText("gain");
        flag->setTarget(node);
        view->addAtZOrder(flag, 1.0f);
        flag->setCustomUI(kui::KelFlagUI::create());
    }
    // The look and feel comes first: the view and the nodes take theirs as they are made.
    bool fresh = (corvane::test::freshLookAndFeel(), true);
    decltype(corvane::test::makeCircuitView()) view = corvane::test::makeCircuitView();
    std::shared_ptr<Volume> node = Volume::create();
    std::shared_ptr<kc::KelFlag> flag = kc::KelFlag::create();
};

TEST(FlagDelegate, fitsTheTargetsTextsSitsOnItsCentreAndFollowsRenamesAndMoves)
{
    FlaggedVolume flagged;
    const auto& [fresh, view, node, flag] = flagged;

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

namespace {

/// What the flag's delegate draws into an image of the flag's size under `clip` (flag coordinates).
drawing_test::ImageContext drawnFlag(kc::KelFlag& flag, const Rectangle& clip)
{
    auto image = drawing_test::makeImage(int(flag.getWidth()), int(flag.getHeight()));
    image.context->clip(clip);
    flag.getUI()->update(image.context, flag);
    return image;
}

TEST(FlagDelegate, aPartDrawnAloneMatchesTheWholeFlagAndTheNodeStaysClear)
{
    FlaggedVolume flagged;
    const auto& flag = flagged.flag;
    const auto& node = flagged.node;
    const double radius = node->getRadius();
    ASSERT_GT(radius, 4.0);
    const int w = int(flag->getWidth()), h = int(flag->getHeight());
    const auto whole = drawnFlag(*flag, Rectangle(0, 0, w, h));

    // The pole runs from the node's centre (the flag's lower left corner) up and to the right: it
    // is cut out where it crosses the node, and drawn beyond it.
    int insideInk = 0, outsideInk = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5, dy = y + 0.5 - h;
            const double d = std::sqrt(dx * dx + dy * dy);
            const int a = drawing_test::pixelAt(whole.surface, x, y).a;
            if (d < radius - 1)
                insideInk += a;
            else if (d > radius + 1 && d < radius + 6)
                outsideInk += a;
        }
    EXPECT_EQ(insideInk, 0) << "nothing drawn over the node";
    EXPECT_GT(outsideInk, 0) << "the pole beyond the node";

    // Parts redrawn alone (the texts far from the node, a box over the node's edge, the whole
    // lower half) show what the whole flag shows there.
    const int r = int(std::ceil(radius));
    const Rectangle parts[] = {Rectangle(w / 2, 0, w - w / 2, h / 3), Rectangle(0, h - r - 4, r + 8, r + 4),
                               Rectangle(0, h / 2, w, h - h / 2)};
    for (const Rectangle& part : parts) {
        const auto alone = drawnFlag(*flag, part);
        int differing = 0;
        for (int y = int(part.getY()); y < int(part.getY() + part.getHeight()); ++y)
            for (int x = int(part.getX()); x < int(part.getX() + part.getWidth()); ++x) {
                const auto p = drawing_test::pixelAt(alone.surface, x, y);
                const auto q = drawing_test::pixelAt(whole.surface, x, y);
                differing += p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a;
            }
        EXPECT_EQ(differing, 0) << "part " << part.getX() << "," << part.getY() << " " << part.getWidth() << "x"
                                << part.getHeight();
    }
}

/// A name wider than the lower texts below: the flag's width stays while they change.
constexpr const char* kLongName = "A volume with a long name";

// A step node's flag goes through a few texts again and again: each text it showed before is
// copied from its picture, and every look shows as the flag of a fresh node with that text does.
// A new text (a figure that follows a moving value) draws no pole: the pole's own pictures serve
// every text of the last two sizes it drew a pole for (a third size takes the place of the one
// used longest ago).
TEST(FlagDelegate, aTextShownBeforeIsCopiedFromItsPictureAndEachShowsAsOnAFreshFlag)
{
    FlaggedVolume flagged;
    flagged.node->setName(kLongName);
    const auto& flag = flagged.flag;
    auto* ui = dynamic_cast<kui::KelFlagUI*>(flag->getUI().get());
    ASSERT_NE(ui, nullptr);
    const struct {
        const char* text;
        bool drawsPicture;
        bool drawsPole;
    } steps[] = {{"step 1", true, false}, {"step 2", true, false},  {"step 1", false, false},
                 {"step 2", false, false}, {"gain", false, false},  {"step 7", true, false},
                 {"step 4", true, false},  {"step 1", true, false}, {"step 4", false, false},
                 {"a lower text wider than the long name above it", true, true}, {"step 2", true, false},
                 {"a lower text wider than the long name above it", false, false},
                 {"a third size, wider still than the two lower texts before it", true, true},
                 {"step 1", true, false}};
    drawnFlag(*flag, Rectangle(0, 0, flag->getWidth(), flag->getHeight()));  // "gain"
    EXPECT_EQ(ui->polePicturesDrawn(), 1u);
    auto size = flag->getSize();
    for (const auto& step : steps) {
        const std::uint64_t drawn = ui->picturesDrawn();
        const std::uint64_t poles = ui->polePicturesDrawn();
        flagged.node->setLowerFlagText(step.text);
        const auto shown = drawnFlag(*flag, Rectangle(0, 0, flag->getWidth(), flag->getHeight()));
        EXPECT_EQ(ui->picturesDrawn() - drawn, step.drawsPicture ? 1u : 0u) << step.text;
        EXPECT_EQ(ui->polePicturesDrawn() - poles, step.drawsPole ? 1u : 0u) << step.text;
        if (step.drawsPole)
            EXPECT_NE(flag->getSize(), size) << step.text << ": a pole drawn again for the same size";
        size = flag->getSize();
        FlaggedVolume other;
        other.node->setName(kLongName);
        other.node->setLowerFlagText(step.text);
        ASSERT_EQ(other.flag->getSize(), flag->getSize()) << step.text;
        const auto expected = drawnFlag(*other.flag, Rectangle(0, 0, flag->getWidth(), flag->getHeight()));
        int differing = 0;
        for (int y = 0; y < int(flag->getHeight()); ++y)
            for (int x = 0; x < int(flag->getWidth()); ++x) {
                const auto p = drawing_test::pixelAt(shown.surface, x, y);
                const auto q = drawing_test::pixelAt(expected.surface, x, y);
                differing += p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a;
            }
        EXPECT_EQ(differing, 0) << step.text;
    }
}

}  // namespace
