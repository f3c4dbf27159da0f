// The drawn node delegates on an image: IO circles, the active mark and labels, processor icons and
// discs with their radii and palette colours, and the knob's size from the circuit's values.

#include <memory>

#include <gtest/gtest.h>

#include "DelegateSupport.h"
#include "drawing/DrawingSupport.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/ui/KelIOUI.h"
#include "gui/components/circuit/ui/KelKnobUI.h"
#include "gui/components/circuit/ui/KelProcessorNodeUI.h"
#include "vardun/tavik/components/ComponentWrapper.h"
#include "vardun/tavik/components/controls/Knob.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/resources/IResourceManager.h"
#include "vardun/tavik/svg/graphicElements/shapes/Line.h"

namespace kc = kel::gui::components;
namespace kui = kel::gui::components::ui;
using drawing_test::makeImage;
using drawing_test::pixelAt;
using drawing_test::Pixel;
using vardun::tavik::ColorRGBA;

namespace {

template <class Tag>
std::shared_ptr<kc::KelConcreteIO<Tag>> drawnIO(std::shared_ptr<kui::KelIOUI<Tag>>& ui)
{
    auto io = kc::KelConcreteIO<Tag>::create();
    ui = kui::KelIOUI<Tag>::create();
    io->setCustomUI(ui);
    return io;
}

bool near(const Pixel& p, int r, int g, int b, int a, int tolerance = 3)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance &&
           std::abs(p.a - a) <= tolerance;
}

TEST(IODelegate, anInputIsALightBlueRingAroundATransparentDiscWithItsLabelInTheMiddle)
{
    corvane::test::freshLookAndFeel();
    std::shared_ptr<kui::KelIOUI<kc::ioTypes::Input>> ui;
    auto input = drawnIO(ui);
    EXPECT_EQ(input->getRadius(), 10);
    EXPECT_EQ(input->getWidth(), 45) << "2 (10 + 10) + 5";
    EXPECT_EQ(input->getBackgroundColor(), ColorRGBA(0, 0, 0, 0));
    EXPECT_EQ(input->getComponentPopupMenu()->getComponentCount(), 1) << "only the title: IOs are not removed";

    auto image = makeImage(45, 45);
    ui->draw(image.context, *input);
    EXPECT_TRUE(near(pixelAt(image.surface, 32, 22), 90, 194, 255, 255, 40)) << "the ring at radius 10";
    EXPECT_EQ(pixelAt(image.surface, 27, 22).a, 0) << "inside stays clear";
    EXPECT_EQ(pixelAt(image.surface, 36, 22).a, 0) << "outside stays clear";

    input->setDisplayText("1");
    auto labelled = makeImage(45, 45);
    ui->draw(labelled.context, *input);
    int inked = 0;
    for (int y = 17; y < 28; ++y)
        for (int x = 19; x < 26; ++x)
            inked += pixelAt(labelled.surface, x, y).a > 0;
    EXPECT_GT(inked, 3) << "the label is written in the middle";
}

TEST(IODelegate, theActiveMarkIsARingOfTheActiveColourThatComesAndGoesWithFlagBitOne)
{
    corvane::test::freshLookAndFeel();
    std::shared_ptr<kui::KelIOUI<kc::ioTypes::Output>> ui;
    auto output = drawnIO(ui);
    // The mark's gradient is most opaque at 85 % of its radius 17, about 14.5 from the centre.
    const int x = 22 + 14;
    auto idle = makeImage(45, 45);
    ui->draw(idle.context, *output);
    EXPECT_EQ(pixelAt(idle.surface, x, 22).a, 0);
    output->setFlag(1, true);
    auto active = makeImage(45, 45);
    ui->draw(active.context, *output);
    const Pixel mark = pixelAt(active.surface, x, 22);
    EXPECT_GT(mark.a, 90);
    EXPECT_GT(mark.r, 200);
    EXPECT_LT(mark.g, 40);
    output->setFlag(1, false);
    auto again = makeImage(45, 45);
    ui->draw(again.context, *output);
    EXPECT_EQ(pixelAt(again.surface, x, 22).a, 0);
}

TEST(IODelegate, entryAndExitShowTheirImagesAndTakeTheirRadiusFromThem)
{
    corvane::test::freshLookAndFeel();
    std::shared_ptr<kui::KelIOUI<kc::ioTypes::Exit>> ui;
    auto exit = drawnIO(ui);
    const auto image = vardun::tavik::getResourceManager()->getImage("Exit.image", vardun::tavik::Dimension(0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(exit->getRadius(), image->getSize().getWidth() / 2);
    EXPECT_EQ(exit->getBackgroundColor(), ColorRGBA::getColorByName("white"));
    EXPECT_EQ(exit->getForegroundColor(), ColorRGBA::getColorByName("black"));
}

TEST(ProcessorDelegate, drawsTheKindsImageOrABlackDiscAndGivesEachNodeItsOwnColour)
{
    corvane::test::freshLookAndFeel();
    using Volume = kc::KelConcreteProcessor<kc::processorTypes::Volume>;
    using DCTester = kc::KelConcreteProcessor<kc::processorTypes::DCTester>;
    auto first = Volume::create();
    auto second = Volume::create();
    first->setCustomUI(kui::KelProcessorNodeUI<Volume>::create());
    second->setCustomUI(kui::KelProcessorNodeUI<Volume>::create());
    const auto image = vardun::tavik::getResourceManager()->getImage("Volume.image", vardun::tavik::Dimension(0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(first->getRadius(), image->getSize().getWidth() / 2);
    EXPECT_NE(first->getBackgroundColor(), second->getBackgroundColor());
    EXPECT_DOUBLE_EQ(first->getBackgroundColor().getAlpha(), 0.4);

    auto dc = DCTester::create();
    auto ui = kui::KelProcessorNodeUI<DCTester>::create();
    dc->setCustomUI(ui);
    EXPECT_EQ(ui->getIcon(), nullptr);
    EXPECT_EQ(dc->getRadius(), 20);
    ASSERT_EQ(dc->getWidth(), 65);
    auto drawn = makeImage(65, 65);
    ui->draw(drawn.context, *dc);
    EXPECT_TRUE(near(pixelAt(drawn.surface, 32, 32), 0, 0, 0, 255));
    EXPECT_TRUE(near(pixelAt(drawn.surface, 32 + 19, 32), 0, 0, 0, 255));
    EXPECT_EQ(pixelAt(drawn.surface, 32 + 22, 32).a, 0);
    // The body starts no connection line: processors connect through their ports.
    EXPECT_EQ(ui->getHitRegion(vardun::tavik::components::events::MouseEvent(
                  dc, vardun::tavik::Point2D(32, 32), 1, vardun::tavik::components::events::TAVIK_MOUSE_PRESSED)),
              kui::KelNodeUI::kDrawConnection);
    ui->beginConnection(vardun::tavik::components::events::MouseEvent(
        dc, vardun::tavik::Point2D(32, 32), 1, vardun::tavik::components::events::TAVIK_MOUSE_PRESSED));
    EXPECT_FALSE(ui->getConnector()->getParent());
}

TEST(KnobDelegate, takesTheCircuitsKnobSize)
{
    corvane::test::freshLookAndFeel();
    auto knob = vardun::tavik::components::Knob::create();
    auto ui = kui::KelKnobUI<vardun::tavik::components::DefaultBoundedRangeModel>::create();
    knob->setCustomUI(ui);
    EXPECT_EQ(knob->getWidth(), 30);
    EXPECT_EQ(ui->getRadius(), 15);
}

}  // namespace
