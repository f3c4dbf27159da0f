// The SVG delegates on components outside a window: what a document of the default style gives a
// node (size, image child, menus, the knob's widget, an IO's text and active mark), and that every
// test style with a fault, and a type name that would leave the style folder, end in the drawn look.

#include <functional>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StyleFolders.h"
#include "com/Settings.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/ui/KelIOUI.h"
#include "gui/components/circuit/ui/KelParameterUI.h"
#include "gui/components/circuit/ui/KelProcessorNodeUI.h"
#include "gui/components/circuit/ui/svg/KelDualUI.h"
#include "gui/components/circuit/ui/svg/KelSvgIOUI.h"
#include "gui/components/circuit/ui/svg/KelSvgKnobUI.h"
#include "gui/components/circuit/ui/svg/KelSvgPacketUI.h"
#include "gui/components/circuit/ui/svg/KelSvgPluginUI.h"
#include "gui/components/circuit/ui/svg/KelSvgProcessorUI.h"
#include "gui/components/circuit/view/HelpTexts.h"
#include "gui/components/circuit/view/KelMenuLabel.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/svg/graphicElements/content/Text.h"

namespace {

namespace kc = kel::gui::components;
namespace kui = kel::gui::components::ui;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::SvgComponent;

using Volume = kc::KelConcreteProcessor<kc::processorTypes::Volume>;
using Plugin = kc::KelConcreteProcessor<kc::processorTypes::Plugin>;
using Knob = kc::KelConcreteParameter<kc::contollerTypes::StdKnob>;
using Input = kc::KelConcreteIO<kc::ioTypes::Input>;

/// As the component factory makes it: with its type name.
std::shared_ptr<Volume> makeVolume()
{
    auto volume = Volume::create();
    volume->setTypeName("kel.gui.internal.Volume");
    return volume;
}

// The document is looked up by type name, as the path check in the first test shows, so the name
// is set before a delegate is installed. A caller that wants another document changes the name
// before calling install.
std::shared_ptr<Plugin> makePlugin()
{
    auto plugin = Plugin::create();
    plugin->setTypeName("kel.gui.vst2x.Plugin");
    return plugin;
}

// A new fixture, and with it a new settings folder, is made for every test, so a style chosen in
// one does not carry over to the next. lookAndFeel starts out null, so a test calls useStyle
// before its first install.
class SvgDocuments : public ::testing::Test {
protected:
    /// Installs the look and feel's delegate for the component's class on it; the delegate actually serving.
    template <class T>
    std::shared_ptr<vardun::tavik::components::ui::AComponentUI> install(const std::shared_ptr<T>& component)
    {
        // The component is asked for its delegate rather than the test naming one, so the choice
        // between SVG and drawn look is made by the code under test. The result is read back
        // through getUI.
        component->setUI(component->createUI(lookAndFeel));
        auto dual = std::dynamic_pointer_cast<kui::AKelDualUI>(component->getUI());
        EXPECT_NE(dual, nullptr);
        // The expectation above does not stop the test, so a delegate that is not a dual one gives
        // null here. The callers' casts and checks then fail on that null instead of dereferencing
        // it.
        return dual ? dual->getActiveUI() : nullptr;
    }
    void useStyle(const std::string& style)
    {
        // The style is switched before the look and feel is made, so nothing the new one reads
        // while it is being made comes from the previous style. Components installed earlier keep
        // the delegates they have.
        styles.use(style);
        lookAndFeel = corvane::test::freshLookAndFeel();
    }
    // Looks at direct children only, not at deeper levels. A component that is not a container
    // gives an empty list, the same as a container without images.
    static std::vector<SvgComponent::Ptr> imagesOf(const AComponent& component)
    {
        std::vector<SvgComponent::Ptr> images;
        if (auto container = dynamic_cast<const vardun::tavik::components::AContainer*>(&component))
            for (const auto& child : container->getComponents())
                if (auto image = std::dynamic_pointer_cast<SvgComponent>(child.get()))
                    images.push_back(image);
        return images;
    }
    // Flattens a popup menu into strings that can be compared in one go. A label is put in
    // brackets, so a heading reads "[Volume]" and an entry reads "remove". Children of other kinds
    // are skipped, and a component without a menu gives an empty list.
    static std::vector<std::string> menuRows(const AComponent& component)
    {
        std::vector<std::string> rows;
        const auto menu = component.getComponentPopupMenu();
        if (!menu)
            return rows;
        for (const auto& child : menu->getComponents()) {
            if (auto label = std::dynamic_pointer_cast<kc::KelMenuLabel>(child.get()))
                rows.push_back("[" + label->getText() + "]");
            else if (auto item = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(child.get()))
                rows.push_back(item->getText());
        }
        return rows;
    }

    // Members are destroyed in reverse order, so the fixture lets go of its look and feel before
    // this one resets the settings and removes the folder. Keep this declaration first.
    corvane::test::StyleFolders styles;
    std::shared_ptr<kui::KelLookAndFeel> lookAndFeel;
};

TEST_F(SvgDocuments, aDefaultStyleNodeIsItsDocumentWithOneImageChildAndTheMenuOfItsKind)
{
    useStyle("default");
    // Read after useStyle, because the expected paths below are those of the style in use.
    const std::string folder = com::Settings::instance().getStylePath();
    // What one component should look like once installed. The size stands for both width and
    // height, and the menu is written the way menuRows returns it.
    struct Row {
        std::shared_ptr<kc::KelComponent> component;
        std::string document;
        double size;
        std::vector<std::string> menu;
    };
    auto volume = makeVolume();
    volume->setName("Volume");
    auto plugin = Plugin::create();
    plugin->setName("3BandEQ");
    plugin->setTypeName("kel.gui.vst2x.Plugin");
    auto input = Input::create();
    auto packet = kc::KelPacket::create();
    packet->setName("Packet");
    const Row rows[] = {
        // As the drawn delegates have them; outside a circuit there is no processor to show.
        {volume, "kel.gui.internal.Volume.svg", 60, {"[Volume]", "remove"}},
        {plugin, "kel.gui.vst2x.Plugin.svg", 60, {"[3BandEQ]", "remove"}},
        {input, "kel.gui.io.Input.svg", 24, {"[KelInput]"}},
        {packet, "kel.gui.internal.Packet.svg", 60, {"[Packet]", "rename...", "unpack"}},
    };
    // The tooltips are noted before any delegate is installed, since an install may fill in an
    // empty one. The address serves as the key. It stays valid and unique because the rows hold
    // the components.
    std::map<const void*, std::string> tooltips;
    for (const Row& row : rows)
        tooltips[row.component.get()] = row.component->getTooltipText();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.document);
        // The packet's dual delegate is put together by hand, with the SVG delegate and a drawn
        // one as its two sides. The other components choose theirs through createUI.
        if (auto p = std::dynamic_pointer_cast<kc::KelPacket>(row.component))
            p->setUI(kui::KelDualUI<kui::KelSvgPacketUI, kui::KelProcessorNodeUI<Volume>>::create());
        else
            row.component->setUI(row.component->createUI(lookAndFeel));
        const auto active = std::dynamic_pointer_cast<kui::AKelDualUI>(row.component->getUI())->getActiveUI();
        EXPECT_NE(std::dynamic_pointer_cast<kui::KelSvgNodeUI>(active), nullptr) << "the SVG delegate serves";
        std::string path;
        row.component->getClientProperty(kui::KelSvgComponentUI::kSvgPathKey, path);
        EXPECT_EQ(path, folder + "/" + row.document);
        EXPECT_EQ(row.component->getWidth(), row.size);
        EXPECT_EQ(row.component->getHeight(), row.size);
        const auto images = imagesOf(*row.component);
        // This has to stop the test, as front() on an empty list is undefined.
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images.front()->getLocation(), vardun::tavik::Point2D(0, 0));
        EXPECT_EQ(images.front()->getWidth(), row.size);
        EXPECT_EQ(menuRows(*row.component), row.menu);
        if (tooltips.at(row.component.get()).empty()) {
            // typeid on the dereferenced pointer gives the class of the object itself, not
            // KelComponent, so the help text is that of the concrete type.
            EXPECT_EQ(row.component->getTooltipText(), kc::getHelpText(typeid(*row.component))) << "the class's help text";
        } else {
            EXPECT_EQ(row.component->getTooltipText(), tooltips.at(row.component.get())) << "a tooltip is kept";
        }

        // Installed again: still one image; uninstalled: none, the size stays.
        row.component->getUI()->installUI(*row.component);
        EXPECT_EQ(imagesOf(*row.component).size(), 1u);
        row.component->getUI()->uninstallUI(*row.component);
        EXPECT_TRUE(imagesOf(*row.component).empty());
        EXPECT_EQ(row.component->getWidth(), row.size);
    }
    // The node's radius is half its core's width: a core of radius 20 with a stroke of 2.
    volume->setUI(volume->createUI(lookAndFeel));
    // The loop left the volume uninstalled, hence the new delegate, and the image is laid out
    // before the radius is read. The core is 2 * 20 + 2 = 42 wide, and half of that is 21. The
    // tolerance of 0.5 still rejects 20, the radius without the stroke.
    imagesOf(*volume).front()->doLayout();
    EXPECT_NEAR(volume->getRadius(), 21, 0.5);
}

TEST_F(SvgDocuments, everyFaultyStyleAndAnOutsideTypeNameEndInTheDrawnLook)
{
    // One fault and the component kind it hits. make is a factory because each row needs two
    // separate components, one for the default style and one for the faulty style, so nothing from
    // the first install can reach the second.
    struct Row {
        const char* style;
        std::function<std::shared_ptr<kc::KelNode>()> make;
        std::function<bool(const std::shared_ptr<vardun::tavik::components::ui::AComponentUI>&)> isDrawn;
        std::function<bool(const std::shared_ptr<vardun::tavik::components::ui::AComponentUI>&)> isSvg;
    };
    // A null delegate fails these casts, so an install that yields nothing counts as neither drawn
    // nor SVG and fails the row.
    auto drawnProcessor = [](const auto& ui) { return std::dynamic_pointer_cast<kui::KelProcessorNodeUI<Volume>>(ui) != nullptr; };
    auto svgProcessor = [](const auto& ui) { return std::dynamic_pointer_cast<kui::KelSvgProcessorUI>(ui) != nullptr; };
    auto drawnPlugin = [](const auto& ui) {
        return std::dynamic_pointer_cast<kui::KelProcessorNodeUI<Plugin>>(ui) != nullptr;
    };
    auto svgPlugin = [](const auto& ui) { return std::dynamic_pointer_cast<kui::KelSvgPluginUI>(ui) != nullptr; };
    const Row rows[] = {
        {"no-corona", [] { return makeVolume(); }, drawnProcessor, svgProcessor},
        {"two-knobs", [] { return Knob::create(); },
         [](const auto& ui) { return std::dynamic_pointer_cast<kui::KelParameterUI<kc::contollerTypes::StdKnob>>(ui) != nullptr; },
         [](const auto& ui) { return std::dynamic_pointer_cast<kui::KelSvgKnobUI>(ui) != nullptr; }},
        {"no-pressed", [] { return makePlugin(); }, drawnPlugin, svgPlugin},
        {"no-button", [] { return makePlugin(); }, drawnPlugin, svgPlugin},
        {"two-buttons", [] { return makePlugin(); }, drawnPlugin, svgPlugin},
        {"malformed", [] { return Input::create(); },
         [](const auto& ui) { return std::dynamic_pointer_cast<kui::KelIOUI<kc::ioTypes::Input>>(ui) != nullptr; },
         [](const auto& ui) { return std::dynamic_pointer_cast<kui::KelSvgIOUI>(ui) != nullptr; }},
        {"default",
         [] {
             // Joined like the other paths, this name gives styles/default/../x.svg, which is
             // styles/x.svg. That file is a copy of the Volume document, so a missing or malformed
             // file cannot be the reason for the drawn look.
             auto volume = makeVolume();
             volume->setTypeName("../x");  // styles/x.svg exists and is well formed
             return volume;
         },
         drawnProcessor, svgProcessor},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        // The same kind is drawn from SVG in the default style.
        useStyle("default");
        auto control = row.make();
        // This row's factory sets the outside name, which would spoil the comparison, so the
        // ordinary name is put back for the first half. Both halves of the row then run in the
        // default style and differ only in the type name.
        if (std::string(row.style) == "default")
            control->setTypeName("kel.gui.internal.Volume");
        EXPECT_TRUE(row.isSvg(install(control)));

        useStyle(row.style);
        auto node = row.make();
        const auto active = install(node);
        EXPECT_TRUE(row.isDrawn(active));
        EXPECT_TRUE(imagesOf(*node).empty()) << "no image child is left behind";
        // The drawn delegate gives the node its radius through the dual delegate.
        EXPECT_GT(node->getRadius(), 0);
        EXPECT_EQ(node->getRadius(), std::dynamic_pointer_cast<kui::KelNodeUI>(active)->getRadius(*node));
    }
}

// The delegate is installed directly instead of through the dual one. There the same fault ends in
// the drawn look, and the exception's text would not reach the test.
TEST_F(SvgDocuments, aMissingElementNamesTheDocumentAndTheElement)
{
    useStyle("no-corona");
    auto volume = makeVolume();
    const auto svg = kui::KelSvgProcessorUI::create();
    try {
        svg->installUI(*volume);
        // Reached only when nothing was thrown. Without it, an install that wrongly succeeds would
        // pass unnoticed.
        ADD_FAILURE() << "installed without a corona";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  com::Settings::instance().getStylePath() + "/kel.gui.internal.Volume.svg: missing #corona element");
    }
    try {
        // This delegate was never installed, so it has no image to search, and asking it for an
        // element has to throw rather than return a null.
        kui::KelSvgProcessorUI::create()->getDummyById("#core");
        ADD_FAILURE() << "a proxy without a document";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "KelSvgNodeUI: missing image component");
    }
}

TEST_F(SvgDocuments, aPluginDocumentWithoutOrWithTwoEditorButtonsIsRefusedWithItsText)
{
    const struct {
        const char* style;
        const char* text;
    } rows[] = {
        {"no-button", "KelSvgPluginUI no tavik-button defined"},
        {"two-buttons", "KelSvgPluginUI more than one tavik-button defined"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        useStyle(row.style);
        auto plugin = makePlugin();
        try {
            kui::KelSvgPluginUI::create()->installUI(*plugin);
            ADD_FAILURE() << "installed";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), row.text);
        }
    }
    // The same document with exactly one button installs.
    useStyle("default");
    // Shows that the refusals above come from the number of buttons and not from installing the
    // delegate without its dual. Both temporaries live until the call has ended.
    EXPECT_NO_THROW(kui::KelSvgPluginUI::create()->installUI(*makePlugin()));
}

TEST_F(SvgDocuments, theSvgKnobTurnsTheWidgetsModelAndAFallbackOrUninstallKeepsTheWidget)
{
    useStyle("default");
    auto knob = Knob::create();
    // Fetched before the install, so that the same widget can be followed as it leaves its parent
    // and comes back.
    const auto widget = knob->getKnob();
    const auto active = std::dynamic_pointer_cast<kui::KelSvgKnobUI>(install(knob));
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(widget->getParent(), nullptr) << "the document's knob takes the widget's place";
    ASSERT_NE(active->getKnob(), nullptr);
    const auto model = active->getKnob()->getModel<vardun::tavik::components::DefaultBoundedRangeModel>();
    ASSERT_NE(model, nullptr);
    model->setValue(0.4);
    EXPECT_DOUBLE_EQ(knob->getRangeModel()->getValue(), 0.4) << "the proxy edits the widget's own model";
    // The knob was given no name, so its heading is an empty pair of brackets.
    EXPECT_EQ(menuRows(*knob), (std::vector<std::string>{"[]", "remove"})) << "the drawn knob's menu";
    EXPECT_EQ(active->getCore(), active->getDummyById("#corona-knob")) << "connections start on the knob's corona";

    knob->getUI()->uninstallUI(*knob);
    // Uninstalling has to hand the widget back to the knob, or the drawn look would have nothing
    // to show. Centring is checked horizontally only: in a knob 60 wide, a widget 40 wide would
    // sit at x = 10, as 10 + 20 = 30.
    EXPECT_EQ(widget->getParent(), std::static_pointer_cast<vardun::tavik::components::AContainer>(knob));
    EXPECT_EQ(widget->getLocation().x + widget->getWidth() * 0.5, knob->getWidth() * 0.5) << "centred again";

    useStyle("two-knobs");
    auto fallen = Knob::create();
    // The returned delegate is not needed here. What counts is that the failed SVG install left
    // the widget in the knob and visible.
    install(fallen);
    EXPECT_EQ(fallen->getKnob()->getParent(), std::static_pointer_cast<vardun::tavik::components::AContainer>(fallen));
    EXPECT_TRUE(fallen->getKnob()->isVisible());
}

TEST_F(SvgDocuments, anIoShowsItsTextAndItsActiveMarkAsTheFlagsChange)
{
    useStyle("default");
    auto input = Input::create();
    // Set before the install, so the first text check covers what the install itself shows. The
    // later call covers a change on an installed port.
    input->setDisplayText("2");
    const auto active = std::dynamic_pointer_cast<kui::KelSvgIOUI>(install(input));
    ASSERT_NE(active, nullptr);
    // The graph and both elements are fetched once and used to the end of these checks, so the
    // changes must show in the same elements, not in a rebuilt image.
    const auto graph = active->getImageComponent()->getSceneGraph();
    const auto text = std::dynamic_pointer_cast<vardun::tavik::svg::graphicElements::Text>(
        graph->getElementById(kui::KelSvgIOUI::kDisplayId));
    const auto mark = graph->getElementById(kui::KelSvgIOUI::kActiveId);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(text->getText(), "2");
    EXPECT_FALSE(graph->isVisible(mark));

    input->setFlag(1, true);
    EXPECT_TRUE(graph->isVisible(mark));
    input->setFlag(3, true);
    EXPECT_TRUE(graph->isVisible(mark)) << "another bit leaves the mark";
    // Bit 3 is still set at this point, so the flags go from 10 to 8, and the mark must follow bit
    // 1 alone.
    input->setFlag(1, false);
    EXPECT_FALSE(graph->isVisible(mark));
    // The characters "nbsp;" come out as one blank. The ordinary space before them stays, which
    // makes two blanks between the letters.
    input->setDisplayText("a nbsp;b");
    EXPECT_EQ(text->getText(), "a  b");

    // A port that is active before its look is installed (a switch's position when the editor
    // opens again) is marked from the start; another bit alone is not the mark.
    for (const auto& [flags, shown] : {std::pair{1u << 1, true}, std::pair{1u << 3, false}}) {
        auto marked = Input::create();
        // setFlag takes a bit's index, not a mask, so the mask is taken apart: 1u << 1 is 2 and
        // sets index 1, 1u << 3 is 8 and sets index 3. All flags are set before the install below,
        // which is the case being checked.
        for (unsigned bit = 0; bit < 32; ++bit)
            if ((flags >> bit) & 1u)
                marked->setFlag(bit, true);
        const auto ui = std::dynamic_pointer_cast<kui::KelSvgIOUI>(install(marked));
        ASSERT_NE(ui, nullptr);
        const auto markedGraph = ui->getImageComponent()->getSceneGraph();
        EXPECT_EQ(markedGraph->isVisible(markedGraph->getElementById(kui::KelSvgIOUI::kActiveId)), shown)
            << "flags " << flags;
    }
}

}  // namespace
