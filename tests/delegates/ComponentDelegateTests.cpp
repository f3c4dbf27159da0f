// The base pieces every circuit delegate stands on: the menu title label, the parameter label and
// its bar, the base delegate's context menu, help text and centred icon.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../circuit/ComponentSupport.h"
#include "DelegateSupport.h"
#include "drawing/DrawingSupport.h"
#include "gui/components/browsers/ProcessorDescriptions.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/ui/KelComponentUI.h"
#include "gui/components/circuit/ui/KelParameterLabelUI.h"
#include "gui/components/circuit/ui/KelProcessorNodeUI.h"
#include "gui/components/circuit/view/KelMenuLabel.h"
#include "gui/components/circuit/view/KelParameterLabel.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kc = kel::gui::components;
namespace kui = kel::gui::components::ui;
using drawing_test::makeImage;
using drawing_test::pixelAt;
using vardun::tavik::ColorRGBA;
using vardun::tavik::Dimension;
using vardun::tavik::Rectangle;
using vardun::tavik::components::MenuItem;
using vardun::tavik::components::ui::UIManager;

namespace {

TEST(MenuLabel, isTenTallerThanItsTextAndStyledFromTheStore)
{
    corvane::test::startDelegateModule();
    // The property store is shared by the whole process, so it is emptied first; otherwise styles
    // left by an earlier test would reach the plain label.
    UIManager::instance().resetPropertiesForTest();
    auto plain = kc::KelMenuLabel::create();
    plain->setText("Volume");
    EXPECT_FALSE(plain->isOpaque());
    EXPECT_EQ(plain->getFont().size, 11) << "the drawing layer's default style";
    const Dimension minimum = plain->getMinimumSize();
    EXPECT_EQ(plain->getPreferredSize().width, minimum.width);
    // The extra 10 goes to the height alone: a minimum of 80 by 14 would give a preferred size of
    // 80 by 24.
    EXPECT_EQ(plain->getPreferredSize().height, minimum.height + 10);

    corvane::test::freshLookAndFeel();
    // A new label is made once the look and feel is in place, because `plain` was created against
    // the emptied store.
    auto styled = kc::KelMenuLabel::create();
    EXPECT_EQ(styled->getName(), "KelMenuLabel");
    EXPECT_EQ(styled->getFont().size, 12);
    EXPECT_EQ(styled->getFont().slant, vardun::tavik::Font::Slant::ITALIC);
    EXPECT_EQ(styled->getForegroundColor(), ColorRGBA::getColorByName("black"));
    EXPECT_EQ(styled->getBackgroundColor(), ColorRGBA::getColorByName("royalblue"));
}

TEST(ParameterLabel, drawsABarAsWideAsItsValueOverTheText)
{
    corvane::test::freshLookAndFeel();
    auto label = kc::KelParameterLabel::create();
    EXPECT_EQ(label->getMinimum(), 0);
    EXPECT_EQ(label->getMaximum(), 100);
    EXPECT_EQ(label->getValue(), 0);
    EXPECT_TRUE(label->isOpaque());
    // The pixel probes below depend on this width of 120.
    label->setBounds(Rectangle(0, 0, 120, 20));
    auto ui = kui::KelParameterLabelUI::create();
    ui->installUI(*label);
    EXPECT_EQ(ui->getBarStyle().getFillOpacity(), 0.25);

    auto empty = makeImage(120, 20);
    ui->draw(empty.context, *label);
    EXPECT_EQ(pixelAt(empty.surface, 100, 10).a, 0) << "value 0: no bar";

    // The bar takes the value as a fraction of the label's width, not as a position in the range 0
    // to 100: 0.5 * 120 ends it at 60, while half a unit out of 100 would be less than one pixel
    // wide.
    label->setValue(0.5);
    auto half = makeImage(120, 20);
    ui->draw(half.context, *label);
    const auto inside = pixelAt(half.surface, 30, 10);
    // A fill opacity of 0.25 gives an alpha of about 0.25 * 255 = 64. The red of 128 is larger
    // than that alpha, so pixelAt returns colours that are not premultiplied.
    EXPECT_NEAR(inside.a, 64, 4) << "grey at a quarter's opacity";
    EXPECT_NEAR(inside.r, 128, 6);
    EXPECT_EQ(pixelAt(half.surface, 100, 10).a, 0) << "the bar ends at 60";
    EXPECT_GT(pixelAt(half.surface, 60, 10).r, 200) << "the red outline at the bar's end";
}

TEST(ComponentDelegate, itsMenuIsTheTitleThenRemoveAndAChoiceAfterRemovalDoesNothing)
{
    corvane::test::freshLookAndFeel();
    auto view = corvane::test::makeCircuitView();
    auto node = kc::KelConcreteProcessor<kc::processorTypes::Volume>::create();
    view->addAtZOrder(node, 4.0f);
    node->setCustomUI(kui::KelProcessorNodeUI<kc::KelConcreteProcessor<kc::processorTypes::Volume>>::create());
    const auto menu = node->getComponentPopupMenu();
    ASSERT_NE(menu, nullptr);
    // ASSERT rather than EXPECT, because the entries are fetched by position below.
    ASSERT_EQ(menu->getComponentCount(), 2) << "not paired with a processor: no details entry";
    auto title = std::dynamic_pointer_cast<kc::KelMenuLabel>(menu->getComponents()[0].get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), "Volume");
    auto remove = std::dynamic_pointer_cast<MenuItem>(menu->getComponents()[1].get());
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->getText(), "remove");
    // The action is called directly later on, so an empty one has to stop the test here.
    ASSERT_TRUE(remove->action);

    view->remove(node);
    // With the view's and the test's references dropped, the node may already be destroyed when
    // the action runs, while `menu` and `remove` keep the entry itself alive. The action must cope
    // with a node that no longer exists.
    node.reset();
    // Capturing starts only now, so messages from the set-up or the removal do not count against
    // the action.
    testing::internal::CaptureStderr();
    remove->action();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a late choice reports nothing";
}

TEST(ComponentDelegate, givesTheClassHelpTextOnlyToComponentsWithoutTooltip)
{
    corvane::test::freshLookAndFeel();
    // The delegate is used on its own here, without being installed on a component, so that only
    // the help text step is tested.
    kui::KelComponentUI ui;
    auto entry = kc::KelConcreteIO<kc::ioTypes::Entry>::create();
    ui.installHelpText(*entry);
    // An Entry starts without a tooltip and its class has a help text, so the text is filled in.
    // The Exit below keeps the tooltip it was given, and the Input ends with an empty one.
    EXPECT_EQ(entry->getTooltipText(), "Main signal entry.");
    auto own = kc::KelConcreteIO<kc::ioTypes::Exit>::create();
    own->setTooltipText("mine");
    ui.installHelpText(*own);
    EXPECT_EQ(own->getTooltipText(), "mine");
    auto input = kc::KelConcreteIO<kc::ioTypes::Input>::create();
    ui.installHelpText(*input);
    EXPECT_EQ(input->getTooltipText(), "");
}

TEST(ComponentDelegate, paintsItsIconCentred)
{
    corvane::test::startDelegateModule();
    auto icon = makeImage(24, 24);
    // The icon is filled edge to edge, so its drawn border can be told from the empty target to
    // the exact pixel.
    icon.context->rect(Rectangle(0, 0, 24, 24));
    icon.context->setFillColor(ColorRGBA(1, 0, 0, 1));
    icon.context->fill();
    kui::KelComponentUI ui;
    auto component = kc::KelConcreteIO<kc::ioTypes::Entry>::create();
    component->setBounds(Rectangle(0, 0, 60, 40));
    auto target = makeImage(60, 40);
    ui.drawIcon(target.context, *component);  // no icon: nothing
    EXPECT_EQ(pixelAt(target.surface, 30, 20).a, 0);
    ui.setIcon(icon.surface);
    ui.drawIcon(target.context, *component);
    // Centring gives (60 - 24) / 2 = 18 and (40 - 24) / 2 = 8, so the icon covers x 18 to 41 and y
    // 8 to 31. The probes take its first and last corner pixel, then the pixels one step outside
    // to the left and to the right.
    EXPECT_EQ(pixelAt(target.surface, 18, 8).r, 255);
    EXPECT_EQ(pixelAt(target.surface, 41, 31).r, 255);
    EXPECT_EQ(pixelAt(target.surface, 17, 8).a, 0);
    EXPECT_EQ(pixelAt(target.surface, 42, 31).a, 0);
}

}  // namespace

namespace {

TEST(ProcessorKindNames, showTheReadableNameOfEachKindWordAndRefuseOthers)
{
    // The words are matched exactly, case included: "InputStep" is known and "inputstep" is not.
    // The readable name cannot be worked out from the word, as "MidiProcessor" shows "Midi
    // Receiver". The last three rows expect the fallback text, for the empty word too.
    const std::pair<const char*, const char*> table[] = {
        {"Volume", "Volume"}, {"Pan", "Pan"}, {"InputStep", "Input Step"}, {"OutputStep", "Output Step"},
        {"InputSwitch", "Input Switch"}, {"OutputSwitch", "Output Switch"}, {"ADSRTrigger", "ADSR Trigger"},
        {"PeakTracker", "Peak Tracker"}, {"MidiProcessor", "Midi Receiver"},
        {"RemoteChReceiver", "Remote Channel Receiver"}, {"DCTester", "DC Tester"},
        {"FrqDetector", "Frequency Detector"}, {"Plugin", "Plugin"},
        {"inputstep", "unkown processor"}, {"Compressor", "unkown processor"}, {"", "unkown processor"}};
    for (const auto& [word, name] : table)
        EXPECT_EQ(kc::getProcessorDisplayName(word), name) << word;
    // The two lookups treat an unknown word differently: the display name falls back to a text,
    // while this one returns null, which its callers have to check.
    EXPECT_EQ(kc::findProcessorKind("Nope"), nullptr);
}

}  // namespace
