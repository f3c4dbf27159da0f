// Labels (text, sizes, the delegate's drawing) and the solid and titled borders.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WidgetSupport.h"
#include "vardun/tavik/components/borders/SolidBorder.h"
#include "vardun/tavik/components/borders/TitledBorder.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLabelUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

namespace {

using namespace widgets_test;
using vardun::tavik::Font;
using vardun::tavik::components::ui::basic::BasicLabelUI;
using vardun::tavik::components::ui::basic::BasicLookAndFeel;

// Holds what the label tests need to work out an expected size: the width of one text and the
// ascent of its font.
struct Measured {
    double width;
    double ascent;
};

// Measures through a fresh context of the same factory, so the expected sizes follow the fonts of
// the machine instead of being written down as numbers. The ascent belongs to the font and not to
// the text, so an empty text still has a height.
Measured measure(const std::string& text, const Font& font)
{
    auto context = getTavikFactory()->createContext();
    context->setFont(font);
    return {context->textExtents(text).getWidth(), context->getFontAscent()};
}

// The look and feel is installed before it is returned, so a test can pass the result straight on
// to installUI().
std::shared_ptr<BasicLookAndFeel> installedBasic()
{
    auto lookAndFeel = std::make_shared<BasicLookAndFeel>();
    lookAndFeel->install();
    return lookAndFeel;
}

TEST(Label, newLabelIsOpaqueBlackAndTakesFontAndBackgroundFromTheGlobalStyle)
{
    auto label = Label::create();
    EXPECT_EQ(label->getText(), "");
    EXPECT_EQ(label->getName(), "Label");
    EXPECT_TRUE(label->isOpaque());
    EXPECT_EQ(label->getForegroundColor(), ColorRGBA(0, 0, 0, 1));
    EXPECT_FALSE(label->isBackgroundSet());
    // Until here no background has been set on the label, which leaves the delegate free to supply
    // one. The foreground already has a value, and the installation must keep it.
    label->installUI(installedBasic());
    ASSERT_TRUE(std::dynamic_pointer_cast<BasicLabelUI>(label->getUI()));
    EXPECT_EQ(label->getFont(), Font("arial", 11, Font::Slant::NORMAL, Font::Weight::NORMAL));
    EXPECT_EQ(label->getBackgroundColor(), ColorRGBA::getColorByName("lavender"));
    EXPECT_EQ(label->getForegroundColor(), ColorRGBA(0, 0, 0, 1));  // its own black stays
}

TEST(Label, setTextFiresLabeltextWithOldAndNewTextOnEveryCall)
{
    auto label = Label::create();
    std::vector<std::pair<std::string, std::string>> seen;
    // The listener hears of other properties too, so it filters by name. getValues() also has to
    // succeed for a pair of strings before the pair is kept.
    label->addPropertyChangeListener([&seen](void*, const vardun::com::events::PropertyChanged& event) {
        std::pair<std::string, std::string> values;
        if (event.getName() == "labeltext" && event.getValues(values))
            seen.push_back(values);
    });
    label->setText("Gain");
    // The same text again must still send an event, this time with equal old and new values. A
    // shortcut for unchanged text in setText() would break this.
    label->setText("Gain");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(std::string(), std::string("Gain")));
    EXPECT_EQ(seen[1], std::make_pair(std::string("Gain"), std::string("Gain")));
    EXPECT_EQ(label->getText(), "Gain");
}

TEST(Label, sizesAreTheMeasuredTextWithFreeSpaceAroundIt)
{
    auto lookAndFeel = installedBasic();
    struct Case {
        std::string text;
        bool icon;
    };
    // The cases combine empty and filled text with and without an icon. Empty text shows that the
    // height comes from the ascent alone.
    for (const Case& c : {Case{"", false}, Case{"Output level", false}, Case{"", true}, Case{"Wg", true}}) {
        auto label = Label::create(c.text);
        label->installUI(lookAndFeel);
        if (c.icon)
            label->setIcon(getTavikFactory()->createImageSurface(4, 4));
        const Measured m = measure(c.text, label->getFont());
        // An icon adds the ascent plus a gap of 25.5; the 4 x 4 size of the image plays no part.
        // With a text width of 30 and an ascent of 10, the width is 30 + 10 + 25.5 = 65.5.
        const double width = m.width + (c.icon ? m.ascent + 25.5 : 0);
        EXPECT_EQ(label->getMinimumSize(), Dimension(width, m.ascent)) << c.text << c.icon;
        // The free space is added once to each dimension and only to the preferred size: a minimum
        // of 65.5 x 10 gives 91 x 35.5.
        EXPECT_EQ(label->getPreferredSize(), Dimension(width + 25.5, m.ascent + 25.5)) << c.text << c.icon;
        EXPECT_EQ(label->getMaximumSize(), label->getPreferredSize());
    }
    // Makes sure that text really has a width here. If the font measured as zero, the comparisons
    // above would agree without proving anything.
    EXPECT_GT(measure("Output level", Font("arial", 11)).width, 40);

    // The delegate on something that is not a label measures nothing and draws nothing.
    auto panel = Panel::create();
    BasicLabelUI ui;
    EXPECT_EQ(ui.getMinimumSize(*panel), Dimension(0, 0));
    // The free space is added even when nothing was measured, so the preferred size is 25.5 each
    // way and not zero.
    EXPECT_EQ(ui.getPreferredSize(*panel), Dimension(25.5, 25.5));
    auto recorder = Recorder::onImage();
    ui.draw(recorder, *panel);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST(Label, drawsItsTextLeftAlignedAndCentredVerticallyInItsForeground)
{
    auto label = Label::create("Level");
    label->installUI(installedBasic());
    label->setForegroundColor(ColorRGBA(1, 0, 0, 1));
    // The bounds match the image, so pixel positions are also positions in the label.
    label->setBounds(Rectangle(0, 0, 120, 40));
    auto image = drawing_test::makeImage(120, 40);
    label->getUI()->update(image.context, *label);
    // Background everywhere, red ink only in the left part and around the middle row.
    EXPECT_EQ(drawing_test::pixelAt(image.surface, 110, 5).b, 250);  // lavender
    // The starting values lie outside the 120 x 40 image, so the first ink pixel replaces all
    // four. If no ink is found, inkRight stays at -1, which the assertion after the loop catches.
    int inkLeft = 200;
    int inkRight = -1;
    int inkTop = 100;
    int inkBottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const auto p = drawing_test::pixelAt(image.surface, x, y);
            // Lavender has a high red value as well, so red alone would match the background. The
            // low green value is what singles out the text.
            if (p.r > 200 && p.g < 120) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
    ASSERT_GE(inkRight, 0) << "no text drawn";
    EXPECT_LE(inkLeft, 2);
    EXPECT_LT(inkRight, 40);
    // The label is 40 high, so its middle is 20. Ink in rows 15 to 24 would give 19.5; the
    // tolerance of 3 leaves room for the shapes of different fonts.
    EXPECT_NEAR((inkTop + inkBottom) / 2.0, 20, 3);
}

TEST(SolidBorder, strokesInsideTheAreaAndReportsFixedInsets)
{
    auto border = SolidBorder::create();
    auto panel = Panel::create();
    EXPECT_EQ(border->getBorderInsets(*panel), Rectangle(15, 15, 0, 0));  // 15 on every side
    EXPECT_TRUE(border->isBorderOpaque());
    auto recorder = Recorder::onImage(100, 50);
    border->paintBorder(*panel, recorder, Rectangle(0, 0, 100, 50));
    // The stroke is 2 wide and centred on its path, so the path moves in by 1 on each side: 100 -
    // 2 = 98 and 50 - 2 = 48. The last number is the corner radius.
    EXPECT_EQ(recorder->only("rect"), std::vector<std::string>{"rect(1,1,98,48,0)"});
    EXPECT_EQ(recorder->only("stroke").size(), 1u);
    EXPECT_EQ(recorder->getStrokeColor(), ColorRGBA(0, 0, 0, 1));
    EXPECT_EQ(recorder->getStrokeWidth(), 2);

    border->setCornerRadius(4);
    vardun::tavik::svg::Style thin;
    thin.setStrokeWidth(4);
    border->setStyle(thin);
    // A new recorder keeps the first painting out of the second check.
    auto second = Recorder::onImage(100, 50);
    border->paintBorder(*panel, second, Rectangle(10, 10, 50, 30));
    // A stroke of 4 moves the path in by 2: x and y become 12, the width 50 - 4 = 46 and the
    // height 30 - 4 = 26.
    EXPECT_EQ(second->only("rect"), std::vector<std::string>{"rect(12,12,46,26,4)"});
}

class TitledBorderTest : public ::testing::Test {
protected:
    // The title is taken from the component's name, so the name is all that a caller varies
    // besides the size. The border is a default one, made anew for each call.
    std::shared_ptr<Recorder> paint(const std::string& name, double width, double height)
    {
        auto panel = Panel::create();
        panel->setName(name);
        auto recorder = Recorder::onImage(int(width), int(height));
        TitledBorder().paintBorder(*panel, recorder, Rectangle(0, 0, width, height));
        return recorder;
    }
};

TEST_F(TitledBorderTest, namedComponentGetsItsTitleCutIntoTheFrame)
{
    auto recorder = paint("Window Size", 200, 80);
    EXPECT_EQ(recorder->only("clip").size(), 1u);
    // The inner border strokes inside the frame inset by 2.5.
    const std::vector<std::string> rects = recorder->only("rect");
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], "rect(0,0,200,80)");  // the clip: the area ...
    // The inset of 2.5 and half the stroke of 2 make 3.5 on each side, which leaves 200 - 7 = 193
    // and 80 - 7 = 73.
    EXPECT_EQ(rects[2], "rect(3.5,3.5,193,73,0)");
    EXPECT_EQ(recorder->only("textPath"), std::vector<std::string>{"textPath(Window Size)"});
    EXPECT_EQ(recorder->only("moveTo").back(), "moveTo(10,8)");
    EXPECT_EQ(recorder->getFillColor(), ColorRGBA(0, 0, 0, 1));
    EXPECT_EQ(recorder->getCurrentFont().size, 12);

    auto panel = Panel::create();
    panel->setName("Window Size");
    TitledBorder border;
    auto measuring = Recorder::onImage();
    // The title's bounds depend on the font, so the border's style has to be in the context before
    // they are measured.
    border.getStyle().intoContext(measuring);
    const Rectangle title = border.getTitleBounds(measuring, *panel);
    auto expected = Recorder::onImage();
    // Recording the measured box as a call gives it the same text form as the painted one, so the
    // two can be compared as strings.
    expected->rect(title);
    EXPECT_EQ(rects[1], expected->calls.back()) << "... less the title's box";
}

TEST_F(TitledBorderTest, narrowOrUnnamedComponentsGetAnUnbrokenFrame)
{
    // Narrower than the title plus 5: only the inner border, on the whole area.
    auto narrow = paint("Window Size", 40, 80);
    EXPECT_EQ(narrow->only("rect"), std::vector<std::string>{"rect(1,1,38,78,0)"});
    EXPECT_TRUE(narrow->only("textPath").empty());
    EXPECT_TRUE(narrow->only("clip").empty());

    // Unnamed: an empty title, and the top edge drawn all along.
    auto panel = Panel::create();
    panel->setName("");  // a panel is called "Panel" until told otherwise
    auto image = drawing_test::makeImage(120, 60);
    TitledBorder().paintBorder(*panel, image.context, Rectangle(0, 0, 120, 60));
    // The stroke is centred on y 3.5 and covers 2.5 to 4.5, so pixel row 3 lies wholly inside it.
    // The range of x keeps clear of the corners.
    for (int x = 5; x < 115; ++x)
        EXPECT_GT(drawing_test::pixelAt(image.surface, x, 3).a, 100) << x;

    // Named: the frame is broken behind the title.
    panel->setName("Window Size");
    // A second image is needed because the first already has the unbroken edge in row 3.
    auto named = drawing_test::makeImage(120, 60);
    TitledBorder().paintBorder(*panel, named.context, Rectangle(0, 0, 120, 60));
    EXPECT_LT(drawing_test::pixelAt(named.surface, 40, 3).a, 100);
    // x 110 lies to the right of the title, where the frame goes on.
    EXPECT_GT(drawing_test::pixelAt(named.surface, 110, 3).a, 100);
}

}  // namespace
