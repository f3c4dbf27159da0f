// The look-and-feel framework and the basic look and feel: creators per exact class, the basic
// defaults with their types, the once-per-process marker, cached readers, the base delegate.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "WidgetSupport.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/controls/CheckBox.h"
#include "vardun/tavik/components/controls/Knob.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/tooltips/DefaultTooltipManager.h"
#include "vardun/tavik/components/ui/CachedUIProperty.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicButtonUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicKnobUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLabelUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicPanelUI.h"
#include "vardun/tavik/drawing/IGradient.h"
#include "vardun/tavik/svg/style/Style.h"

namespace {

using namespace widgets_test;
using namespace vardun::tavik::components::ui;
using vardun::tavik::svg::Style;

/// A fresh UI store with the basic defaults in it.
class LookAndFeelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIManager::instance().resetPropertiesForTest();
        basic = std::make_shared<basic::BasicLookAndFeel>();
        basic->install();
    }
    void TearDown() override
    {
        // Leave the store as every window of the process expects it.
        UIManager::instance().resetPropertiesForTest();
        basic::BasicLookAndFeel().install();
    }
    template <class T>
    static bool has(const char* key)
    {
        T value{};
        return UIManager::instance().getProperty(key, value);
    }
    template <class T>
    static T read(const char* key)
    {
        T value{};
        EXPECT_TRUE(UIManager::instance().getProperty(key, value)) << key;
        return value;
    }

    std::shared_ptr<basic::BasicLookAndFeel> basic;
};

/// A look and feel of an editor: replaces a value and the label's delegate.
class DerivedLookAndFeel : public basic::BasicLookAndFeel {
public:
    class OwnLabelUI : public basic::BasicLabelUI {};
    void installDefaults() override
    {
        BasicLookAndFeel::installDefaults();
        UIManager::instance().putProperty("Knob.range", vardun::com::ArbitraryType::create<Coordinate>(400));
        UIManager::instance().putProperty("ColumnBrowser.fontStyle",
                                          vardun::com::ArbitraryType::create(Style::fromString("font-size: 20")));
    }
    void installComponents() override
    {
        BasicLookAndFeel::installComponents();
        registerComponentUI<Label, OwnLabelUI>();
    }
};

TEST_F(LookAndFeelTest, installFilesAllDefaultsWithTheirExactTypes)
{
    const char* styles[] = {"global.style", "Button.normal", "Button.rollover", "Button.pressed", "Button.disabled",
                            "List.style", "List.selectionStyle", "ColumnBrowser.fontStyle"};
    const char* coordinates[] = {"Button.cornerRadius", "Button.iconGap", "ScrollBar.width",
                                 "ScrollBar.incrementButtonGap", "ScrollBar.decrementButtonGap", "List.minCellWidth",
                                 "List.minCellHeight", "Knob.range", "ColumnBrowser.fixedColumnWidth"};
    const char* dimensions[] = {"ScrollBar.minimumThumbSize", "ScrollBar.maximumThumbSize", "Knob.size"};
    const char* colours[] = {"ScrollBar.thumb", "ScrollBar.track", "Knob.strokeColor", "Knob.fillColor",
                             "Knob.colorHandler", "ColumnView.background", "ColumnView.foreground"};
    const char* texts[] = {"Knob.mode", "ColumnBrowser.scrollanimation.tweenType"};
    const char* flags[] = {"BasicLookAndFeel.installed", "ScrollBar.useArrowButtons"};
    const char* longs[] = {"ColumnBrowser.scrollanimation.duration", "ColumnBrowser.scrollanimation.refreshRate"};
    int count = 0;
    for (const char* key : styles)
        count += has<Style>(key) ? 1 : (ADD_FAILURE() << key, 0);
    for (const char* key : coordinates)
        count += has<Coordinate>(key) ? 1 : (ADD_FAILURE() << key, 0);
    for (const char* key : dimensions)
        count += has<Dimension>(key) ? 1 : (ADD_FAILURE() << key, 0);
    for (const char* key : colours)
        count += has<ColorRGBA>(key) ? 1 : (ADD_FAILURE() << key, 0);
    for (const char* key : texts)
        count += has<std::string>(key) ? 1 : (ADD_FAILURE() << key, 0);
    for (const char* key : flags)
        count += has<bool>(key) ? 1 : (ADD_FAILURE() << key, 0);
    for (const char* key : longs)
        count += has<UILong>(key) ? 1 : (ADD_FAILURE() << key, 0);
    count += has<int>("ColumnBrowser.numInitLists") ? 1 : 0;
    EXPECT_EQ(count, 34);

    // Another type finds nothing.
    EXPECT_FALSE(has<int>("ScrollBar.width"));
    EXPECT_FALSE(has<UILong>("ColumnBrowser.numInitLists"));
    EXPECT_FALSE(has<int>("ColumnBrowser.scrollanimation.duration"));
    EXPECT_FALSE(has<float>("Knob.range"));

    EXPECT_EQ(read<Coordinate>("Button.cornerRadius"), 3.5);
    EXPECT_EQ(read<Dimension>("Knob.size"), Dimension(45, 45));
    EXPECT_EQ(read<std::string>("Knob.mode"), "circular");
    EXPECT_EQ(read<UILong>("ColumnBrowser.scrollanimation.duration"), 350);
    EXPECT_EQ(read<int>("ColumnBrowser.numInitLists"), 4);
    EXPECT_EQ(read<ColorRGBA>("Knob.fillColor"), ColorRGBA(1, 1, 1, 1));
}

TEST_F(LookAndFeelTest, styleDefaultsCarryTheirGradientsAndColours)
{
    const Style global = read<Style>("global.style");
    EXPECT_EQ(global.getFont(), Font("arial", 11, Font::Slant::NORMAL, Font::Weight::NORMAL));
    EXPECT_EQ(global.getFillPattern()->getColor(), ColorRGBA::getColorByName("lavender"));
    EXPECT_EQ(global.getStrokePattern()->getColor(), ColorRGBA(0, 0, 0, 1));

    for (const char* key : {"Button.normal", "Button.rollover", "Button.pressed"}) {
        const Style style = read<Style>(key);
        EXPECT_TRUE(std::dynamic_pointer_cast<IGradient>(style.getFillPattern())) << key;
        EXPECT_EQ(style.getStrokeWidth(), 2) << key;
        EXPECT_EQ(style.getStrokePattern()->getColor(), ColorRGBA(0, 0, 0, 1)) << key;
    }
    const Style disabled = read<Style>("Button.disabled");
    EXPECT_FALSE(std::dynamic_pointer_cast<IGradient>(disabled.getFillPattern()));
    EXPECT_EQ(disabled.getFontSlant(), Font::Slant::ITALIC);
    EXPECT_EQ(disabled.getStrokePattern()->getColor(), ColorRGBA::getColorByName("darkgrey"));

    const Style selection = read<Style>("List.selectionStyle");
    EXPECT_EQ(selection.getFillPattern()->getColor(), ColorRGBA(0, 0, 1, 0.5));
    EXPECT_EQ(selection.getStrokePattern()->getColor(), ColorRGBA(1, 1, 1, 1));
}

TEST_F(LookAndFeelTest, laterLookAndFeelsChangeNoStoredValueButRegisterTheirCreators)
{
    const auto before = read<Style>("Button.normal").getFillPattern();
    auto derived = std::make_shared<DerivedLookAndFeel>();
    derived->install();
    EXPECT_EQ(read<Coordinate>("Knob.range"), 400);
    EXPECT_EQ(read<Style>("ColumnBrowser.fontStyle").getFontSize(), 20);

    auto second = std::make_shared<basic::BasicLookAndFeel>();
    second->install();
    EXPECT_EQ(read<Coordinate>("Knob.range"), 400);  // the derived value stays
    EXPECT_EQ(read<Style>("ColumnBrowser.fontStyle").getFontSize(), 20);
    EXPECT_EQ(read<Style>("Button.normal").getFillPattern(), before);  // not even rebuilt
    EXPECT_EQ(second->toString(), basic->toString());
    EXPECT_TRUE(std::dynamic_pointer_cast<DerivedLookAndFeel::OwnLabelUI>(derived->createComponentUI<Label>()));
    EXPECT_FALSE(std::dynamic_pointer_cast<DerivedLookAndFeel::OwnLabelUI>(second->createComponentUI<Label>()));
}

TEST_F(LookAndFeelTest, toStringListsOneLinePerCreatorWithDemangledNames)
{
    class Empty : public ALookAndFeel {
    public:
        void install() override {}
    };
    EXPECT_EQ(Empty().toString(), "");
    const std::string text = basic->toString();
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    int panelDelegates = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_NE(line.find(" => "), std::string::npos) << line;
        if (line.find("BasicPanelUI") != std::string::npos)
            ++panelDelegates;
    }
    EXPECT_EQ(count, 16);  // every class of the basic look: the first seven, scroll bar, scroll pane,
                           // text list, the three menu classes and the three column-browser classes
    for (const char* menuLine : {"components::MenuItem => ", "components::Menu => ", "components::PopupMenu => "})
        EXPECT_NE(text.find(menuLine), std::string::npos) << menuLine;
    EXPECT_EQ(panelDelegates, 2);  // Panel and Viewport
    EXPECT_NE(text.find("vardun::tavik::components::Label => vardun::tavik::components::ui::basic::BasicLabelUI\n"),
              std::string::npos);
}

TEST_F(LookAndFeelTest, creatorsAreFiledPerExactClassAndReplacedByALaterOne)
{
    class SubLabel : public Label {};
    class Unknown : public AComponent {};
    EXPECT_EQ(basic->createComponentUI<SubLabel>(), nullptr);  // no search through base classes
    EXPECT_EQ(basic->createComponentUI<Unknown>(), nullptr);
    const auto first = basic->createComponentUI<Label>();
    const auto second = basic->createComponentUI<Label>();
    EXPECT_TRUE(std::dynamic_pointer_cast<basic::BasicLabelUI>(first));
    EXPECT_NE(first, second);  // a delegate per component

    const auto count = basic->countCreators();
    basic->registerComponentUI<Label, basic::BasicPanelUI>();
    EXPECT_EQ(basic->countCreators(), count);
    EXPECT_TRUE(std::dynamic_pointer_cast<basic::BasicPanelUI>(basic->createComponentUI<Label>()));

    // A delegate that tracks itself gets its weak self pointer from the creator.
    const auto knobUI = std::dynamic_pointer_cast<basic::BasicKnobUI<DefaultBoundedRangeModel>>(
        basic->createComponentUI<Knob>());
    ASSERT_TRUE(knobUI);
}

TEST_F(LookAndFeelTest, aSubclassWithoutItsOwnCreateUIGetsItsAncestorsDelegate)
{
    struct Renderer : public Label {
        static std::shared_ptr<Renderer> create() { return createComponent<Renderer>(); }
    };
    auto renderer = Renderer::create();
    renderer->installUI(basic);
    EXPECT_TRUE(std::dynamic_pointer_cast<basic::BasicLabelUI>(renderer->getUI()));
    auto bare = AComponent::createComponent<AComponent>();
    bare->installUI(basic);
    EXPECT_EQ(bare->getUI(), nullptr);
}

TEST_F(LookAndFeelTest, installUITakesUnsetFontAndColoursFromTheGlobalStyle)
{
    auto panel = Panel::create();
    panel->installUI(basic);
    EXPECT_EQ(panel->getFont(), Font("arial", 11, Font::Slant::NORMAL, Font::Weight::NORMAL));
    EXPECT_EQ(panel->getBackgroundColor(), ColorRGBA::getColorByName("lavender"));
    EXPECT_EQ(panel->getForegroundColor(), ColorRGBA(0, 0, 0, 1));

    auto set = Panel::create();
    const Font font("serif", 20, Font::Slant::ITALIC, Font::Weight::BOLD);
    set->setFont(font);
    set->setBackgroundColor(ColorRGBA(1, 0, 0, 1));
    set->setForegroundColor(ColorRGBA(0, 1, 0, 1));
    set->installUI(basic);
    EXPECT_EQ(set->getFont(), font);
    EXPECT_EQ(set->getBackgroundColor(), ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(set->getForegroundColor(), ColorRGBA(0, 1, 0, 1));

    // Without a global style the component keeps what it has.
    UIManager::instance().resetPropertiesForTest();
    auto plain = Panel::create();
    const Font before = plain->getFont();
    plain->setUI(std::make_shared<basic::BasicPanelUI>());
    EXPECT_EQ(plain->getFont(), before);
    EXPECT_FALSE(plain->isBackgroundSet());
}

TEST_F(LookAndFeelTest, baseDelegateHitsItsOwnAreaAndHasNoBaselineOrSizes)
{
    auto panel = Panel::create();
    panel->setBounds(Rectangle(30, 40, 10, 10));
    basic::BasicPanelUI ui;
    EXPECT_TRUE(ui.contains(*panel, Point2D(0, 0)));
    EXPECT_TRUE(ui.contains(*panel, Point2D(9.9, 9.9)));
    EXPECT_FALSE(ui.contains(*panel, Point2D(10, 5)));
    EXPECT_FALSE(ui.contains(*panel, Point2D(-0.1, 5)));
    for (int size : {0, 10, 1000})
        EXPECT_EQ(ui.getBaseline(*panel, size, size), -1);
    EXPECT_TRUE(ui.getPreferredSize(*panel).isNone());
    EXPECT_TRUE(ui.getMaximumSize(*panel).isNone());
}

TEST_F(LookAndFeelTest, updateFillsOnlyAnOpaqueComponentWithABackground)
{
    auto panel = Panel::create();
    panel->setBounds(Rectangle(0, 0, 40, 20));
    basic::BasicPanelUI ui;
    {
        panel->setBackgroundColor(ColorRGBA(1, 0, 0, 1));
        auto recorder = Recorder::onImage(40, 20);
        ui.update(recorder, *panel);
        EXPECT_EQ(recorder->only("rect"), std::vector<std::string>{"rect(0,0,40,20)"});
        EXPECT_EQ(recorder->only("fill"), std::vector<std::string>{"fill()"});
    }
    {
        panel->setOpaque(false);
        auto recorder = Recorder::onImage(40, 20);
        ui.update(recorder, *panel);
        EXPECT_TRUE(recorder->calls.empty());
    }
    {
        auto bare = Panel::create();  // opaque, but no background here or above
        bare->setBounds(Rectangle(0, 0, 40, 20));
        auto recorder = Recorder::onImage(40, 20);
        ui.update(recorder, *bare);
        EXPECT_TRUE(recorder->calls.empty());
    }
    {
        // A gradient background is stretched over the component.
        auto image = drawing_test::makeImage(40, 20);
        auto gradient = read<Style>("Button.normal").getFillPattern();
        auto panelWithGradient = Panel::create();
        panelWithGradient->setBounds(Rectangle(0, 0, 40, 20));
        panelWithGradient->setBackground(gradient);
        ui.update(image.context, *panelWithGradient);
        const auto top = drawing_test::pixelAt(image.surface, 20, 0);
        const auto middle = drawing_test::pixelAt(image.surface, 20, 10);
        EXPECT_GT(top.r, middle.r + 60) << "the gradient's dark middle stop lies at half the height";
    }
}

TEST_F(LookAndFeelTest, cachedReadersReadAgainOnlyAfterTheCounterMoved)
{
    CachedUIProperty<Coordinate> range("Knob.range");
    CachedUIProperty<std::string> missing("Test.missing");
    EXPECT_EQ(range.get(200), 200);
    EXPECT_EQ(missing.get("first"), "first");
    EXPECT_EQ(missing.get("second"), "first");  // the first caller's default stands

    UIManager::instance().putProperty("Knob.range", vardun::com::ArbitraryType::create<Coordinate>(300));
    UIManager::instance().putProperty("Test.missing", vardun::com::ArbitraryType::create<int>(1));  // wrong type
    EXPECT_EQ(range.get(200), 200);
    UIManager::valuesChanged();
    EXPECT_EQ(range.get(200), 300);
    EXPECT_EQ(missing.get("x"), "first");
    UIManager::instance().resetPropertiesForTest();
    EXPECT_EQ(range.get(200), 200);  // gone again: the default, not the last value
}

/// A manager that writes down what components ask of it.
class RecordingTooltips : public ITooltipManager {
public:
    int getDismissDelay() override { return 0; }
    int getInitialDelay() override { return 0; }
    int getReshowDelay() override { return 0; }
    bool isEnabled() override { return true; }
    void registerComponent(const ComponentPtr&) override { ++registered; }
    void setDismissDelay(int) override {}
    void setEnabled(bool) override {}
    void setInitialDelay(int) override {}
    void setReshowDelay(int) override {}
    void unregisterComponent(const ComponentPtr&) override { ++unregistered; }
    int registered = 0;
    int unregistered = 0;
};

TEST_F(LookAndFeelTest, tooltipTextRegistersWithTheFactorysManagerOnceOneIsSet)
{
    ASSERT_FALSE(hasTooltipManagerFactory());
    EXPECT_EQ(getTooltipManager(), &DefaultTooltipManager::getInstance());
    RecordingTooltips recording;
    setTooltipManagerFactory([&recording]() -> ITooltipManager* { return &recording; });
    EXPECT_TRUE(hasTooltipManagerFactory());
    EXPECT_EQ(getTooltipManager(), &recording);
    auto label = Label::create("x");
    label->setTooltipText("tip");
    label->setTooltipText("");
    EXPECT_EQ(recording.registered, 1);
    EXPECT_EQ(recording.unregistered, 1);
    setTooltipManagerFactory({});
    EXPECT_FALSE(hasTooltipManagerFactory());
    EXPECT_EQ(getTooltipManager(), &DefaultTooltipManager::getInstance());
}

}  // namespace
