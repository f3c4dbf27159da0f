// What a node and its knobs say: a knob's value text follows its parameter whoever moved it (the
// hosted plug-in itself, the host from another thread), and a hosted plug-in that could not be
// loaded says why under its node and when its editor button is pressed.

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "../circuit/ComponentSupport.h"
#include "ControllerSupport.h"
#include "gui/CircuitViewBuilder.h"
#include "gui/PlacementFinder.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "platform/vst2/Vst2.h"
#include "processing/Plugin.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/PluginAdapter.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/pluginTypes/VSTPluginImpl.h"
#include "support/Pump.h"
#include "support/ScriptedDialogs.h"

using namespace kel::gui;
using namespace kel::gui::components;
using corvane::test::contentOf;
namespace fs = std::filesystem;
namespace vst2 = platform::vst2;

namespace {

using Knob = KelConcreteParameter<contollerTypes::StdKnob>;

constexpr int kAutomateCommand = 1;  // the test effect sets a parameter and tells the host

std::string hostingTest()
{
    return std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingTest.so";
}

class NodeTexts : public ::testing::Test, public corvane::test::ControllerFixture {
protected:
    KelProcessorNode::Ptr addPlugin(const std::string& location)
    {
        ::processing::PluginInfo info;
        info.location = location;
        info.plugin_type = kel::processing::kFormatVst2;
        auto node = getComponentFactory(view).getPluginCreator()(view, info);
        if (node)
            control().addNode(view, node);
        return node;
    }
    std::shared_ptr<Knob> knobNamed(const std::string& name) const
    {
        for (const auto& knob : contentOf<Knob>(*view))
            if (knob->getName() == name)
                return knob;
        return nullptr;
    }
};

vst2::AEffect* effectOf(const std::shared_ptr<kel::processing::IProcessor>& model)
{
    auto adapter = std::dynamic_pointer_cast<kel::processing::PluginAdapter>(model);
    auto plugin = adapter ? std::dynamic_pointer_cast<kel::processing::Plugin>(adapter->getProcessor()) : nullptr;
    auto impl = plugin ? std::dynamic_pointer_cast<kel::processing::VSTPluginImpl>(plugin->getImpl()) : nullptr;
    return impl ? impl->getEffect() : nullptr;
}

}  // namespace

TEST_F(NodeTexts, AKnobShowsThePluginsOwnTextAfterEveryChangeWhoeverMadeIt)
{
    auto node = addPlugin(hostingTest());
    ASSERT_NE(node, nullptr);
    auto gain = knobNamed("Gain");
    ASSERT_NE(gain, nullptr) << "the plug-in's first parameter comes as a knob";
    EXPECT_EQ(gain->getLowerFlagText(), "0.500");
    auto* effect = effectOf(getModelObject<kel::processing::IProcessor>(view, node));
    ASSERT_NE(effect, nullptr);

    // The plug-in moves its own parameter (as its editor does) on the window thread: at once.
    effect->dispatcher(effect, vst2::effVendorSpecific, kAutomateCommand, 0, nullptr, 0.8f);
    EXPECT_EQ(gain->getLowerFlagText(), "0.800");
    EXPECT_NEAR(gain->getRangeModel()->getValue(), 0.8, 1e-6);

    // The same from another thread (a plug-in's own worker): the knob follows at the updater's tick.
    std::thread([effect] { effect->dispatcher(effect, vst2::effVendorSpecific, kAutomateCommand, 0, nullptr, 0.25f); })
        .join();
    EXPECT_TRUE(corvane::test::pumpUntil([&] { return gain->getLowerFlagText() == "0.250"; }, 2000))
        << gain->getLowerFlagText();

    // The host moves it through the model (a script, automation): the plug-in's text again.
    auto parameter = getModelObject<kel::processing::IParameter>(view, gain);
    parameter->setValue(0.125f);
    EXPECT_EQ(gain->getLowerFlagText(), parameter->getDisplay());
    EXPECT_EQ(gain->getLowerFlagText(), "0.125");
}

TEST_F(NodeTexts, APluginThatCouldNotBeLoadedSaysWhyOnItsNodeAndAtItsEditorButton)
{
    // A circuit with the plug-in, saved while the module was there, read after it went.
    const fs::path folder = fs::temp_directory_path() / ("corvane-node-texts-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string module = (folder / "vanishing.so").string();
    fs::copy_file(hostingTest(), module, fs::copy_options::overwrite_existing);
    std::string chunk;
    {
        kel::processing::CorvanePlug writer;
        writer.open();
        auto controller = writer.getModelController();
        auto plugin = controller->createProcessor("kel.processing.vst2x.Plugin('" + module + "')", false);
        ASSERT_NE(plugin, nullptr);
        controller->connectNodes(controller->getEntry(0), plugin->getInput(0));
        void* data = nullptr;
        const auto size = writer.getChunk(&data);
        ASSERT_GT(size, 0);
        chunk.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }
    fs::remove_all(folder);

    corvane::test::ScriptedDialogs::Scope dialogs;
    ASSERT_EQ(plug.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), 3),
              static_cast<std::int32_t>(chunk.size()));
    window->setSize(800, 600);
    window->validate();
    const auto added = CircuitViewBuilder::showMissing(view, PlacementFinder::visibleArea(*view));
    ASSERT_EQ(added.nodes, 1);
    const auto nodes = contentOf<KelProcessorNode>(*view);
    ASSERT_EQ(nodes.size(), 1u);
    const auto node = nodes[0];
    const auto model = getModelObject<kel::processing::IProcessor>(view, node);
    const std::string status = model->getStatusText();
    EXPECT_NE(status.find("could not load"), std::string::npos) << status;
    EXPECT_NE(status.find(module), std::string::npos) << status;
    EXPECT_EQ(node->getLowerFlagText(), status) << "the node shows why it is silent";

    // Its editor button opens nothing and says the same in the status bar.
    control().togglePluginEditor(view, node);
    EXPECT_EQ(view->getStatusMessage(), status);
    EXPECT_TRUE(dialogs->requests().empty());
}

namespace {

/// A processor that tells its status as a bridge's watcher or a channel's reader does: from a
/// thread of its own.
class Talking : public ::processing::ProcessAdapter {
public:
    explicit Talking(const std::shared_ptr<kel::processing::IHostInfo>& host) : ProcessAdapter(host, 1, 1) {}
    void process(int) override {}
    std::string getText() const override { return m_text; }
    void say(const std::string& text)
    {
        const std::string old = m_text;
        m_text = text;
        firePropertyChanged("status message", old, text);
    }

private:
    std::string m_text;
};

}  // namespace

TEST_F(NodeTexts, AStatusTextReachesTheNodeOnTheWindowThreadWhateverThreadSentIt)
{
    auto talking = std::make_shared<Talking>(model().getHostInfo());
    auto processor = kel::processing::ProcessorAdapter::create(talking);
    auto node = KelConcreteProcessor<processorTypes::Volume>::create();
    view->addAtZOrder(node, 4.0f, false);
    ASSERT_TRUE(map().registerPair(node, processor));
    talking->say("waiting for the sender");
    control().prepareComponent(view, node);
    EXPECT_EQ(node->getLowerFlagText(), "waiting for the sender") << "the text it had when it was shown";

    std::thread([talking] { talking->say("bridge gone"); }).join();
    EXPECT_EQ(node->getLowerFlagText(), "waiting for the sender") << "another thread's text waits for the window thread";
    EXPECT_TRUE(corvane::test::pumpUntil([&] { return node->getLowerFlagText() == "bridge gone"; }, 2000))
        << node->getLowerFlagText();

    talking->say("");  // on the window thread: at once, also an empty text
    EXPECT_EQ(node->getLowerFlagText(), "");
}
