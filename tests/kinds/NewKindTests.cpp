// A built-in kind of the test tree's own (kinds/Inverter.*), filed through its two rows only
// (kinds/InverterKind.cpp): the engine makes and archives it, the editor's factory, names, help text
// and look know it, the scene browser lists it, a real click adds it with its default knob, and the
// module's state keeps it.

#include <algorithm>
#include <cstring>
#include <string>
#include <typeindex>
#include <vector>

#include "gui/KelBrowserCircuit.h"
#include "gui/ViewFactory.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/browsers/ProcessorDescriptions.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/ProcessorLooks.h"
#include "gui/components/circuit/ui/KelProcessorNodeUI.h"
#include "gui/components/circuit/ui/svg/KelDualUI.h"
#include "gui/components/circuit/ui/svg/KelSvgProcessorUI.h"
#include "gui/components/circuit/view/HelpTexts.h"
#include "kinds/InverterKind.h"
#include "processing/concreteAdapter/BuiltinRegistration.h"
#include "processing/model/ModelFactory.h"
#include "processing/parameter/Parameter.h"
#include "support/FakeHostInfo.h"
#include "vardun/tavik/resources/IResourceManager.h"
// Last: it brings Xlib, whose macros would clash with names of the delegates above.
#include "browsers/BrowserSupport.h"

namespace kinds_test {

namespace {

using browsers_test::OpenSceneBrowserFixture;
using InverterNode = kel::gui::components::KelConcreteProcessor<InverterLook>;
namespace gc = kel::gui::components;

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(NewKind, ItsTwoRowsFileItWithTheEngineAndTheEditor)
{
    ASSERT_TRUE(fileInverterKind());

    // The engine: made, named, archived, and found by its row's name and class.
    auto made = kel::processing::ModelFactory::instance().create("kel.processing.internal.Inverter",
                                                                 std::make_shared<corvane::test::FakeHostInfo>());
    ASSERT_TRUE(std::dynamic_pointer_cast<Inverter>(made)) << "the factory made no Inverter";
    std::vector<std::string> archived;
    kel::processing::ModelFactory::instance().getArchiveTypes(archived);
    EXPECT_TRUE(contains(archived, "internal.Inverter")) << "the state's class table misses the kind";
    const ::processing::BuiltinKind* row = ::processing::findBuiltinKind("internal.Inverter");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row, ::processing::findBuiltinKind(::processing::builtinKey<Inverter>()));
    EXPECT_EQ(::processing::addBuiltinKind(::processing::BuiltinKind::plain<Inverter>("internal", "Inverter")), 0)
        << "a second row of one name must be refused";

    // The editor: the view key is the engine's type name, the look row carries the tag's texts.
    std::vector<std::string> keys;
    kel::gui::ViewFactory::instance().getTypeNames(keys);
    EXPECT_TRUE(contains(keys, "internal.Inverter"));
    const auto node = kel::gui::ViewFactory::instance().createView("kel.gui.internal.Inverter");
    ASSERT_TRUE(node);
    EXPECT_EQ(std::type_index(typeid(*node)), std::type_index(typeid(InverterNode)));
    const gc::ProcessorLook* look = gc::findProcessorLook(std::type_index(typeid(InverterNode)));
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->builtin, row);
    EXPECT_EQ(look->kind, "Inverter");
    EXPECT_EQ(gc::getProcessorDisplayName("Inverter"), "Signal Inverter");
    EXPECT_EQ(gc::getHelpText(typeid(InverterNode)), "Inverter");
    EXPECT_FALSE(gc::registerProcessorView<InverterLook>()) << "a second filing must change nothing";
}

class NewKindOnScreen : public OpenSceneBrowserFixture {
protected:
    void SetUp() override
    {
        // Before the fixture's look and feel files the kinds' images.
        ASSERT_TRUE(fileInverterKind());
        OpenSceneBrowserFixture::SetUp();
    }
};

TEST_F(NewKindOnScreen, theBrowserListsItAndARealClickAddsItWithItsLookKnobAndState)
{
    // Listed among the internal kinds, in the order of the type names.
    const auto internal = childNames(controller->getSections().internal);
    EXPECT_EQ(internal, (std::vector<std::string>{"ADSR Trigger", "Frequency Detector", "Input Step", "Input Switch",
                                                  "Signal Inverter", "Midi Receiver", "Output Step", "Output Switch",
                                                  "Pan", "Peak Tracker", "Volume"}));

    circuit->real = kel::gui::getBrowserCircuit();
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Plugins"));
    ASSERT_TRUE(clickEntry(2, "Internal"));
    ASSERT_TRUE(clickEntry(3, "Signal Inverter"));
    ASSERT_TRUE(pumpUntil([&] { return browser->getAddButton()->isEnabled(); })) << "selecting the kind armed nothing";
    clickButton(browser->getAddButton());
    ASSERT_TRUE(pumpUntil([&] { return circuit->calls.size() == 2; }))
        << "the add button added nothing; calls: " << circuit->calls.size();
    EXPECT_EQ(circuit->calls[0], "processor internal.Inverter");

    const auto shown = shownProcessors();
    ASSERT_EQ(shown.size(), 1u) << "not one node in the view";
    ASSERT_TRUE(shown[0].model) << "the node has no model";
    const auto inverter = std::dynamic_pointer_cast<Inverter>(shown[0].model->getProcessor());
    ASSERT_TRUE(inverter) << "the node's processor is no Inverter";
    EXPECT_TRUE(shown[0].inGraph);
    const auto& node = shown[0].node;
    EXPECT_EQ(std::type_index(typeid(*node)), std::type_index(typeid(InverterNode)));
    EXPECT_EQ(node->getName(), "Signal Inverter");
    EXPECT_EQ(node->getTooltipText(), "turns the signal over");
    EXPECT_EQ(node->getOutputPorts().size(), 1u) << "an audio kind shows its output";

    // Its look: the circuit look and feel makes the delegate its row filed (the SVG one over the drawn
    // one, which shows the row's image).
    const auto lookAndFeel = gc::ui::KelLookAndFeel::create();
    const auto delegate = lookAndFeel->createComponentUI<InverterNode>();
    ASSERT_TRUE(delegate) << "the look and feel has no delegate for the kind";
    EXPECT_EQ(std::type_index(typeid(*delegate)),
              std::type_index(typeid(gc::ui::KelDualUI<gc::ui::KelSvgProcessorUI, gc::ui::KelProcessorNodeUI<InverterNode>>)));
    EXPECT_EQ(gc::ui::KelProcessorNodeUI<InverterNode>::getImageKey(), "Inverter.image");
    EXPECT_TRUE(vardun::tavik::getResourceManager()->getImage("Inverter.image", vardun::tavik::Dimension(0, 0)))
        << "the row's image is not filed";

    // The row's default knob: parameter 0, "Depth".
    std::vector<std::string> knobs;
    for (const auto& child : view->getContentPanel()->getComponents())
        if (const auto knob = std::dynamic_pointer_cast<gc::KelParameter>(child.get()))
            knobs.push_back(knob->getName());
    EXPECT_EQ(knobs, std::vector<std::string>{"Depth"});

    // The module's state keeps it: a second instance reads it back with its value.
    inverter->getParameter(0)->setValue(0.25f);
    void* data = nullptr;
    const std::int32_t size = instance->getChunk(&data, false);
    ASSERT_GT(size, 0);
    std::string chunk(static_cast<const char*>(data), static_cast<std::size_t>(size));
    auto other = std::make_unique<Instance>(&hostCallback);
    ASSERT_EQ(other->setChunk(chunk.data(), size, false), size) << "the chunk was refused";
    std::shared_ptr<Inverter> read;
    for (const auto& object : other->getGraph()->getOwnedObjects())
        if (auto found = std::dynamic_pointer_cast<Inverter>(object))
            read = found;
    ASSERT_TRUE(read) << "the read state holds no Inverter";
    EXPECT_FLOAT_EQ(read->getParameter(0)->getValue(), 0.25f);
    other->close();
}

}  // namespace

}  // namespace kinds_test
