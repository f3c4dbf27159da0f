#include "gui/components/KelLookAndFeel.h"

#include <utility>

#include "com/Settings.h"
#include "gui/components/browsers/KelBrowser.h"
#include "gui/components/browsers/KelBrowserListUI.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelHover.h"
#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/ProcessorLooks.h"
#include "gui/components/circuit/ui/KelCircuidViewUI.h"
#include "gui/components/circuit/ui/KelConnectionUI.h"
#include "gui/components/circuit/ui/KelFlagUI.h"
#include "gui/components/circuit/ui/KelHoverUI.h"
#include "gui/components/circuit/ui/KelIOUI.h"
#include "gui/components/circuit/ui/KelKnobUI.h"
#include "gui/components/circuit/ui/KelPacketUI.h"
#include "gui/components/circuit/ui/KelParameterLabelUI.h"
#include "gui/components/circuit/ui/KelParameterUI.h"
#include "gui/components/circuit/ui/KelSelectionUI.h"
#include "gui/components/circuit/ui/svg/KelDualUI.h"
#include "gui/components/circuit/ui/svg/KelSvgIOUI.h"
#include "gui/components/circuit/ui/svg/KelSvgKnobUI.h"
#include "gui/components/circuit/ui/svg/KelSvgPacketUI.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelParameterLabel.h"
#include "gui/components/circuit/view/KelTooltipManager.h"
#include "vardun/tavik/components/controls/Knob.h"
#include "vardun/tavik/components/lists/ColumnView.h"
#include "vardun/tavik/components/tooltips/ITooltipManager.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicColumnViewUI.h"
#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/resources/FileResourceManager.h"
#include "vardun/tavik/svg/Image.h"
#include "vardun/tavik/svg/graphicElements/SceneGraph.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components::ui {

namespace {

using vardun::tavik::ColorRGBA;
using vardun::tavik::Dimension;
using vardun::tavik::components::ui::UILong;
using vardun::tavik::components::ui::UIManager;
using vardun::tavik::svg::Style;

template <class T>
void putValue(const std::string& key, const T& value)
{
    UIManager::instance().putProperty(key, vardun::com::ArbitraryType::create<T>(value));
}

ColorRGBA named(const char* name)
{
    return ColorRGBA::getColorByName(name);
}

const ColorRGBA kLightBlue(0.352, 0.76, 1.0, 1.0);

struct StyleRow {
    const char* id;
    const char* key;
    const char* css;
};

constexpr StyleRow kStyleRows[] = {
    {"#I2O", "IOCn.style", "stroke-width: 4; stroke: darkgrey; stroke-opacity:0.5;"},
    {"#I2O_R", "IOCn.hoverStyle", "stroke-width: 8; stroke: darkgrey; stroke-opacity:0.5;"},
    {"#Pc2I", "ProcessorInputCn.style", "stroke-width: 8; stroke: darkgrey; stroke-opacity:0.5;"},
    {"#Pc2I_R", "ProcessorInputCn.hoverStyle", "stroke-width: 12; stroke: darkgrey; stroke-opacity:0.5;"},
    {"#Pc2O", "ProcessorOutputCn.style", "stroke-width: 8; stroke: darkgrey; stroke-opacity:0.5;"},
    {"#Pc2O_R", "ProcessorOutputCn.hoverStyle", "stroke-width: 12; stroke: darkgrey; stroke-opacity:0.5;"},
    {"#Pc2Pr", "ProcessorParameterCn.style",
     "stroke-width: 2; stroke: red; purple;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"#Pc2Pr_R", "ProcessorParameterCn.hoverStyle",
     "stroke-width: 4; stroke: red;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"#Pr2Pr", "ParameterCn.style", "stroke-width: 4; stroke: green;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"#Pr2Pr_R", "ParameterCn.hoverStyle",
     "stroke-width: 8; stroke: green;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"#Prop", "ParameterOPCn.style", "stroke-width: 4; stroke: grey;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"#Prop_R", "ParameterOPCn.hoverStyle", "stroke-width: 8; stroke: grey;stroke-dasharray: 9, 5; stroke-opacity:0.5;"},
    {"#selecting", "KelSelection.selectingStyle",
     "stroke-width: 4; stroke: grey; fill: purple;stroke-dasharray: 9, 5; fill-opacity: 0.25"},
    {"#selected", "KelSelection.selectedStyle", "stroke-width: 4; stroke: black; fill: purple; fill-opacity: 0.25"},
    {"#flag", "KelFlag.style", "stroke-width: 1; fill: darkgrey; stroke: darkgrey;font-size: 13; font-family: arial"},
    {"#connecting", "KelCircuidView.connector", "stroke-width: 2; stroke: red;"},
};

struct ImageRow {
    const char* key;
    const char* file;
};

constexpr ImageRow kImageRows[] = {
    {"StatusMessage.icon.default", "images/inf_icon.png"},
    {"StatusMessage.icon.hint", "images/inf_icon.png"},
    {"StatusMessage.icon.warning", "images/warning_icon.png"},
    {"Plugin.e.image", "images/e.png"},
    {"Entry.image", "images/entry.png"},
    {"Exit.image", "images/exit.png"},
    {"KelBrowser.folder.image", "images/folder.png"},
    {"KelBrowser.historyFolder.image", "images/hfolder.png"},
    {"KelBrowser.default.image", "images/tavik-floor.png"},
    {"KelBrowser.plugin.image", "images/plugin.png"},
    {"KelBrowser.processor.image", "images/processor.png"},
    {"KelBrowser.preset.image", "images/processor.png"},
    {"KelBrowser.parameter.image", "images/knob.png"},
    {"KelBrowser.pluginInstrument.image", "images/iplug.png"},
    {"KelBrowser.addContent.image", "images/plus.png"},
    {"About.logo", "images/logo.png"},
    {"About.bg", "images/tavik-floor.png"},
    {"KelPacket.image", "images/packet.png"},
};

}  // namespace

KelLookAndFeel::Ptr KelLookAndFeel::create()
{
    auto lookAndFeel = std::make_shared<KelLookAndFeel>();
    lookAndFeel->install();
    return lookAndFeel;
}

KelLookAndFeel::KelLookAndFeel()
{
    installTooltipManager();
}

KelLookAndFeel::~KelLookAndFeel() = default;

void KelLookAndFeel::installTooltipManager()
{
    if (vardun::tavik::components::hasTooltipManagerFactory())
        return;
    vardun::tavik::components::setTooltipManagerFactory(
        []() -> vardun::tavik::components::ITooltipManager* { return &KelTooltipManager::getInstance(); });
}

void KelLookAndFeel::installDefaults()
{
    BasicLookAndFeel::installDefaults();
    auto& store = UIManager::instance();
    bool installed = false;
    if (store.getProperty(kInstalledKey, installed) && installed)
        return;
    putValue<bool>(kInstalledKey, true);

    // In filing order; a key filed twice keeps its second value.
    putValue<Style>("ColumnBrowser.fontStyle", Style::fromString("font-size: 17; font-family: arial"));
    putValue<std::string>("Knob.mode", "linear");
    putValue<Dimension>("Knob.size", Dimension(30, 30));
    putValue<double>("Processor.radius", 20);
    putValue<double>("ProcessorInput.radius", 10);
    putValue<double>("ProcessorOutput.radius", 10);
    putValue<double>("Entry.radius", 20);
    putValue<double>("StdKnob.radius", 10);
    putValue<vardun::tavik::Coordinate>("Knob.wheelIncrement", 0.01);
    putValue<double>("ProcessorIO.stateActiveRadius", 10 * 1.7);
    putValue<vardun::tavik::Coordinate>("KelConnection.hitDistance", 10);
    putValue<UILong>("KelNodeCorona.fadeAnimation.duration", 150);
    putValue<UILong>("KelNodeCorona.fadeAnimation.refreshRate", 15);
    putValue<std::string>("KelNodeCorona.fadeAnimation.tweenType", "lin");
    putValue<ColorRGBA>("KelNodeCorona.color", named("yellow"));
    putValue<ColorRGBA>("ProcessorInput.bgColor", named("white"));
    putValue<ColorRGBA>("ProcessorOutput.bgColor", named("black"));
    putValue<ColorRGBA>("Entry.bgColor", named("black"));
    putValue<ColorRGBA>("Exit.bgColor", named("white"));
    putValue<ColorRGBA>("ProcessorInput.fgColor", kLightBlue);
    putValue<ColorRGBA>("ProcessorOutput.fgColor", kLightBlue);
    putValue<ColorRGBA>("ProcessorInput.bgColor", ColorRGBA(0, 0, 0, 0));
    putValue<ColorRGBA>("ProcessorOutput.bgColor", kLightBlue);
    putValue<ColorRGBA>("Entry.fgColor", named("black"));
    putValue<ColorRGBA>("Exit.fgColor", named("black"));
    putValue<ColorRGBA>("KelStdKnobCorona02.color", named("yellow"));
    putValue<ColorRGBA>("KelStdKnobCorona01.color", named("red"));
    putValue<ColorRGBA>("ProcessorIO.stateActiveColor", named("red"));
    putValue<ColorRGBA>("KelCircuidView.bgColor", named("orange"));
    putValue<ColorRGBA>("Knob.strokeColor", kLightBlue);
    putValue<ColorRGBA>("Knob.fillColor", ColorRGBA(0, 0, 0, 0));
    putValue<ColorRGBA>("Knob.colorHandler", kLightBlue);
    putValue<double>("KelCircuidView.bg.parallaxEffect", 1.5);
    putValue<Style>("SetupWindow.style",
                    Style::fromString("stroke:darkgrey; fill:lightgrey; font-size: 12; font-family: arial; "
                                      "font-style: italic;"));
    putValue<Style>("KelComponent.menu.label.style",
                    Style::fromString("stroke:black; fill:royalblue; font-size: 12; font-family: arial; "
                                      "font-style: italic;"));
    putValue<Style>("KelParameterLabel.style",
                    Style::fromString("stroke-width: 1; stroke: red; fill: grey; fill-opacity: 0.25"));
    putValue<Style>("KelBrowserList.selectedEntryStyle", Style::fromString("stroke: white; fill: lightblue;"));
    putValue<Style>("StatusMessage.style",
                    Style::fromString("stroke-width: 1; stroke: darkgrey;font-size: 13; font-family: arial"));
    putValue<Style>("ProcessorInput.displayStyle", Style::fromString("fill: white; font-size: 10; font-family: arial"));
    putValue<Style>("ProcessorOutput.displayStyle", Style::fromString("fill: white; font-size: 10; font-family: arial"));

    installConnectionStyles();

    if (auto* resources = dynamic_cast<vardun::tavik::FileResourceManager*>(vardun::tavik::getResourceManager())) {
        for (const ImageRow& row : kImageRows)
            resources->registerImage(row.key, row.file);
        for (const ProcessorLook& look : processorLooks())
            if (!look.image.empty())
                resources->registerImage(look.imageKey(), look.image);
        // The circuit view's logo: the pane reads it under this key.
        resources->registerImage("KelCircuidView.logo", "images/logo.png");
    }
    UIManager::valuesChanged();
}

void KelLookAndFeel::installConnectionStyles()
{
    for (const StyleRow& row : kStyleRows)
        installStyle(row.id, row.key, row.css);
}

void KelLookAndFeel::installStyle(const std::string& id, const std::string& key, const std::string& css)
{
    if (!m_styleSheet && !m_styleSheetFailed) {
        const std::string path = com::Settings::instance().getStylePath() + kStyleSheetName;
        m_styleSheet = vardun::tavik::svg::Image::create();
        ++m_styleSheetLoads;
        try {
            m_styleSheet->load(path);
            m_styleSheet->setSize(Dimension(740, 480), false);
        } catch (...) {
            m_styleSheetFailed = true;
        }
    }
    if (m_styleSheetFailed) {
        if (!css.empty())
            putValue<Style>(key, Style::fromString(css));
        return;
    }
    const auto graph = m_styleSheet->getSceneGraph();
    const auto element = graph ? graph->getElementById(id) : nullptr;
    if (!element) {
        putValue<Style>(key, Style::fromString(css));
        return;
    }
    putValue<Style>(key, graph->getComputedStyle(element));
}

void KelLookAndFeel::reloadStyles()
{
    // A sheet that failed belongs to the style that was chosen then: the style chosen now gets its
    // own try, so that a user who picked a broken style can still pick a complete one.
    m_styleSheet.reset();
    m_styleSheetFailed = false;
    UIManager::valuesChanged();
    installConnectionStyles();
}

namespace {

template <class Tag>
void registerConnection(KelLookAndFeel& lookAndFeel)
{
    lookAndFeel.registerComponentUI<KelConcreteConnection<Tag>, KelConnectionUI<Tag>>();
}

template <class Tag>
void registerIO(KelLookAndFeel& lookAndFeel)
{
    lookAndFeel.registerComponentUI<KelConcreteIO<Tag>, KelDualUI<KelSvgIOUI, KelIOUI<Tag>>>();
}

}  // namespace

void KelLookAndFeel::installComponents()
{
    BasicLookAndFeel::installComponents();
    registerComponentUI<KelCircuidView, KelCircuidViewUI>();
    installProcessorUIs(*this);
    registerComponentUI<KelConcreteParameter<contollerTypes::StdKnob>,
                        KelDualUI<KelSvgKnobUI, KelParameterUI<contollerTypes::StdKnob>>>();
    registerComponentUI<vardun::tavik::components::Knob, KelKnobUI<vardun::tavik::components::DefaultBoundedRangeModel>>();
    registerConnection<connectionTypes::IO>(*this);
    registerConnection<connectionTypes::ProcessorInput>(*this);
    registerConnection<connectionTypes::ProcessorOutput>(*this);
    registerConnection<connectionTypes::ProcessorParameter>(*this);
    registerConnection<connectionTypes::Parameter>(*this);
    registerConnection<connectionTypes::ParameterOP>(*this);
    registerIO<ioTypes::Input>(*this);
    registerIO<ioTypes::Output>(*this);
    registerIO<ioTypes::Entry>(*this);
    registerIO<ioTypes::Exit>(*this);
    registerComponentUI<KelSelection, KelSelectionUI>();
    registerComponentUI<KelHover, KelHoverUI>();
    registerComponentUI<KelPacket, KelDualUI<KelSvgPacketUI, KelPacketUI>>();
    registerComponentUI<KelFlag, KelFlagUI>();
    registerComponentUI<KelParameterLabel, KelParameterLabelUI>();
    // The browsers' column lists and their column view.
    using BrowserList = KelBrowser::ListType;
    registerComponentUI<BrowserList, KelBrowserListUI>();
    registerComponentUI<vardun::tavik::components::ColumnView<BrowserList>,
                        vardun::tavik::components::ui::basic::BasicColumnViewUI<vardun::tavik::components::ColumnView<BrowserList>>>();
}

void KelLookAndFeel::installProcessorUIs(KelLookAndFeel& lookAndFeel)
{
    for (const ProcessorLook& look : processorLooks())
        look.installDelegate(lookAndFeel);
}

}  // namespace kel::gui::components::ui
