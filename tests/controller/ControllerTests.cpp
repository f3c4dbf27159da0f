// The circuit controller through a real plug-in instance: connecting every pair of kinds, adding a
// node with its knobs and ports, removing it with its connections, ports, IO components, knobs and
// the per-instance look-ups.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../circuit/ComponentSupport.h"
#include "ControllerSupport.h"
#include "gui/components/KelComponentFactory.h"
#include "gui/components/KelConcreteConnection.h"
#include "gui/components/KelConcreteIO.h"
#include "gui/components/KelConcreteParameter.h"
#include "gui/components/KelConcreteProcessor.h"
#include "gui/components/KelFlag.h"
#include "gui/components/KelSelection.h"
#include "processing/IParameter.h"
#include "processing/IProcessor.h"
#include "processing/ParameterAdapter.h"
#include "support/ScriptedDialogs.h"

using namespace kel::gui;
using namespace kel::gui::components;
using corvane::test::contentOf;
using corvane::test::ControllerFixture;
using vardun::tavik::components::AComponent;

namespace {

using Knob = KelConcreteParameter<contollerTypes::StdKnob>;

class Controller : public ::testing::Test, public ControllerFixture {
protected:
    KelProcessorNode::Ptr makeNode(const std::string& type)
    {
        return getComponentFactory(view).getProcessorCreator(type)(view);
    }
    KelProcessorNode::Ptr addNode(const std::string& type)
    {
        auto node = makeNode(type);
        control().addNode(view, node);
        return node;
    }
    bool inView(const AComponent::Ptr& component) const { return component->getParent() != nullptr; }
    std::size_t connections() const { return contentOf<KelConnection>(*view).size(); }
};

bool selected(const KelCircuidView& view, const AComponent::Ptr& component)
{
    for (const auto& member : view.getSelection()->getMembers())
        if (member.lock() == component)
            return true;
    return false;
}

}  // namespace

// ---- look-ups ---------------------------------------------------------------------------------

TEST_F(Controller, LookUpsFindTheRegisteredViewOnlyAndNameWhatIsMissing)
{
    const auto maps = getControllerMap(view);
    EXPECT_EQ(maps.modelController, plug.getModelController());
    EXPECT_EQ(maps.viewModelMap, plug.getViewModelMap());

    auto node = makeNode("internal.Volume");
    try {
        getControllerMap(node);  // a component inside the view is not registered
        FAIL() << "no exception";
    } catch (const ControllerMapEx& e) {
        EXPECT_STREQ(e.what(), "IModelController == NULL");
    }
    EXPECT_NO_THROW(getModelObject<kel::processing::IProcessor>(view, node));
    try {
        getModelObject<kel::processing::IParameter>(view, node);
        FAIL() << "no exception";
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_STREQ(e.what(), "accessing to model object failed.");
    }
    try {
        getModelObject<kel::processing::IProcessor>(view, Knob::create());
        FAIL() << "no exception";
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_STREQ(e.what(), "related modelobject == NULL");
    }
    EXPECT_EQ(getControlForComponent(nullptr), &control());
}

// ---- connecting -------------------------------------------------------------------------------

TEST_F(Controller, ConnectJoinsExactlyTheAudioAndKnobPairsInEitherOrder)
{
    std::vector<AComponent::Ptr> entries, exits;
    control().createIOComponents(view, entries, exits);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(exits.size(), 1u);

    enum Kind { In, Out, Entry, Exit, KnobKind };
    const char* names[] = {"Input", "Output", "Entry", "Exit", "Knob"};
    // Fresh components for every case, so no edge already exists.
    auto make = [&](Kind kind) -> KelNode::Ptr {
        switch (kind) {
        case In: return addNode("internal.Volume")->getInputPorts().at(0);
        case Out: return addNode("internal.Volume")->getOutputPorts().at(0);
        case Entry: return std::dynamic_pointer_cast<KelNode>(entries[0]);
        case Exit: return std::dynamic_pointer_cast<KelNode>(exits[0]);
        case KnobKind: return getComponentFactory(view).getParameterCreator()(view);
        }
        return nullptr;
    };
    struct Case {
        Kind a, b;
        bool connects;
        bool swapped;  // the model's source is b
    };
    std::vector<Case> cases;
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) {
            const auto ka = static_cast<Kind>(a), kb = static_cast<Kind>(b);
            const bool sourceA = ka == Out || ka == Entry, targetA = ka == In || ka == Exit;
            const bool sourceB = kb == Out || kb == Entry, targetB = kb == In || kb == Exit;
            const bool knobs = ka == KnobKind && kb == KnobKind;
            cases.push_back({ka, kb, knobs || (sourceA && targetB) || (targetA && sourceB), targetA && sourceB});
        }
    ASSERT_EQ(cases.size(), 25u);

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(names[c.a]) + " with " + names[c.b]);
        auto a = make(c.a);
        auto b = c.a == c.b && (c.a == Entry || c.a == Exit) ? a : make(c.b);
        const auto edges = graphEdges();
        const auto before = connections();
        auto connection = control().connect(view, a, b);
        if (!c.connects) {
            EXPECT_EQ(connection, nullptr);
            EXPECT_EQ(graphEdges(), edges);
            EXPECT_EQ(connections(), before);
            continue;
        }
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->getSource(), c.swapped ? b : a);
        EXPECT_EQ(connection->getTarget(), c.swapped ? a : b);
        EXPECT_NE(map().getModel(connection), nullptr);
        EXPECT_EQ(connection->getClientProperty("z_order") != nullptr, true);
        float z = 0;
        connection->getClientProperty("z_order", z);
        EXPECT_EQ(z, 5.0f);
        if (c.a != KnobKind)
            EXPECT_EQ(graphEdges(), edges + 1);
        if (c.a != KnobKind) {
            // The same edge again: the model refuses it, nothing is shown.
            EXPECT_EQ(control().connect(view, a, b), nullptr);
            EXPECT_EQ(connections(), before + 1);
        }
        // Removed through the controller: view, map and graph forget it.
        control().removeComponent(view, connection);
        EXPECT_FALSE(inView(connection));
        EXPECT_EQ(map().getModel(connection), nullptr);
        EXPECT_EQ(graphEdges(), edges);
    }
}

TEST_F(Controller, ConnectWithAnUnpairedComponentGivesNothing)
{
    auto node = addNode("internal.Volume");
    auto loose = KelConcreteIO<ioTypes::Input>::create();
    EXPECT_EQ(control().connect(view, node->getOutputPorts().at(0), loose), nullptr);
    EXPECT_EQ(control().connect(view, node, node->getInputPorts().at(0)), nullptr);
}

// ---- adding and removing ----------------------------------------------------------------------

TEST_F(Controller, AddNodeSelectsNodeKnobsInputsOutputsInThatOrder)
{
    auto node = addNode("internal.Volume");
    ASSERT_EQ(node->getInputPorts().size(), 1u);
    std::vector<AComponent::Ptr> members;
    for (const auto& member : view->getSelection()->getMembers())
        members.push_back(member.lock());
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0], node);
    auto knob = std::dynamic_pointer_cast<Knob>(members[1]);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(members[2], node->getInputPorts()[0]);
    EXPECT_EQ(members[3], node->getOutputPorts()[0]);

    // The default knob: parameter 0, 55 right of the centre and 15 above the top, linked to the node.
    auto processor = getModelObject<kel::processing::IProcessor>(view, node);
    kel::processing::ModelObject::ParameterList parameters;
    processor->getParameters("*", parameters);
    EXPECT_EQ(map().getModel(knob), parameters.at(0));
    EXPECT_EQ(knob->getName(), parameters.at(0)->getName());
    EXPECT_EQ(knob->getLowerFlagText(), parameters.at(0)->getDisplay());
    auto links = contentOf<KelConcreteConnection<connectionTypes::ProcessorParameter>>(*view);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->getSource(), node);
    EXPECT_EQ(links[0]->getTarget(), knob);
    EXPECT_TRUE(view->getSelection()->isVisible());
}

TEST_F(Controller, DefaultKnobsSitBesideTheNodeInRows)
{
    auto node = makeNode("internal.InputStep(3,0)");
    view->addAtZOrder(node, 4.0f, false);
    node->setBounds(vardun::tavik::Rectangle(100, 200, 60, 60));
    std::vector<AComponent::Ptr> knobs;
    addDefaultParameterComponents(view, knobs, node);
    ASSERT_EQ(knobs.size(), 3u);
    for (std::size_t k = 0; k < knobs.size(); ++k)
        EXPECT_EQ(knobs[k]->getLocation(), vardun::tavik::Point2D(100 + 30 + 55, 200 - 15 + 35.0 * static_cast<double>(k)));
    // The same parameters again: each is shown already, so no second knob appears.
    std::vector<AComponent::Ptr> again;
    addDefaultParameterComponents(view, again, node);
    EXPECT_TRUE(again.empty());
}

TEST_F(Controller, DefaultKnobsFollowTheNodesKind)
{
    struct Case {
        const char* type;
        std::size_t knobs;
    };
    const Case cases[] = {
        {"internal.Pan", 1}, {"internal.InputStep(3,0)", 3}, {"internal-private.DCTester", 0}, {"internal.PeakTracker", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto before = contentOf<Knob>(*view).size();
        addNode(c.type);
        const auto after = contentOf<Knob>(*view).size();
        if (std::string(c.type) == "internal.PeakTracker") {
            kel::processing::ModelObject::ParameterList outputs;
            getModelObject<kel::processing::IProcessor>(view, contentOf<KelProcessorNode>(*view).back())
                ->getParameters("output parameter", outputs);
            EXPECT_EQ(after - before, outputs.size());
        } else {
            EXPECT_EQ(after - before, c.knobs);
        }
    }
}

TEST_F(Controller, RemovingANodeTakesItsConnectionsPortsAndKnobsOutOfViewMapAndGraph)
{
    auto first = addNode("internal.Volume");
    const auto nodesBefore = graphNodes();
    const auto edgesBefore = graphEdges();
    auto node = addNode("internal.Volume");
    const auto ownNodes = graphNodes() - nodesBefore;
    const auto ownEdges = graphEdges() - edgesBefore;
    auto third = addNode("internal.Volume");
    const auto edgesUnconnected = graphEdges();
    ASSERT_NE(control().connect(view, first->getOutputPorts()[0], node->getInputPorts()[0]), nullptr);
    ASSERT_NE(control().connect(view, node->getOutputPorts()[0], third->getInputPorts()[0]), nullptr);
    const auto edges = graphEdges();
    const auto inputs = node->getInputPorts();
    const auto outputs = node->getOutputPorts();

    control().removeComponent(view, node);

    EXPECT_FALSE(inView(node));
    EXPECT_FALSE(inView(inputs[0]));
    EXPECT_FALSE(inView(outputs[0]));
    EXPECT_GT(edges, edgesUnconnected);
    EXPECT_EQ(graphEdges(), edgesUnconnected - ownEdges);
    EXPECT_EQ(graphNodes() + ownNodes, nodesBefore + 2 * ownNodes);
    EXPECT_EQ(map().getModel(node), nullptr);
    EXPECT_EQ(map().getModel(inputs[0]), nullptr);
    // Nothing shown refers to the node any more.
    for (const auto& connection : contentOf<KelConnection>(*view)) {
        EXPECT_NE(connection->getSource(), node);
        EXPECT_NE(connection->getTarget(), node);
        EXPECT_NE(connection->getSource(), outputs[0]);
        EXPECT_NE(connection->getTarget(), inputs[0]);
    }
}

TEST_F(Controller, IOComponentsAreNeverRemovedAndAThirdInputIsNumbered)
{
    std::vector<AComponent::Ptr> entries, exits;
    control().createIOComponents(view, entries, exits);
    auto entry = std::dynamic_pointer_cast<KelComponent>(entries.at(0));
    control().removeComponent(view, entry);
    EXPECT_TRUE(inView(entry));
    EXPECT_NE(map().getModel(entry), nullptr);

    auto mixer = addNode("internal.InputStep(2,0)");
    ASSERT_EQ(mixer->getInputPorts().size(), 2u);
    auto port = std::dynamic_pointer_cast<KelIO>(control().addInputPort(view, mixer, false));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->getDisplayText(), "3");
    EXPECT_EQ(mixer->getInputPorts().size(), 3u);
    EXPECT_EQ(getModelObject<kel::processing::IProcessor>(view, mixer)->getNumInputs(), 3);
    EXPECT_NE(map().getModel(port), nullptr);
    EXPECT_TRUE(inView(port));
    control().removeComponent(view, port);
    EXPECT_TRUE(inView(port));

    // Volume's outputs are fixed; a port is not a processor node.
    auto volume = addNode("internal.Volume");
    EXPECT_EQ(control().addOutputPort(view, volume, false), nullptr);
    EXPECT_EQ(control().addInputPort(view, port, false), nullptr);
}

TEST_F(Controller, ActionsReportFailuresAndRemovalReportsItsOwn)
{
    corvane::test::ScriptedDialogs::Scope dialogs;
    auto action = control().createAction({}, {}, [](const auto& view, const auto& component) {
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(component, nullptr);
        throw ControllerMapEx("IModelController == NULL", "gui/KelControl", "91");
    });
    EXPECT_NO_THROW(action());
    auto silent = control().createAction({}, {}, [](const auto&, const auto&) { throw 3; });
    EXPECT_NO_THROW(silent());
    auto boxes = dialogs->requests();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Error:");
    EXPECT_EQ(boxes[0].text, "operation failed: IModelController == NULL");
    EXPECT_EQ(boxes[1].text, "operation failed: unkown error.");

    // A model object that refuses its removal still leaves view and map.
    auto node = addNode("internal.Volume");
    getModelObject<kel::processing::IProcessor>(view, node)->addRemoveListener([](auto) { return false; });
    control().removeComponent(view, node);
    EXPECT_FALSE(inView(node));
    EXPECT_EQ(map().getModel(node), nullptr);
    node = addNode("internal.Volume");

    // A view of no plug-in instance: the look-up fails before anything changes.
    auto stranger = corvane::test::makeCircuitView();
    window->getContentPane()->add(stranger);
    EXPECT_THROW(control().removeComponent(stranger, node), ControllerMapEx);
    EXPECT_TRUE(inView(node));
}

// ---- state ------------------------------------------------------------------------------------

TEST_F(Controller, AChunkWithPairedComponentsSurvivesSetChunkAndGetChunk)
{
    auto volume = addNode("internal.Volume");
    auto pan = addNode("internal.Pan");
    ASSERT_NE(control().connect(view, volume->getOutputPorts()[0], pan->getInputPorts()[0]), nullptr);
    const auto pairs = map().size();
    ASSERT_GT(pairs, 6u);

    void* data = nullptr;
    const auto size = plug.getChunk(&data);
    ASSERT_GT(size, 0);
    EXPECT_EQ(map().size(), pairs);  // the writer locked a copy, never the working map
    EXPECT_FALSE(map().isLocked());
    const std::string chunk(static_cast<const char*>(data), static_cast<std::size_t>(size));

    corvane::test::ScriptedDialogs::Scope dialogs;
    kel::processing::CorvanePlug loaded;
    loaded.open();
    ASSERT_EQ(loaded.setChunk(chunk.data(), size, 3), size);
    EXPECT_TRUE(dialogs->requests().empty());
    EXPECT_EQ(loaded.getViewModelMap()->size(), pairs);
    // The pairs read back hold the components' records.
    const auto text = loaded.getViewModelMap()->toString();
    EXPECT_NE(text.find("Volume"), std::string::npos) << text;
    EXPECT_EQ(boost::num_vertices(loaded.getGraph()->getNodeGraph()), graphNodes());
    void* again = nullptr;
    EXPECT_GT(loaded.getChunk(&again), 0);
}
