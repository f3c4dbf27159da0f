// The delegates with the circuit controller behind them, on a view that a plug-in instance of its own
// registered: a line dragged from the entry onto the exit, or from an output port onto an input port,
// becomes a graph connection with its view connection; the connection's "remove" takes it out of view
// and map again, a node's "remove" takes the node with its ports, knobs, links and flag out of view,
// map and graph, each part once and only after the graph let it go. Real X input.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <gtest/gtest.h>

#include "NodeRemoval.h"
#include "OnScreenSupport.h"
#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/KelConnectionUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/graph/Graph.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/model/IConnection.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/NodeAdapter.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/node/ProcessAdapterNode.h"
#include "support/Pump.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"

namespace {

namespace kc = kel::gui::components;
namespace vst2 = platform::vst2;
using vardun::tavik::Point2D;

using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

class ControlledCircuit : public corvane::test::CircuitOnScreen {
protected:
    void SetUp() override
    {
        CircuitOnScreen::SetUp();
        if (HasFatalFailure())
            return;
        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        instance->registerView(view);
        kel::gui::IKelControl::Components entries;
        kel::gui::IKelControl::Components exits;
        control()->createIOComponents(view, entries, exits);
        ASSERT_FALSE(entries.empty());
        ASSERT_FALSE(exits.empty());
        entry = std::dynamic_pointer_cast<kc::KelIO>(entries.front());
        exit = std::dynamic_pointer_cast<kc::KelIO>(exits.front());
        const Point2D visible(kc::KelCircuidView::kStartPosition, kc::KelCircuidView::kStartPosition);
        entry->setLocation(visible + Point2D(120, 220));
        exit->setLocation(visible + Point2D(560, 220));
        corvane::test::pumpFor(100);
    }
    void TearDown() override
    {
        if (instance) {
            kel::processing::CorvanePlug::unregisterView(view);
            instance->close();
        }
        CircuitOnScreen::TearDown();
    }
    kel::gui::KelControl* control() { return kel::gui::getControlForComponent(view); }
    template <class T>
    std::shared_ptr<T> firstInView() const
    {
        const auto all = inView<T>();
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    std::vector<std::shared_ptr<T>> inView() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& child : view->getContentPanel()->getComponents())
            if (auto typed = std::dynamic_pointer_cast<T>(child.get()))
                found.push_back(typed);
        return found;
    }
    bool isInView(const std::shared_ptr<vardun::tavik::components::AComponent>& component) const
    {
        return component->getParent() == std::static_pointer_cast<vardun::tavik::components::AContainer>(
                                              view->getContentPanel());
    }

    const ::processing::NodeGraph& graph() const
    {
        return static_cast<kel::processing::CorvanePlug&>(*instance).getGraph()->getNodeGraph();
    }
    /// The model object paired with `component` as T; empty when there is none.
    template <class T>
    std::shared_ptr<T> modelOf(const std::shared_ptr<kc::KelComponent>& component) const
    {
        return std::dynamic_pointer_cast<T>(kel::gui::getControllerMap(view).viewModelMap->getModel(
            std::static_pointer_cast<kel::gui::ViewObject>(component)));
    }
    /// The graph node a port or an IO stands for.
    std::shared_ptr<::processing::ProcessorNode> graphNodeOf(const std::shared_ptr<kc::KelComponent>& component) const
    {
        const auto adapter = modelOf<kel::processing::NodeAdapter>(component);
        return adapter ? adapter->getNode() : nullptr;
    }
    bool hasEdge(const std::shared_ptr<::processing::ProcessorNode>& from,
                 const std::shared_ptr<::processing::ProcessorNode>& to) const
    {
        const auto& g = graph();
        for (auto [it, end] = boost::edges(g); it != end; ++it)
            if (boost::get(::processing::bgl::processor_node_t(), g, boost::source(*it, g)) == from &&
                boost::get(::processing::bgl::processor_node_t(), g, boost::target(*it, g)) == to)
                return true;
        return false;
    }

    /// Right click on `node`, "remove": the node, its ports, its knobs, every link that ends on one
    /// of them and every flag on node or knob leave the view and the map; the processor's nodes
    /// leave the graph and the graph no longer owns the processor. The menu's entries go to `texts`.
    void removeThroughItsMenu(const std::shared_ptr<kc::KelProcessorNode>& node,
                              std::vector<std::string>* texts = nullptr);

    struct VolumeAndPan {
        std::shared_ptr<kc::KelProcessorNode> volume;
        std::shared_ptr<kc::KelProcessorNode> pan;
    };
    /// A volume and a pan node added through the controller, moved to these places of the visible
    /// area (offsets from its top left corner), with every knob in a column from `knobs` down,
    /// `knobGap` apart; both empty when the factory made none.
    VolumeAndPan addVolumeAndPan(const Point2D& volumeAt, const Point2D& panAt, const Point2D& knobs, double knobGap)
    {
        auto& factory = kc::getComponentFactory(view);
        VolumeAndPan nodes{factory.getProcessorCreator("internal.Volume")(view), factory.getProcessorCreator("internal.Pan")(view)};
        if (!nodes.volume || !nodes.pan)
            return {};
        control()->addNode(view, nodes.volume);
        control()->addNode(view, nodes.pan);
        view->getSelection()->clear();
        const Point2D visible(kc::KelCircuidView::kStartPosition, kc::KelCircuidView::kStartPosition);
        nodes.volume->setLocation(visible + volumeAt);
        nodes.pan->setLocation(visible + panAt);
        nodes.volume->layoutPorts();
        nodes.pan->layoutPorts();
        int row = 0;
        for (const auto& knob : inView<kc::KelParameter>())
            knob->setLocation(visible + knobs + Point2D(0, knobGap * row++));
        return nodes;
    }

    std::unique_ptr<Instance> instance;
    std::shared_ptr<kc::KelIO> entry;
    std::shared_ptr<kc::KelIO> exit;
};

void ControlledCircuit::removeThroughItsMenu(const std::shared_ptr<kc::KelProcessorNode>& node,
                                             std::vector<std::string>* texts)
{
    const corvane::test::NodeRemoval removal(view, static_cast<kel::processing::CorvanePlug&>(*instance), node);
    const auto menu = openMenuAt(onScreen(node));
    ASSERT_NE(menu, nullptr) << "the node's menu did not open";
    ASSERT_EQ(menu, node->getComponentPopupMenu());
    std::shared_ptr<vardun::tavik::components::MenuItem> remove;
    for (const auto& child : menu->getComponents())
        if (auto item = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(child.get())) {
            if (texts)
                texts->push_back(item->getText());
            if (item->getText() == "remove")
                remove = item;
        }
    ASSERT_NE(remove, nullptr) << "the node's menu has no \"remove\"";
    choose(remove);
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return !isInView(node); })) << "the node stayed in the view";
    removal.expectAllGone();
}

using IOConnection = kc::KelConcreteConnection<kc::connectionTypes::IO>;

TEST_F(ControlledCircuit, aLineFromTheEntryDroppedOnTheExitConnectsThemAndRemoveTakesTheLinkOut)
{
    const auto maps = kel::gui::getControllerMap(view);
    moveTo(onScreen(entry));
    button(1, true);
    moveTo(onScreen(entry) + Point2D(40, 10));
    moveTo(onScreen(exit));
    EXPECT_EQ(view->getStatusMessage(), "connecting to..." + exit->getName());
    button(1, false);

    auto connection = firstInView<IOConnection>();
    ASSERT_NE(connection, nullptr) << "no connection in the view";
    EXPECT_EQ(connection->getSource(), entry);
    EXPECT_EQ(connection->getTarget(), exit);
    float z = 0;
    ASSERT_TRUE(connection->getClientProperty(kc::kZOrderKey, z));
    EXPECT_EQ(z, 5.0f);
    auto edge = std::dynamic_pointer_cast<kel::processing::IConnection>(
        maps.viewModelMap->getModel(std::static_pointer_cast<kel::gui::ViewObject>(connection)));
    ASSERT_NE(edge, nullptr) << "the view connection is not paired with a graph connection";
    EXPECT_TRUE(hasEdge(graphNodeOf(entry), graphNodeOf(exit))) << "no edge in the graph";
    keep(settledCapture(), "connected");

    // A right click on the line opens its menu; "remove" takes it out of the view and the map.
    const Point2D middle = (onScreen(entry) + onScreen(exit)) * 0.5;
    const auto menu = openMenuAt(middle);
    ASSERT_NE(menu, nullptr) << "the connection's menu did not open";
    ASSERT_EQ(menu, connection->getComponentPopupMenu());
    auto remove = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(menu->getComponents().back().get());
    ASSERT_NE(remove, nullptr);
    ASSERT_EQ(remove->getText(), "remove");
    choose(remove);
    EXPECT_TRUE(corvane::test::pumpUntil([&] { return firstInView<IOConnection>() == nullptr; }))
        << "the connection stayed in the view";
    EXPECT_EQ(maps.viewModelMap->getModel(std::static_pointer_cast<kel::gui::ViewObject>(connection)), nullptr);
    EXPECT_EQ(maps.viewModelMap->getView(edge), nullptr);
    EXPECT_FALSE(hasEdge(graphNodeOf(entry), graphNodeOf(exit))) << "the edge stayed in the graph";
}

TEST_F(ControlledCircuit, anOutputPortDroppedOnAnInputPortConnectsThemInTheGraph)
{
    const auto [volume, pan] = addVolumeAndPan(Point2D(260, 60), Point2D(400, 300), Point2D(620, 80), 90);
    ASSERT_TRUE(volume && pan);
    corvane::test::pumpFor(100);
    const auto output = volume->getOutputPorts().front();
    const auto input = pan->getInputPorts().front();
    const auto otherOutput = pan->getOutputPorts().front();
    ASSERT_FALSE(hasEdge(graphNodeOf(output), graphNodeOf(input)));
    const auto linksBefore = inView<IOConnection>().size();

    // Over another output the connector warns; over an input it names the port it would take.
    moveTo(onScreen(output));
    button(1, true);
    moveTo(onScreen(output) + Point2D(20, 20));
    moveTo(onScreen(otherOutput));
    EXPECT_EQ(view->getStatusMessage(), "unable connecting to..." + otherOutput->getName());
    moveTo(onScreen(input));
    EXPECT_EQ(view->getStatusMessage(), "connecting to..." + input->getName());
    button(1, false);
    EXPECT_EQ(view->getStatusMessage(), "");

    const auto links = inView<IOConnection>();
    ASSERT_EQ(links.size(), linksBefore + 1) << "the drop made no connection";
    std::shared_ptr<IOConnection> connection;
    for (const auto& link : links)
        if (link->getSource() == output)
            connection = link;
    ASSERT_NE(connection, nullptr) << "no connection starts at the output";
    EXPECT_EQ(connection->getTarget(), input);
    float z = 0;
    ASSERT_TRUE(connection->getClientProperty(kc::kZOrderKey, z));
    EXPECT_EQ(z, 5.0f);
    const auto model = modelOf<kel::processing::IConnection>(connection);
    ASSERT_NE(model, nullptr) << "the view connection is not paired with a graph connection";
    EXPECT_EQ(model->getSource(), modelOf<kel::processing::ModelObject>(output));
    EXPECT_EQ(model->getTarget(), modelOf<kel::processing::ModelObject>(input));
    EXPECT_TRUE(hasEdge(graphNodeOf(output), graphNodeOf(input))) << "no edge in the graph";
    EXPECT_FALSE(hasEdge(graphNodeOf(output), graphNodeOf(otherOutput)));
    keep(settledCapture(), "port_connected");
}

TEST_F(ControlledCircuit, aVolumeKnobDragged50PixelsRightRaisesItsParameterByAQuarter)
{
    auto volume = kc::getComponentFactory(view).getProcessorCreator("internal.Volume")(view);
    ASSERT_NE(volume, nullptr);
    control()->addNode(view, volume);
    auto knob = firstInView<kc::KelParameter>();
    ASSERT_NE(knob, nullptr) << "the Volume came without its knob";
    // The selection lined the new components up at the view's corner: give node and knob room.
    const Point2D visible(kc::KelCircuidView::kStartPosition, kc::KelCircuidView::kStartPosition);
    volume->setLocation(visible + Point2D(300, 120));
    knob->setLocation(visible + Point2D(420, 380));
    corvane::test::pumpFor(100);
    auto parameter = kel::gui::getModelObject<kel::processing::IParameter>(view, knob);
    parameter->setValue(0.25f);
    corvane::test::pumpFor(50);
    const float before = parameter->getValue();
    const Point2D at = onScreen(knob->getKnob());
    drag(at, at + Point2D(50, 0), 5);
    EXPECT_NEAR(parameter->getValue(), before + 0.25f, 1e-4);
    keep(settledCapture(), "volume_knob");

    // The menu of a built-in processor; its "remove" takes node, ports, knob and links out of view,
    // map and graph, the link from the entry included.
    ASSERT_NE(control()->connect(view, entry, volume->getInputPorts().front()), nullptr);
    corvane::test::pumpFor(50);
    std::vector<std::string> texts;
    removeThroughItsMenu(volume, &texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"remove", "show details..."}));
}

TEST_F(ControlledCircuit, aVst3NodesKnobsAreItsOwnControlsAReadOnlyOneRefusesTheDragAndDragsAndTheWheelChoosePrograms)
{
    // A plug-in that lists "Buffer Size" and "Sample Rate" (read-only, hidden) before
    // "Current Program" (a list of three), "Level", and "Peak" (read-only).
    ::processing::PluginInfo info;
    info.location = std::string(CORVANE_TEST_PLUGIN_DIR) + "/programs.vst3";
    info.plugin_type = kel::processing::kFormatVst3;
    auto node = kc::getComponentFactory(view).getPluginCreator()(view, info);
    ASSERT_NE(node, nullptr);
    control()->addNode(view, node);
    std::vector<std::string> names;
    for (const auto& knob : inView<kc::KelParameter>())
        names.push_back(kel::gui::getModelObject<kel::processing::IParameter>(view, knob)->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"Current Program", "Level"})) << "the default knobs";
    const auto knobs = inView<kc::KelParameter>();
    ASSERT_EQ(knobs.size(), 2u);

    // A knob put on "Sample Rate" by hand shows it and refuses the drag.
    kel::processing::ModelObject::ParameterList all;
    kel::gui::getModelObject<kel::processing::IProcessor>(view, node)->getParameters("*", all);
    std::shared_ptr<kel::processing::IParameter> rate, program, level;
    for (const auto& parameter : all) {
        if (parameter->getName() == "Sample Rate")
            rate = parameter;
        else if (parameter->getName() == "Current Program")
            program = parameter;
        else if (parameter->getName() == "Level")
            level = parameter;
    }
    ASSERT_TRUE(rate && program && level);
    auto rateKnob = std::dynamic_pointer_cast<kc::KelParameter>(control()->createParameterComponent(view, node, rate));
    ASSERT_NE(rateKnob, nullptr);
    control()->placeComponent(view, rateKnob);
    corvane::test::pumpFor(300);
    // The placing lined the new components up at the view's corner: give each room.
    const Point2D visible(kc::KelCircuidView::kStartPosition, kc::KelCircuidView::kStartPosition);
    node->setLocation(visible + Point2D(100, 60));
    knobs[0]->setLocation(visible + Point2D(160, 360));
    knobs[1]->setLocation(visible + Point2D(420, 360));
    rateKnob->setLocation(visible + Point2D(480, 160));
    corvane::test::pumpFor(300);
    const float heldRate = rate->getValue();
    EXPECT_EQ(rateKnob->getLowerFlagText(), "44100");
    const Point2D rateAt = onScreen(rateKnob->getKnob());
    drag(rateAt, rateAt + Point2D(60, 0), 6);
    corvane::test::pumpFor(50);
    EXPECT_FLOAT_EQ(rate->getValue(), heldRate);
    EXPECT_NEAR(rateKnob->getRangeModel()->getValue(), heldRate, 1e-6) << "the knob turned on a read-only parameter";
    EXPECT_EQ(rateKnob->getLowerFlagText(), "44100");

    // Short drags on "Current Program", each an eighth of the knob's range (less than a step), add up
    // and step through its list; "Level" follows each program.
    const auto programKnob = knobs[0];
    ASSERT_EQ(programKnob->getLowerFlagText(), "Quiet");
    const Point2D programAt = onScreen(programKnob->getKnob());
    std::vector<std::string> seen{programKnob->getLowerFlagText()};
    for (int nudge = 0; nudge < 8; ++nudge) {
        drag(programAt, programAt + Point2D(25, 0), 5);
        corvane::test::pumpFor(30);
        if (programKnob->getLowerFlagText() != seen.back())
            seen.push_back(programKnob->getLowerFlagText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Quiet", "Half", "Full"}));
    EXPECT_FLOAT_EQ(program->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(level->getValue(), 1.0f) << "the level did not follow the program";
    EXPECT_EQ(knobs[1]->getLowerFlagText(), "100%");
    keep(settledCapture(), "program_knob");
    // Wheel notches towards the user (a hundredth of the range each) add up the same way: thirty
    // of them take the knob back to the middle program.
    moveTo(onScreen(programKnob->getKnob()));
    for (int notch = 0; notch < 30; ++notch) {
        button(5, true);
        button(5, false);
    }
    corvane::test::pumpFor(50);
    EXPECT_EQ(programKnob->getLowerFlagText(), "Half");
    EXPECT_FLOAT_EQ(program->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(level->getValue(), 0.5f);
    // A drag to the left over the knob's whole range goes back to the list's start.
    drag(programAt, programAt + Point2D(-200, 0), 10);
    corvane::test::pumpFor(50);
    EXPECT_EQ(programKnob->getLowerFlagText(), "Quiet");
    EXPECT_FLOAT_EQ(level->getValue(), 0.1f);
}

TEST_F(ControlledCircuit, removeTakesAHostedPluginNodeWithItsPortsLinksAndFlagOutOfViewMapAndGraph)
{
    if (!std::filesystem::exists(corvane::test::kEqualizerModule))
        GTEST_SKIP() << corvane::test::kEqualizerModule << " is not installed (dpf-plugins-vst)";
    auto equalizer = corvane::test::createEqualizerNode(view);
    ASSERT_NE(equalizer, nullptr);
    control()->addNode(view, equalizer);
    view->getSelection()->clear();
    const Point2D visible(kc::KelCircuidView::kStartPosition, kc::KelCircuidView::kStartPosition);
    equalizer->setLocation(visible + Point2D(320, 200));
    equalizer->layoutPorts();
    ASSERT_FALSE(equalizer->getInputPorts().empty());
    ASSERT_FALSE(equalizer->getOutputPorts().empty());
    ASSERT_NE(control()->connect(view, entry, equalizer->getInputPorts().front()), nullptr);
    ASSERT_NE(control()->connect(view, equalizer->getOutputPorts().front(), exit), nullptr);
    corvane::test::pumpFor(100);
    bool flagged = false;
    for (const auto& flag : inView<kc::KelFlag>())
        flagged = flagged || flag->getTarget() == equalizer;
    ASSERT_TRUE(flagged) << "the plug-in node came without its flag";
    keep(settledCapture(), "plugin_before_remove");

    removeThroughItsMenu(equalizer);
}

TEST_F(ControlledCircuit, removeTakesEachPartOutOnceAfterTheGraphLetItGoAndARefusedRemovalLeavesItShown)
{
    auto& plug = static_cast<kel::processing::CorvanePlug&>(*instance);
    const auto& graphObject = *plug.getGraph();
    const auto [volume, pan] = addVolumeAndPan(Point2D(330, 380), Point2D(330, 60), Point2D(640, 40), 70);
    ASSERT_TRUE(volume && pan);
    const auto input = volume->getInputPorts().front();
    const auto output = volume->getOutputPorts().front();
    const auto inLink = control()->connect(view, entry, input);
    const auto outLink = control()->connect(view, output, exit);
    ASSERT_TRUE(inLink && outLink);
    corvane::test::pumpFor(100);

    // Every removed event is counted, and noted where the graph still held what the part stands for.
    const auto processor = modelOf<kel::processing::ProcessorAdapter>(volume)->getProcessor();
    std::map<const kc::KelComponent*, std::function<bool()>> heldByGraph;
    heldByGraph[volume.get()] = [&] { return graphObject.isOwned(processor.get()); };
    for (const auto& port : {input, output})
        heldByGraph[port.get()] = [&, node = graphNodeOf(port)] { return corvane::test::inGraph(graph(), node); };
    heldByGraph[inLink.get()] = [&, from = graphNodeOf(entry), to = graphNodeOf(input)] { return hasEdge(from, to); };
    heldByGraph[outLink.get()] = [&, from = graphNodeOf(output), to = graphNodeOf(exit)] { return hasEdge(from, to); };
    std::map<const kc::KelComponent*, int> removals;
    std::vector<std::string> removedWhileHeld;
    auto listening = view->addViewListener([&](void*, const kc::KelCircuidViewEvent& event) {
        if (event.type != kc::KelCircuidViewEvent::kRemoved || !event.component)
            return;
        ++removals[event.component.get()];
        if (const auto held = heldByGraph.find(event.component.get()); held != heldByGraph.end() && held->second())
            removedWhileHeld.push_back(event.component->getName());
    });
    const auto chooseRemove = [&](const std::shared_ptr<kc::KelComponent>& component, const Point2D& at) {
        const auto menu = openMenuAt(at);
        ASSERT_NE(menu, nullptr) << "no menu opened for " << component->getName();
        ASSERT_EQ(menu, component->getComponentPopupMenu()) << "another menu opened than " << component->getName() << "'s";
        std::shared_ptr<vardun::tavik::components::MenuItem> remove;
        for (const auto& child : menu->getComponents())
            if (auto item = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(child.get()))
                if (item->getText() == "remove")
                    remove = item;
        ASSERT_NE(remove, nullptr) << component->getName() << "'s menu has no \"remove\"";
        choose(remove);
    };

    // The graph refuses: the node, its pair and its processor stay.
    {
        const auto refusing = modelOf<kel::processing::ProcessorAdapter>(pan);
        bool asked = false;
        const auto vote = refusing->addRemoveListener([&](auto) {
            asked = true;
            return false;
        });
        chooseRemove(pan, onScreen(pan));
        ASSERT_TRUE(corvane::test::pumpUntil([&] { return asked; })) << "the removal never reached the model";
        vote.disconnect();
        EXPECT_TRUE(isInView(pan)) << "a removal the graph refused took the node out";
        EXPECT_EQ(modelOf<kel::processing::ProcessorAdapter>(pan), refusing);
        EXPECT_TRUE(graphObject.isOwned(refusing->getProcessor().get()));
        EXPECT_EQ(removals.count(pan.get()), 0u);
    }

    // A processor's knob only leaves the view, once; its parameter stays with the processor.
    const auto knobs = inView<kc::KelParameter>();
    std::shared_ptr<kc::KelParameter> knob;
    for (const auto& candidate : knobs) {
        for (const auto& link : inView<kc::KelConnection>())
            if (link->getSource() == volume && link->getTarget() == candidate)
                knob = candidate;
        if (knob)
            break;
    }
    ASSERT_NE(knob, nullptr) << "the volume node came without a knob";
    chooseRemove(knob, onScreen(knob));
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return !isInView(knob); })) << "the knob stayed in the view";
    EXPECT_EQ(removals[knob.get()], 1) << "the knob left the view more than once";
    EXPECT_EQ(modelOf<kel::processing::IParameter>(knob), nullptr);

    // A link: out once, after its edge left the graph.
    chooseRemove(inLink, (onScreen(entry) + onScreen(input)) * 0.5);
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return !isInView(inLink); })) << "the link stayed in the view";
    EXPECT_EQ(removals[inLink.get()], 1);

    // The node with its ports and its other link: each out once, after the graph let it go.
    const corvane::test::NodeRemoval removal(view, plug, volume);
    chooseRemove(volume, onScreen(volume));
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return !isInView(volume); })) << "the node stayed in the view";
    removal.expectAllGone();
    listening.disconnect();
    for (const auto& part : std::vector<kc::KelComponent::Ptr>{volume, input, output, outLink})
        EXPECT_EQ(removals[part.get()], 1) << part->getName() << " left the view " << removals[part.get()] << " times";
    EXPECT_TRUE(removedWhileHeld.empty()) << removedWhileHeld.front() << " left the view while the graph still held it";
    EXPECT_TRUE(isInView(pan));
}

TEST_F(ControlledCircuit, theRemoveOperatorMenuOfAParameterLinkListsTheChainWhenItOpens)
{
    auto& factory = kc::getComponentFactory(view);
    auto first = factory.getParameterCreator()(view);
    auto second = factory.getParameterCreator()(view);
    ASSERT_TRUE(first && second);
    control()->placeComponent(view, first);
    control()->placeComponent(view, second);
    first->setLocation(Point2D(kc::KelCircuidView::kStartPosition + 200, kc::KelCircuidView::kStartPosition + 400));
    second->setLocation(Point2D(kc::KelCircuidView::kStartPosition + 500, kc::KelCircuidView::kStartPosition + 400));
    auto link = control()->connect(view, first, second);
    ASSERT_NE(link, nullptr);
    corvane::test::pumpFor(100);
    vardun::tavik::components::Menu::Ptr removeMenu;
    ASSERT_TRUE(link->getClientProperty(kc::ui::KelConnectionUIBase::kRemoveMenuKey, removeMenu));
    ASSERT_NE(removeMenu, nullptr);
    EXPECT_EQ(removeMenu->getPopupMenu()->getComponentCount(), 0);

    control()->addConnectionOperator(view, link, "EXP Operator");
    // The pointer entering the entry refills it before it opens.
    removeMenu->fireMouseEvent(vardun::tavik::components::events::MouseEvent(
        removeMenu, Point2D(2, 2), 0, vardun::tavik::components::events::TAVIK_MOUSE_ENTERED));
    const auto popup = removeMenu->getPopupMenu();
    ASSERT_EQ(popup->getComponentCount(), 1);
    auto item = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(popup->getComponents()[0].get());
    ASSERT_NE(item, nullptr);
    std::vector<std::pair<unsigned, std::string>> operators;
    control()->getConnectionOperators(view, link, operators);
    ASSERT_EQ(operators.size(), 1u);
    EXPECT_EQ(item->getText(), operators.front().second);
    item->action();
    operators.clear();
    control()->getConnectionOperators(view, link, operators);
    EXPECT_TRUE(operators.empty()) << "the entry did not remove the operator";
}

}  // namespace
