// The circuit look and feel: the values and images it files once per process, the change counter,
// the styles from the style folder's sheet or the built-in texts, the delegate table and the
// tooltip manager hook.

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "DelegateSupport.h"
#include "com/Settings.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/ui/KelProcessorNodeUI.h"
#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "gui/components/circuit/view/KelTooltipManager.h"
#include "vardun/tavik/components/tooltips/ITooltipManager.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/resources/IResourceManager.h"
#include "vardun/tavik/svg/style/Style.h"

namespace fs = std::filesystem;
using kel::gui::components::ui::KelLookAndFeel;
using vardun::tavik::ColorRGBA;
using vardun::tavik::Dimension;
using vardun::tavik::components::ui::UILong;
using vardun::tavik::components::ui::UIManager;
using vardun::tavik::svg::Style;

namespace {

struct Css {
    const char* text;
};
using Expected = std::variant<bool, double, vardun::tavik::Coordinate, UILong, std::string, Dimension, ColorRGBA, Css>;

ColorRGBA named(const char* name)
{
    return ColorRGBA::getColorByName(name);
}

/// Checks that the store holds exactly the expected type and value under `key`.
void expectValue(const std::string& key, const Expected& expected)
{
    std::visit(
        [&key](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Css>) {
                Style stored;
                ASSERT_TRUE(UIManager::instance().getProperty(key, stored)) << key << " is not a style";
                EXPECT_EQ(stored.toString(), Style::fromString(value.text).toString()) << key;
            } else if constexpr (std::is_same_v<T, Dimension>) {
                Dimension stored;
                ASSERT_TRUE(UIManager::instance().getProperty(key, stored)) << key;
                EXPECT_EQ(stored.width, value.width) << key;
                EXPECT_EQ(stored.height, value.height) << key;
            } else {
                T stored{};
                ASSERT_TRUE(UIManager::instance().getProperty(key, stored)) << key << " has another type";
                EXPECT_EQ(stored, value) << key;
            }
        },
        expected);
}

const ColorRGBA kLightBlue(0.352, 0.76, 1.0, 1.0);

TEST(CircuitLookAndFeel, filesEveryValueWithItsTypeAndTheLaterOfTwoFilings)
{
    corvane::test::freshLookAndFeel();
    const std::vector<std::pair<std::string, Expected>> table = {
        {"KelLookAndFeel.installed", true},
        {"ColumnBrowser.fontStyle", Css{"font-size: 17; font-family: arial"}},
        {"Knob.mode", std::string("linear")},
        {"Knob.size", Dimension(30, 30)},
        {"Processor.radius", 20.0},
        {"ProcessorInput.radius", 10.0},
        {"ProcessorOutput.radius", 10.0},
        {"Entry.radius", 20.0},
        {"StdKnob.radius", 10.0},
        {"Knob.wheelIncrement", vardun::tavik::Coordinate(0.01)},
        {"ProcessorIO.stateActiveRadius", 17.0},
        {"KelConnection.hitDistance", vardun::tavik::Coordinate(10)},
        {"KelNodeCorona.fadeAnimation.duration", UILong(150)},
        {"KelNodeCorona.fadeAnimation.refreshRate", UILong(15)},
        {"KelNodeCorona.fadeAnimation.tweenType", std::string("lin")},
        {"KelNodeCorona.color", named("yellow")},
        {"Entry.bgColor", named("black")},
        {"Exit.bgColor", named("white")},
        {"ProcessorInput.fgColor", kLightBlue},
        {"ProcessorOutput.fgColor", kLightBlue},
        {"ProcessorInput.bgColor", ColorRGBA(0, 0, 0, 0)},
        {"ProcessorOutput.bgColor", kLightBlue},
        {"Entry.fgColor", named("black")},
        {"Exit.fgColor", named("black")},
        {"KelStdKnobCorona02.color", named("yellow")},
        {"KelStdKnobCorona01.color", named("red")},
        {"ProcessorIO.stateActiveColor", named("red")},
        {"KelCircuidView.bgColor", named("orange")},
        {"Knob.strokeColor", kLightBlue},
        {"Knob.fillColor", ColorRGBA(0, 0, 0, 0)},
        {"Knob.colorHandler", kLightBlue},
        {"KelCircuidView.bg.parallaxEffect", 1.5},
        {"SetupWindow.style",
         Css{"stroke:darkgrey; fill:lightgrey; font-size: 12; font-family: arial; font-style: italic;"}},
        {"KelComponent.menu.label.style",
         Css{"stroke:black; fill:royalblue; font-size: 12; font-family: arial; font-style: italic;"}},
        {"KelParameterLabel.style", Css{"stroke-width: 1; stroke: red; fill: grey; fill-opacity: 0.25"}},
        {"KelBrowserList.selectedEntryStyle", Css{"stroke: white; fill: lightblue;"}},
        {"StatusMessage.style", Css{"stroke-width: 1; stroke: darkgrey;font-size: 13; font-family: arial"}},
        {"ProcessorInput.displayStyle", Css{"fill: white; font-size: 10; font-family: arial"}},
        {"ProcessorOutput.displayStyle", Css{"fill: white; font-size: 10; font-family: arial"}},
    };
    for (const auto& [key, expected] : table)
        expectValue(key, expected);
    // Longs are not doubles, doubles are not longs: every reader must use the filed type.
    double asDouble = -1;
    EXPECT_FALSE(UIManager::instance().getProperty("KelNodeCorona.fadeAnimation.duration", asDouble));
    UILong asLong = -1;
    EXPECT_FALSE(UIManager::instance().getProperty("Processor.radius", asLong));
    // Nor is a coordinate a double, or a double a coordinate.
    EXPECT_FALSE(UIManager::instance().getProperty("KelConnection.hitDistance", asDouble));
    EXPECT_EQ(asDouble, -1);
    vardun::tavik::Coordinate asCoordinate = -1;
    EXPECT_FALSE(UIManager::instance().getProperty("Processor.radius", asCoordinate));
    EXPECT_EQ(asCoordinate, -1);
}

TEST(CircuitLookAndFeel, registersTheModuleImagesUnderTheirKeys)
{
    corvane::test::freshLookAndFeel();
    const char* keys[] = {"StatusMessage.icon.default", "StatusMessage.icon.hint", "StatusMessage.icon.warning",
                          "Plugin.image", "Plugin.e.image", "Volume.image", "Pan.image", "InputStep.image",
                          "OutputStep.image", "OutputSwitch.image", "InputSwitch.image", "ADSRTrigger.image",
                          "PeakTracker.image", "MidiProcessor.image", "RemoteChReceiver.image", "Entry.image",
                          "Exit.image", "KelBrowser.folder.image", "KelBrowser.historyFolder.image",
                          "KelBrowser.default.image", "KelBrowser.plugin.image", "KelBrowser.processor.image",
                          "KelBrowser.preset.image", "KelBrowser.parameter.image",
                          "KelBrowser.pluginInstrument.image", "KelBrowser.addContent.image", "About.logo",
                          "About.bg", "KelPacket.image", "KelCircuidView.logo"};
    auto* resources = vardun::tavik::getResourceManager();
    for (const char* key : keys) {
        const auto image = resources->getImage(key, Dimension(0, 0));
        ASSERT_NE(image, nullptr) << key;
        EXPECT_GT(image->getSize().getWidth(), 0) << key;
    }
    EXPECT_EQ(resources->getImage("DCTester.image", Dimension(0, 0)), nullptr);
    EXPECT_EQ(resources->getImage("FrqDetector.image", Dimension(0, 0)), nullptr);
}

TEST(CircuitLookAndFeel, theValuesAreFiledOnceAndMoveTheCounterOnce)
{
    corvane::test::startDelegateModule();
    UIManager::instance().resetPropertiesForTest();
    const auto before = UIManager::changeCount;
    auto first = KelLookAndFeel::create();
    EXPECT_EQ(UIManager::changeCount, before + 1);
    // A value changed after the first installation survives the second one.
    UIManager::instance().putProperty("Processor.radius", vardun::com::ArbitraryType::create(33.0));
    auto second = KelLookAndFeel::create();
    EXPECT_EQ(UIManager::changeCount, before + 1);
    double radius = 0;
    ASSERT_TRUE(UIManager::instance().getProperty("Processor.radius", radius));
    EXPECT_EQ(radius, 33.0);
    // Each look and feel has its own full creator map.
    EXPECT_EQ(second->toString(), first->toString());
    EXPECT_EQ(second->countStyleSheetLoads(), 0);
}

TEST(CircuitLookAndFeel, theDelegateTableReplacesTheBasicKnobAndAddsTheCircuitClasses)
{
    auto lookAndFeel = corvane::test::freshLookAndFeel();
    vardun::tavik::components::ui::basic::BasicLookAndFeel basic;
    basic.install();
    EXPECT_EQ(lookAndFeel->countCreators(), basic.countCreators() + 32);
    const std::string text = lookAndFeel->toString();
    const std::string knobLine = "vardun::tavik::components::Knob => "
                                 "kel::gui::components::ui::KelKnobUI<vardun::tavik::components::DefaultBoundedRangeModel>\n";
    const auto at = text.find(knobLine);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find("vardun::tavik::components::Knob =>", at + 1), std::string::npos) << "Knob twice";
    for (const char* line :
         {"kel::gui::components::KelConcreteProcessor<kel::gui::components::processorTypes::DCTester> => "
          "kel::gui::components::ui::KelDualUI<kel::gui::components::ui::KelSvgProcessorUI, "
          "kel::gui::components::ui::KelProcessorNodeUI<kel::gui::components::KelConcreteProcessor<kel::gui::"
          "components::processorTypes::DCTester> > >\n",
          "kel::gui::components::KelConcreteConnection<kel::gui::components::connectionTypes::Parameter> => "
          "kel::gui::components::ui::KelConnectionUI<kel::gui::components::connectionTypes::Parameter>\n",
          "kel::gui::components::KelConcreteIO<kel::gui::components::ioTypes::Exit> => "
          "kel::gui::components::ui::KelDualUI<kel::gui::components::ui::KelSvgIOUI, "
          "kel::gui::components::ui::KelIOUI<kel::gui::components::ioTypes::Exit> >\n",
          "kel::gui::components::KelConcreteParameter<kel::gui::components::contollerTypes::StdKnob> => "
          "kel::gui::components::ui::KelDualUI<kel::gui::components::ui::KelSvgKnobUI, "
          "kel::gui::components::ui::KelParameterUI<kel::gui::components::contollerTypes::StdKnob> >\n",
          "kel::gui::components::KelParameterLabel => kel::gui::components::ui::KelParameterLabelUI\n",
          "kel::gui::components::KelPacket => kel::gui::components::ui::KelDualUI<kel::gui::components::ui::KelSvgPacketUI, "
          "kel::gui::components::ui::KelPacketUI>\n",
          "kel::gui::components::KelCircuidView => kel::gui::components::ui::KelCircuidViewUI\n",
          "kel::gui::components::KelSelection => kel::gui::components::ui::KelSelectionUI\n",
          "kel::gui::components::KelHover => kel::gui::components::ui::KelHoverUI\n",
          "=> kel::gui::components::ui::KelBrowserListUI\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    // Every creation is a new delegate; a class outside the table gets none.
    using Volume = kel::gui::components::KelConcreteProcessor<kel::gui::components::processorTypes::Volume>;
    const auto a = lookAndFeel->createComponentUI<Volume>();
    const auto b = lookAndFeel->createComponentUI<Volume>();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    const auto dual = std::dynamic_pointer_cast<kel::gui::components::ui::AKelDualUI>(a);
    ASSERT_NE(dual, nullptr);
    EXPECT_NE(dual->getActiveUI(), nullptr);
    EXPECT_EQ(lookAndFeel->createComponentUI<kel::gui::components::KelProcessorNode>(), nullptr);
}

TEST(CircuitLookAndFeel, theTooltipManagerIsOursOnlyWhenNoneWasSet)
{
    using namespace vardun::tavik::components;
    setTooltipManagerFactory({});
    corvane::test::freshLookAndFeel();
    EXPECT_EQ(getTooltipManager(), &kel::gui::components::KelTooltipManager::getInstance());

    ITooltipManager* other = &DefaultTooltipManager::getInstance();
    setTooltipManagerFactory([other] { return other; });
    corvane::test::freshLookAndFeel();
    EXPECT_EQ(getTooltipManager(), other);
    setTooltipManagerFactory({});
}

// ---- styles from the style folder --------------------------------------------------------------

const std::vector<std::pair<std::string, std::string>> kStyleKeys = {
    {"IOCn.style", "stroke-width: 4; stroke: darkgrey; stroke-opacity:0.5;"},
    {"IOCn.hoverStyle", "stroke-width: 8; stroke: darkgrey; stroke-opacity:0.5;"},
    {"ProcessorInputCn.style", "stroke-width: 8; stroke: darkgrey; stroke-opacity:0.5;"},
    {"ProcessorInputCn.hoverStyle", "stroke-width: 12; stroke: darkgrey; stroke-opacity:0.5;"},
    {"ProcessorOutputCn.style", "stroke-width: 8; stroke: darkgrey; stroke-opacity:0.5;"},
    {"ProcessorOutputCn.hoverStyle", "stroke-width: 12; stroke: darkgrey; stroke-opacity:0.5;"},
    {"ProcessorParameterCn.style", "stroke-width: 2; stroke: red; purple;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"ProcessorParameterCn.hoverStyle", "stroke-width: 4; stroke: red;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"ParameterCn.style", "stroke-width: 4; stroke: green;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"ParameterCn.hoverStyle", "stroke-width: 8; stroke: green;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"ParameterOPCn.style", "stroke-width: 4; stroke: grey;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"ParameterOPCn.hoverStyle", "stroke-width: 8; stroke: grey;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"KelSelection.selectingStyle",
     "stroke-width: 4; stroke: grey; fill: purple;stroke-dasharray: 9, 5; fill-opacity: 0.25"},
    {"KelSelection.selectedStyle", "stroke-width: 4; stroke: black; fill: purple; fill-opacity: 0.25"},
    {"KelFlag.style", "stroke-width: 1; fill: darkgrey; stroke: darkgrey;font-size: 13; font-family: arial"},
    {"KelCircuidView.connector", "stroke-width: 2; stroke: red;"},
};

std::string cssOf(const std::string& key)
{
    for (const auto& [filed, css] : kStyleKeys)
        if (filed == key)
            return css;
    ADD_FAILURE() << "no text for " << key;
    return {};
}

Style filedStyle(const std::string& key)
{
    Style style;
    EXPECT_TRUE(UIManager::instance().getProperty(key, style)) << key;
    return style;
}

/// A settings folder of its own with three styles: "plain" (no sheet), "flag" (a sheet with only
/// "#flag" inside a group that sets a stroke width) and "other" (another "#flag" and "#connecting").
class StyleSheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        corvane::test::startDelegateModule();
        base = fs::temp_directory_path() / ("corvane-delegates-" + std::to_string(::getpid()));
        fs::remove_all(base);
        for (const char* name : {"plain", "flag", "other"})
            fs::create_directories(base / "styles" / name);
        fs::copy_file(fs::path(CORVANE_DELEGATE_FIXTURES) / "flag-only.svg",
                      base / "styles" / "flag" / "kel.gui.default.Misc.svg");
        fs::copy_file(fs::path(CORVANE_DELEGATE_FIXTURES) / "flag-other.svg",
                      base / "styles" / "other" / "kel.gui.default.Misc.svg");
        com::Settings::instance().init(base.string());
    }
    void TearDown() override
    {
        // The style name outlives a change of folder: the later tests' style comes back with it.
        com::Settings::instance().setString("style", "default");
        com::Settings::instance().init(corvane::test::delegateSettingsFolder());
        fs::remove_all(base);
    }
    std::shared_ptr<KelLookAndFeel> installWithStyle(const std::string& style)
    {
        com::Settings::instance().setString("style", style);
        return corvane::test::freshLookAndFeel();
    }

    fs::path base;
};

TEST_F(StyleSheets, withoutASheetEveryKeyHoldsItsTextAndALaterCompleteStyleStillLoads)
{
    auto lookAndFeel = installWithStyle("plain");
    EXPECT_TRUE(lookAndFeel->hasStyleSheetFailed());
    for (const auto& [key, css] : kStyleKeys)
        EXPECT_EQ(filedStyle(key).toString(), Style::fromString(css).toString()) << key;

    // The user then picks a complete style: its sheet is read and filed.
    com::Settings::instance().setString("style", "flag");
    const auto before = UIManager::changeCount;
    lookAndFeel->reloadStyles();
    EXPECT_EQ(UIManager::changeCount, before + 1);
    EXPECT_EQ(lookAndFeel->countStyleSheetLoads(), 2);
    EXPECT_FALSE(lookAndFeel->hasStyleSheetFailed());
    EXPECT_EQ(filedStyle("KelFlag.style").getStrokeWidth(), 3);

    // Back to a style without a sheet: the texts again, and once more a complete one loads.
    com::Settings::instance().setString("style", "plain");
    lookAndFeel->reloadStyles();
    EXPECT_TRUE(lookAndFeel->hasStyleSheetFailed());
    EXPECT_EQ(filedStyle("KelFlag.style").toString(), Style::fromString(cssOf("KelFlag.style")).toString());
    com::Settings::instance().setString("style", "other");
    lookAndFeel->reloadStyles();
    EXPECT_EQ(lookAndFeel->countStyleSheetLoads(), 4);
    EXPECT_EQ(filedStyle("KelFlag.style").getStrokeWidth(), 6);
}

TEST_F(StyleSheets, aSheetWithOnlyTheFlagGivesTheFlagWithItsAncestorsAndTextsForTheRest)
{
    auto lookAndFeel = installWithStyle("flag");
    EXPECT_FALSE(lookAndFeel->hasStyleSheetFailed());
    EXPECT_EQ(lookAndFeel->countStyleSheetLoads(), 1) << "one read for all rows";
    const Style flag = filedStyle("KelFlag.style");
    EXPECT_EQ(flag.getStrokeWidth(), 3) << "from the group around the element";
    EXPECT_EQ(flag.getFontSize(), 21);
    ASSERT_NE(flag.getFillPattern(), nullptr);
    EXPECT_EQ(flag.getFillPattern()->getColor(), named("blue"));
    for (const auto& [key, css] : kStyleKeys) {
        if (key != "KelFlag.style") {
            EXPECT_EQ(filedStyle(key).toString(), Style::fromString(css).toString()) << key;
        }
    }
}

TEST_F(StyleSheets, aReloadAfterTheFolderChangedReadsTheNewSheet)
{
    auto lookAndFeel = installWithStyle("flag");
    com::Settings::instance().setString("style", "other");
    const auto before = UIManager::changeCount;
    lookAndFeel->reloadStyles();
    EXPECT_EQ(UIManager::changeCount, before + 1);
    EXPECT_EQ(lookAndFeel->countStyleSheetLoads(), 2);
    EXPECT_EQ(filedStyle("KelFlag.style").getStrokeWidth(), 6);
    EXPECT_EQ(filedStyle("KelCircuidView.connector").getStrokeWidth(), 5);
    EXPECT_EQ(filedStyle("IOCn.style").toString(), Style::fromString(kStyleKeys[0].second).toString());
}

}  // namespace
