// New elements in the circuit window as a user meets them (800 x 600, the circuit look and feel):
// each addition lands whole inside the visible part, labels included, clear of what is there; a
// newly added node comes selected and its (e) button, pressed through XTest, opens the editor at
// once; a circuit read without its view part shows every node and connection. Pictures go to
// build/screenshots/controller/.

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CircuitWindowsSupport.h"
#include "gui/CircuitViewBuilder.h"
#include "gui/KelBrowserCircuit.h"
#include "gui/PlacementFinder.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "gui/components/circuit/ui/svg/KelSvgComponentUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "gui/components/editors/KelPluginEditor.h"
#include "plugin/instance/CorvaneEditor.h"
#include "processing/graph/Graph.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"
#include "processing/model/ProcessorAdapter.h"
#include "support/Boxes.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"

namespace circuitwindows_test {
namespace {

using kel::gui::PlacementFinder;

using corvane::test::apart;
using corvane::test::inside;

template <class T>
std::vector<std::shared_ptr<T>> shown(const kc::KelCircuidView& view)
{
    std::vector<std::shared_ptr<T>> found;
    for (const auto& child : view.getContentPanel()->getComponents())
        if (auto component = std::dynamic_pointer_cast<T>(child.get()); component && component->isVisible())
            found.push_back(component);
    return found;
}

class Placement : public CircuitWindows {
protected:
    void SetUp() override
    {
        CircuitWindows::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        pumpFor(100);
    }

    /// The entries along the top and the exits near the bottom, as the editor lays them out.
    void addIOComponents()
    {
        kel::gui::IKelControl::Components entries;
        kel::gui::IKelControl::Components exits;
        control()->createIOComponents(view, entries, exits);
        kc::CorvaneEditor::ComponentList inputs;
        kc::CorvaneEditor::ComponentList outputs;
        for (const auto& entry : entries)
            inputs.push_back(std::dynamic_pointer_cast<kc::KelComponent>(entry));
        for (const auto& exit : exits)
            outputs.push_back(std::dynamic_pointer_cast<kc::KelComponent>(exit));
        const Rectangle area = visible();
        kc::CorvaneEditor::layoutIOs(inputs, outputs, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 20);
        m_ios.insert(m_ios.end(), inputs.begin(), inputs.end());
        m_ios.insert(m_ios.end(), outputs.begin(), outputs.end());
        for (std::size_t i = 0; i < inputs.size(); ++i)
            inputs[i]->setName("in " + std::to_string(i + 1));
        for (std::size_t i = 0; i < outputs.size(); ++i)
            outputs[i]->setName("out " + std::to_string(i + 1));
    }

    Rectangle visible() const { return PlacementFinder::visibleArea(*view); }

    /// The selection's members and the flags that name them: what one addition brought.
    Rectangle selectedGroup() const
    {
        PlacementFinder::Components group;
        for (const auto& member : view->getSelection()->getMembers())
            if (auto live = member.lock())
                group.push_back(live);
        return PlacementFinder::groupBounds(*view, group);
    }

    void picture(const std::string& name)
    {
        const std::string folder = std::string(CORVANE_SCREENSHOT_DIR) + "/../controller";
        std::filesystem::create_directories(folder);
        pumpFor(150);
        bool settled = false;
        const auto image = capture::settledCapture(display, capture::nativeWindowId(frame), [] { pumpFor(60); }, settled);
        ASSERT_TRUE(image) << "no capture of " << name;
        ASSERT_EQ(cairo_surface_write_to_png(image->getCairoSurface(), (folder + "/" + name).c_str()), CAIRO_STATUS_SUCCESS);
    }

    /// A state of entry -> Volume -> Pan -> exit with host parameter 0 driving the Volume through an
    /// inverse operator held by the graph, written by an instance that never had a view: its view
    /// part is empty.
    static std::string viewlessChunk()
    {
        Instance writer(&hostCallback);
        writer.open();
        auto controller = writer.getModelController();
        auto volume = controller->createProcessor("kel.processing.internal.Volume", false);
        auto pan = controller->createProcessor("kel.processing.internal.Pan", true);
        controller->connectNodes(controller->getEntry(0), volume->getInput(0));
        controller->connectNodes(volume->getOutput(0), pan->getInput(0));
        kel::processing::ModelObject::ParameterList parameters;
        volume->getParameters("*", parameters);
        auto link = controller->connectParameters(controller->getHostParameter(0), parameters.at(0));
        controller->addOperator(link, "Inverse Operator");
        // Kept by the graph itself, as a state written without model objects holds it.
        auto model = std::dynamic_pointer_cast<kel::processing::ParameterConnection>(link);
        writer.getGraph()->getParameterConnections().insert(model->getConnection());
        void* data = nullptr;
        const auto size = writer.kel::processing::CorvanePlug::getChunk(&data);
        std::string chunk = size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
        writer.close();
        return chunk;
    }

    std::vector<std::shared_ptr<kc::KelComponent>> m_ios;
};

/// The node's (e) button of its drawn document.
std::shared_ptr<tc::AComponent> editorButtonOf(const kc::KelProcessorNode::Ptr& node)
{
    std::shared_ptr<tc::ui::AComponentUI> ui = node->getUI();
    if (const auto dual = std::dynamic_pointer_cast<kc::ui::AKelDualUI>(ui))
        ui = dual->getActiveUI();
    const auto drawn = std::dynamic_pointer_cast<kc::ui::KelSvgComponentUI>(ui);
    if (!drawn || !drawn->getImageComponent())
        return nullptr;
    std::vector<tc::SvgComponent::DummyPtr> buttons;
    drawn->getImageComponent()->getDummiesByClass(".tavik-button", buttons);
    return buttons.size() == 1 ? buttons.front() : nullptr;
}

}  // namespace

TEST_F(Placement, everyAddedElementLandsWholeInsideTheWindowClearOfTheOthers)
{
    addIOComponents();
    ASSERT_GE(visible().getWidth(), 700);
    ASSERT_GE(visible().getHeight(), 450);
    auto& factory = kc::getComponentFactory(view);
    // What the user sees of each earlier addition: its components and the flags that name them.
    std::vector<std::pair<std::string, Rectangle>> earlier;
    for (const auto& io : m_ios)
        earlier.emplace_back(io->getName(), io->getBounds());
    const auto check = [&](const std::string& what) {
        SCOPED_TRACE(what);
        pumpFor(60);
        const Rectangle group = selectedGroup();
        ASSERT_TRUE(group.isSet());
        EXPECT_TRUE(inside(group, visible())) << group << " is not inside " << visible();
        std::vector<std::pair<std::string, Rectangle>> added;
        std::set<const tc::AComponent*> members;
        for (const auto& member : view->getSelection()->getMembers())
            if (auto live = member.lock()) {
                members.insert(live.get());
                added.emplace_back(live->getName(), live->getBounds());
            }
        for (const auto& flag : shown<kc::KelFlag>(*view))
            if (flag->getTarget() && members.count(flag->getTarget().get()) > 0)
                added.emplace_back("flag of " + flag->getTarget()->getName(), flag->getBounds());
        for (const auto& [name, box] : added)
            for (const auto& [otherName, other] : earlier)
                EXPECT_TRUE(apart(box, other)) << name << " " << box << " lies on " << otherName << " " << other;
        earlier.insert(earlier.end(), added.begin(), added.end());
        view->getSelection()->clear();  // the user's click on the empty circuit before the next one
    };
    // The README's first circuit has six elements; two more make the view fuller.
    for (const char* type : {"internal.Volume", "internal.Pan", "internal.InputStep(3,0)", "internal.Volume",
                             "internal.OutputSwitch"}) {
        control()->addNode(view, factory.getProcessorCreator(type)(view));
        check(type);
    }
    for (int host : {0, 1}) {
        control()->placeComponent(view, factory.getHostParameterCreator()(view, host));
        check("host parameter " + std::to_string(host));
    }
    // Every node, knob and flag of the circuit lies in the window.
    for (const auto& component : shown<kc::KelComponent>(*view))
        if (!std::dynamic_pointer_cast<kc::KelConnection>(component) && !std::dynamic_pointer_cast<kc::KelSelection>(component))
            EXPECT_TRUE(inside(component->getBounds(), visible())) << component->getName() << " " << component->getBounds();
    picture("placed-elements.png");
}

TEST_F(Placement, aNewlyAddedNodeComesSelectedAndItsEditorButtonOpensTheEditorAtOnce)
{
    const auto node = addPluginNode(std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingPrograms.so");
    ASSERT_TRUE(node);
    pumpFor(150);
    ASSERT_TRUE(view->getSelection()->isVisible()) << "a new node comes selected";
    const auto button = editorButtonOf(node);
    ASSERT_TRUE(button) << "the plug-in node has no drawn (e) button";
    const Point2D at = centreOnScreen(button);
    ASSERT_TRUE(inside(Rectangle(at.x, at.y, 0, 0), Rectangle(frame->getX(), frame->getY(), 800, 600)));
    picture("selected-plugin-node.png");

    clickAt(at);
    const auto editor = waitForWindow<kc::KelPluginEditor>(1000);
    ASSERT_TRUE(editor) << "the (e) button of the selected node opened no editor within 1 s";
    EXPECT_EQ(editor->getTitle(), node->getName() + " editor");
    // The selection still takes its drags: the button only took its own click.
    EXPECT_TRUE(view->getSelection()->isVisible());
    editor->close();
    EXPECT_TRUE(closes(editor));
}

TEST_F(Placement, aNodeUnderAReasonWiderThanTheWindowIsShownInSightWithIt)
{
    // A VST 3 module named by its .so instead of its bundle, in a folder of a long name: the node
    // has no ports and its reason is wider than the window.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("corvane-bare-" + std::to_string(::getpid()) + "-in-a-folder-with-a-long-name-as-installs-have");
    std::filesystem::create_directories(folder);
    struct Removal {
        std::filesystem::path folder;
        ~Removal() { std::filesystem::remove_all(folder); }
    } removal{folder};
    const std::string module = (folder / "gain.so").string();
    std::filesystem::copy_file(std::string(CORVANE_TEST_PLUGIN_DIR) + "/gain.vst3/Contents/x86_64-linux/gain.so", module,
                               std::filesystem::copy_options::overwrite_existing);
    std::string chunk;
    {
        Instance writer(&hostCallback);
        writer.open();
        writer.getModelController()->createProcessor("kel.processing.unknown-plugin.Plugin('" + module + "')", false);
        void* data = nullptr;
        const auto size = writer.kel::processing::CorvanePlug::getChunk(&data);
        ASSERT_GT(size, 0);
        chunk.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
        writer.close();
    }
    ASSERT_EQ(instance->kel::processing::CorvanePlug::setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), 3),
              static_cast<std::int32_t>(chunk.size()));
    addIOComponents();
    ASSERT_EQ(kel::gui::CircuitViewBuilder::showMissing(view, visible()).nodes, 1);
    const auto nodes = shown<kc::KelProcessorNode>(*view);
    ASSERT_EQ(nodes.size(), 1u);
    const auto status = std::dynamic_pointer_cast<kel::processing::IProcessor>(instance->getViewModelMap()->getModel(nodes[0]))
                            ->getStatusText();
    EXPECT_NE(status.find("add its .vst3 bundle"), std::string::npos) << status;
    EXPECT_EQ(nodes[0]->getLowerFlagText(), status);
    EXPECT_GT(PlacementFinder::groupBounds(*view, {nodes[0]}).getWidth(), visible().getWidth()) << "the reason is narrower";
    pumpFor(100);
    EXPECT_TRUE(inside(nodes[0]->getBounds(), visible())) << nodes[0]->getBounds() << " outside " << visible();
    picture("bare-vst3-node.png");
}

TEST_F(Placement, aCircuitWithoutItsViewPartShowsEveryNodeAndConnectionPairedWithTheGraph)
{
    const std::string chunk = viewlessChunk();
    ASSERT_FALSE(chunk.empty());
    ASSERT_EQ(instance->kel::processing::CorvanePlug::setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), 3),
              static_cast<std::int32_t>(chunk.size()));
    addIOComponents();
    ASSERT_TRUE(shown<kc::KelProcessorNode>(*view).empty()) << "the state had no view part";
    auto& map = *instance->getViewModelMap();

    const auto added = kel::gui::CircuitViewBuilder::showMissing(view, visible());
    EXPECT_EQ(added.nodes, 2);
    EXPECT_EQ(added.connections, 4) << "three audio connections and the knob link";

    // Each processor of the graph is shown once, by a node whose model wraps it.
    std::set<const ::processing::ProcessAdapter*> wrapped;
    kc::KelProcessorNode::Ptr volume;
    kc::KelProcessorNode::Ptr pan;
    for (const auto& node : shown<kc::KelProcessorNode>(*view)) {
        auto model = std::dynamic_pointer_cast<kel::processing::ProcessorAdapter>(map.getModel(node));
        ASSERT_NE(model, nullptr) << node->getName();
        EXPECT_TRUE(instance->getGraph()->isOwned(model->getProcessor().get()));
        wrapped.insert(model->getProcessor().get());
        (node->getTypeName() == "kel.gui.internal.Volume" ? volume : pan) = node;
    }
    EXPECT_EQ(wrapped.size(), 2u);
    ASSERT_TRUE(volume && pan);
    EXPECT_EQ(pan->getTypeName(), "kel.gui.internal.Pan");

    // Wired as the graph is: entry -> Volume -> Pan -> exit, nothing else.
    std::set<std::pair<kc::KelComponent*, kc::KelComponent*>> links;
    for (const auto& link : shown<kc::KelConcreteConnection<kc::connectionTypes::IO>>(*view))
        links.emplace(link->getSource().get(), link->getTarget().get());
    const std::set<std::pair<kc::KelComponent*, kc::KelComponent*>> expected = {
        {m_ios.front().get(), volume->getInputPorts().at(0).get()},
        {volume->getOutputPorts().at(0).get(), pan->getInputPorts().at(0).get()},
        {pan->getOutputPorts().at(0).get(), m_ios.back().get()},
    };
    EXPECT_EQ(links, expected);

    // The host knob drives the Volume's knob through the stored operator.
    const auto knobLinks = shown<kc::KelConcreteConnection<kc::connectionTypes::Parameter>>(*view);
    ASSERT_EQ(knobLinks.size(), 1u);
    ASSERT_NE(std::dynamic_pointer_cast<kel::processing::ParameterConnection>(map.getModel(knobLinks[0])), nullptr);
    const auto source = std::dynamic_pointer_cast<kel::processing::ParameterAdapter>(map.getModel(knobLinks[0]->getSource()));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getParameter(), instance->getGraph()->getHostParameter(0));
    std::vector<std::pair<unsigned, std::string>> operators;
    control()->getConnectionOperators(view, knobLinks[0], operators);
    ASSERT_EQ(operators.size(), 1u);
    EXPECT_EQ(operators[0].second, "Inverse Operator");

    // Everything lies in the window, labels included, and nothing lies on another node.
    pumpFor(100);
    for (const auto& component : shown<kc::KelComponent>(*view))
        if (!std::dynamic_pointer_cast<kc::KelConnection>(component))
            EXPECT_TRUE(inside(component->getBounds(), visible())) << component->getName() << " " << component->getBounds();
    EXPECT_TRUE(apart(volume->getBounds(), pan->getBounds()));
    picture("viewless-circuit.png");

    // What is shown stays: a second run adds nothing.
    const auto pairs = map.size();
    const auto again = kel::gui::CircuitViewBuilder::showMissing(view, visible());
    EXPECT_EQ(again.nodes + again.connections + again.knobs, 0);
    EXPECT_EQ(map.size(), pairs);

    // The components stand for the graph's own objects: removing the Volume takes it out of the graph.
    const auto vertices = boost::num_vertices(instance->getGraph()->getNodeGraph());
    control()->removeComponent(view, volume);
    EXPECT_LT(boost::num_vertices(instance->getGraph()->getNodeGraph()), vertices);
}

}  // namespace circuitwindows_test
