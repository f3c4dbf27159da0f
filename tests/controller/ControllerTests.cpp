// The circuit controller through a real plug-in instance: connecting every pair of kinds, adding a
// node with its knobs and ports, removing it with its connections, ports, IO components, knobs and
// the per-instance look-ups; steps that fail half-way, empty views, and where error boxes come.

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/archive/text_oarchive.hpp>

#include <gtest/gtest.h>

#include "../circuit/ComponentSupport.h"
#include "ControllerSupport.h"
#include "gui/ViewArchiveTypes.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelHover.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelObject.h"
#include "processing/model/ParameterAdapter.h"
#include "support/ScriptedDialogs.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/tavik/components/RootPane.h"

using namespace kel::gui;
using namespace kel::gui::components;
using corvane::test::contentOf;
using corvane::test::ControllerFixture;
using vardun::tavik::components::AComponent;

namespace {

using Knob = KelConcreteParameter<contollerTypes::StdKnob>;

// Joins the GoogleTest fixture with the plug-in fixture, so `plug`, `view`, `window` and
// `control()` are plain members in each test body. GoogleTest builds a new object for every
// TEST_F, so tests share no graph, map or view. Within one test everything accumulates, which is
// why tests with loops count before and after instead of expecting absolute totals.
class Controller : public ::testing::Test, public ControllerFixture {
protected:
    // Asks the view's component factory for a creator and runs it on the view. The node that comes
    // back is paired with its model object already, yet has no parent until something adds it.
    // Tests use this where they need a node that the controller has not placed, selected or given
    // knobs.
    KelProcessorNode::Ptr makeNode(const std::string& type)
    {
        return getComponentFactory(view).getProcessorCreator(type)(view);
    }
    // Goes through the controller, so besides the node the view gains its ports, default knobs,
    // knob links and flags, and the selection changes. Counts meant to isolate a later step must
    // therefore be taken after this call.
    KelProcessorNode::Ptr addNode(const std::string& type)
    {
        auto node = makeNode(type);
        control().addNode(view, node);
        return node;
    }
    // Asks only for some parent, not for this particular view; a component that was created but
    // never added, or was taken out, gives false.
    bool inView(const AComponent::Ptr& component) const { return component->getParent() != nullptr; }
    // Counts connections of every kind in the view, links between nodes and their knobs included.
    // Only a difference between two calls says something about a single connect.
    std::size_t connections() const { return contentOf<KelConnection>(*view).size(); }
};

// The selection holds weak pointers, so each member is locked before the comparison. Pass a
// non-null component: a member that has expired locks to null and would match a null argument.
bool selected(const KelCircuidView& view, const AComponent::Ptr& component)
{
    for (const auto& member : view.getSelection()->getMembers())
        if (member.lock() == component)
            return true;
    return false;
}

// Starts from -1, a value none of the tests expect, so a component whose property is not filled in
// stands out from the orders checked here, such as 1 for a flag.
float zOrderOf(const AComponent::Ptr& component)
{
    float z = -1;
    component->getClientProperty("z_order", z);
    return z;
}

/// A circuit view whose addAtZOrder fails for the components `failsFor` picks, as it does when
/// another thread holds the view's tree lock too long: the controller's undo paths on a real view.
class FailingView : public KelCircuidView {
public:
    // While this is empty the view behaves like its base class. Tests set it just around the step
    // under test and reset it to nullptr, so that set-up and the later retry run undisturbed.
    std::function<bool(const AComponentPtr&)> failsFor;

    // Throws before the base class is called, so the chosen component itself never enters the
    // view. Whatever the controller did earlier in the same step, such as changing the model,
    // pairing or adding a flag, has then to be undone by the controller.
    void addAtZOrder(const AComponentPtr& component, float z, bool shiftByViewPosition) override
    {
        if (failsFor && failsFor(component))
            throw vardun::com::DeadLockException("deadlock exception", "tests/controller", std::to_string(__LINE__));
        KelCircuidView::addAtZOrder(component, z, shiftByViewPosition);
    }
};

// Builds a predicate for FailingView::failsFor that picks components by dynamic type. Classes
// derived from T match as well, and the other components of the same step go through, which lets a
// test choose how far the step gets.
template <class T>
std::function<bool(const AComponent::Ptr&)> failsForKind()
{
    return [](const AComponent::Ptr& component) { return std::dynamic_pointer_cast<T>(component) != nullptr; };
}

}  // namespace

// ---- look-ups ---------------------------------------------------------------------------------

TEST_F(Controller, LookUpsFindTheRegisteredViewOnlyAndNameWhatIsMissing)
{
    // Both entries must be the very objects the instance hands out, not merely equal ones, since
    // the controller changes the model and the map through them.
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
    // The view serves to find the map and the node is the key within it. That is why this succeeds
    // although the node itself, used as the starting point above, finds no controller.
    EXPECT_NO_THROW(getModelObject<kel::processing::IProcessor>(view, node));
    try {
        // Two failures are told apart by their text. Here a model object is paired with the node
        // but is not an IParameter; further down a knob that was never paired has no model object
        // at all.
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
    // A null component gives the same control as the registered view; the comparison is of
    // addresses, so an equal copy would not pass.
    EXPECT_EQ(getControlForComponent(nullptr), &control());
}

// ---- connecting -------------------------------------------------------------------------------

TEST_F(Controller, ConnectJoinsExactlyTheAudioAndKnobPairsInEitherOrder)
{
    // Entry and exit are created once and shared by all the cases below, unlike the ports and
    // knobs. Each connection made to them has to be removed again before the next case starts.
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
        // For an input given first and an output second, connect must turn the pair round: the
        // connection's source is then b and its target a.
        bool swapped;  // the model's source is b
    };
    std::vector<Case> cases;
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) {
            // Outputs and the entry are sources, inputs and the exit are targets. Input with
            // Output gives targetA and sourceB, so it connects, swapped; Output with Entry has two
            // sources and does not. Two sources times two targets in two orders make 8 pairs, and
            // Knob with Knob makes 9 of the 25 that connect.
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
        // Entry with Entry, or Exit with Exit, offers a component to itself, as there is one of
        // each. The other same-kind cases use two separate components.
        auto b = c.a == c.b && (c.a == Entry || c.a == Exit) ? a : make(c.b);
        // Counted after both ends exist, because making them adds nodes with edges and knob links
        // of their own. From here on a change comes from connect alone.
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
        // A knob pair is shown and mapped like the others, but the extra graph edge is expected
        // for audio connections only.
        if (c.a != KnobKind)
            EXPECT_EQ(graphEdges(), edges + 1);
        if (c.a != KnobKind) {
            // The same edge again: the model refuses it, nothing is shown.
            EXPECT_EQ(control().connect(view, a, b), nullptr);
            EXPECT_EQ(connections(), before + 1);
        }
        // Removed through the controller: view, map and graph forget it.
        control().removeComponent(view, connection);
        // Also clears the way for the next case: an edge left at the shared entry or exit would
        // shift later counts or make a later connect look like a duplicate.
        EXPECT_FALSE(inView(connection));
        EXPECT_EQ(map().getModel(connection), nullptr);
        EXPECT_EQ(graphEdges(), edges);
    }
}

TEST_F(Controller, ConnectWithAnUnpairedComponentGivesNothing)
{
    auto node = addNode("internal.Volume");
    // Created directly instead of through the controller, so the map has no model object for it.
    // Together with the next check, where the node itself stands in for a port, it shows that
    // connect answers null for ends it cannot use and does not throw.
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
    // The members are weak pointers, locked here into a vector so that they can be checked by
    // position. One node, one knob, one input and one output make the 4 expected below.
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
    // The wildcard asks for all of the processor's parameters. The first one must be the model
    // object behind the default knob, and the knob's name and lower flag text must come from it.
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
    // The knob's flag, and only the knob's: a built-in node has none.
    auto flags = contentOf<KelFlag>(*view);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0]->getTarget(), knob);
    EXPECT_EQ(zOrderOf(flags[0]), 1.0f);
}

TEST_F(Controller, DefaultKnobsSitBesideTheNodeInARow)
{
    auto node = makeNode("internal.InputStep(3,0)");
    // Placed straight on the view instead of through the controller's addNode, which would create
    // the default knobs itself. The call below is then the one that makes them.
    view->addAtZOrder(node, 4.0f, false);
    // With these bounds the centre is at x = 100 + 30 = 130 and the top at y = 200. The first knob
    // lies at 130 + 55 = 185 and 200 - 15 = 185; the next two keep that y and follow in steps of
    // 110, at x = 295 and x = 405.
    node->setBounds(vardun::tavik::Rectangle(100, 200, 60, 60));
    std::vector<AComponent::Ptr> knobs;
    addDefaultParameterComponents(view, knobs, node);
    ASSERT_EQ(knobs.size(), 3u);
    for (std::size_t k = 0; k < knobs.size(); ++k) {
        EXPECT_EQ(knobs[k]->getLocation(), vardun::tavik::Point2D(100 + 30 + 55 + 110.0 * static_cast<double>(k), 200 - 15));
        EXPECT_EQ(flagsOn(std::dynamic_pointer_cast<KelComponent>(knobs[k])), 1u);
    }
    // The same parameters again: each is shown already, so no second knob appears, nor a flag.
    const auto flags = contentOf<KelFlag>(*view).size();
    // A second, empty vector is needed to see what this call creates; reusing `knobs` would mix in
    // the three from the first call.
    std::vector<AComponent::Ptr> again;
    addDefaultParameterComponents(view, again, node);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(contentOf<KelFlag>(*view).size(), flags);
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
        // Nodes from earlier cases stay in the view with their knobs, so each case is judged by
        // the difference. After Pan and InputStep, for instance, four knobs are there before the
        // third case begins.
        const auto before = contentOf<Knob>(*view).size();
        const auto flagsBefore = contentOf<KelFlag>(*view).size();
        addNode(c.type);
        const auto after = contentOf<Knob>(*view).size();
        EXPECT_EQ(contentOf<KelFlag>(*view).size() - flagsBefore, after - before) << "a flag per knob";
        // For this type the expected count is read from the model: as many knobs as the processor
        // lists under "output parameter". The node is taken as the last processor node in the
        // view's content, so this must run before another one is added.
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

TEST_F(Controller, AParameterShownAsAKnobGetsItsFlagAndOwnerLinkOnceOnly)
{
    // The node serves as the owner of the new knob. It brings its own default knob, flag and link,
    // so the flag count is taken after this line and the links are filtered by both ends.
    auto node = addNode("internal.Volume");
    // A host parameter does not belong to the Volume processor and has no knob yet. Its first
    // component is therefore made by the call under test, not by addNode.
    auto parameter = model().getHostParameter(5);
    ASSERT_NE(parameter, nullptr);
    const auto flags = contentOf<KelFlag>(*view).size();
    auto knob = control().createParameterComponent(view, node, parameter);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(map().getModel(knob), parameter);
    EXPECT_EQ(knob->getUpperFlagText(), parameter->getName());
    EXPECT_EQ(flagsOn(knob), 1u);
    EXPECT_TRUE(selected(*view, knob));
    // Source and target are both compared because the node already has a link to its default knob;
    // counting by source alone would give 2.
    std::size_t links = 0;
    for (const auto& link : contentOf<KelConcreteConnection<connectionTypes::ProcessorParameter>>(*view))
        links += link->getSource() == node && link->getTarget() == knob ? 1 : 0;
    EXPECT_EQ(links, 1u);

    // Shown already: no second knob and no flag left behind; an owner of no kind gets nothing either.
    EXPECT_EQ(control().createParameterComponent(view, node, parameter), nullptr);
    // A knob cannot own a parameter knob. Parameter 6 has not been shown before, so the null here
    // stems from the owner and not from the duplicate rule tested one line above.
    EXPECT_EQ(control().createParameterComponent(view, Knob::create(), model().getHostParameter(6)), nullptr);
    EXPECT_EQ(contentOf<KelFlag>(*view).size(), flags + 1);
    EXPECT_EQ(map().getModel(Knob::create()), nullptr);
}

// ---- failures half-way ------------------------------------------------------------------------

class FailingSteps : public Controller {
protected:
    // Adds a second view to the same window and registers it for the same instance, so both views
    // share one model, graph and map. The tests below pass `failing` to the controller while
    // `control()` still looks it up through the fixture's ordinary view.
    FailingSteps()
    {
        failing = AComponent::createComponent<FailingView>();
        window->getContentPane()->add(failing);
        plug.registerView(failing);
    }
    // The base fixture unregisters just its own view, so this one has to do the same for
    // `failing`. Derived destructors run first, which means the plug-in instance is still alive
    // here.
    ~FailingSteps() override { kel::processing::CorvanePlug::unregisterView(failing); }

    // The counterpart of addNode for the failing view. It succeeds as long as no predicate is set,
    // so call it before setting `failsFor`.
    KelProcessorNode::Ptr addFailingNode(const std::string& type)
    {
        auto node = getComponentFactory(failing).getProcessorCreator(type)(failing);
        control().addNode(failing, node);
        return node;
    }

    /// What a failed step must leave as it was: model, pairs, and the view's parts.
    struct Trace {
        // Knobs, links, ports and hovers are counted separately because a half-undone step may
        // leave just one of them behind, and the total of children would not say which.
        std::size_t nodes, edges, pairs, flags, knobs, knobLinks, ioLinks, inputs, inputLinks, hovers;
        // The defaulted comparison covers every field, so a new counter joins the check by itself;
        // PrintTo and the list in trace() have to be extended by hand, in the same order as the
        // fields.
        bool operator==(const Trace&) const = default;
        friend void PrintTo(const Trace& t, std::ostream* out)
        {
            *out << "graph " << t.nodes << "/" << t.edges << ", pairs " << t.pairs << ", flags " << t.flags << ", knobs "
                 << t.knobs << "/" << t.knobLinks << ", io links " << t.ioLinks << ", inputs " << t.inputs << "/"
                 << t.inputLinks << ", hovers " << t.hovers;
        }
    };
    // Graph and pair counts cover the whole plug-in instance, while the others cover the failing
    // view only. A pair left in the map shows up even when its component never reached the view.
    Trace trace() const
    {
        return {graphNodes(),
                graphEdges(),
                plug.getViewModelMap()->size(),
                contentOf<KelFlag>(*failing).size(),
                contentOf<Knob>(*failing).size(),
                contentOf<KelConcreteConnection<connectionTypes::ProcessorParameter>>(*failing).size(),
                contentOf<KelConcreteConnection<connectionTypes::IO>>(*failing).size(),
                contentOf<KelConcreteIO<ioTypes::Input>>(*failing).size(),
                contentOf<KelConcreteConnection<connectionTypes::ProcessorInput>>(*failing).size(),
                contentOf<KelHover>(*failing).size()};
    }

    std::shared_ptr<FailingView> failing;
};

TEST_F(FailingSteps, AStepFailingAfterTheModelChangedLeavesNoModelChangePairOrFlag)
{
    std::vector<AComponent::Ptr> entries, exits;
    control().createIOComponents(failing, entries, exits);
    auto volume = addFailingNode("internal.Volume");
    auto mixer = addFailingNode("internal.InputStep(2,0)");
    auto mixerModel = getModelObject<kel::processing::IProcessor>(failing, mixer);
    auto entry = std::dynamic_pointer_cast<KelNode>(entries.at(0));

    struct Case {
        const char* what;
        std::function<bool(const AComponent::Ptr&)> fails;
        std::function<void()> step;
    };
    // The steps differ in how they report the failure: connect swallows it and returns null, while
    // addInputPort and createParameterComponent undo their work and pass the exception on. The
    // predicates stop them at different depths, for example at a port itself or at the hover that
    // goes with it.
    const Case cases[] = {
        {"a connection that cannot be shown", failsForKind<KelConcreteConnection<connectionTypes::IO>>(),
         [&] { EXPECT_EQ(control().connect(failing, entry, volume->getInputPorts().at(0)), nullptr); }},
        {"a port that cannot be shown", failsForKind<KelConcreteIO<ioTypes::Input>>(),
         [&] { EXPECT_THROW(control().addInputPort(failing, mixer, true), vardun::com::DeadLockException); }},
        {"a port whose hover cannot be shown", failsForKind<KelHover>(),
         [&] { EXPECT_THROW(control().addInputPort(failing, mixer, true), vardun::com::DeadLockException); }},
        {"a knob whose flag cannot be shown", failsForKind<KelFlag>(),
         [&] {
             EXPECT_THROW(control().createParameterComponent(failing, volume, model().getHostParameter(5)),
                          vardun::com::DeadLockException);
         }},
        {"a knob that cannot be shown after its flag and link", failsForKind<Knob>(),
         [&] {
             EXPECT_THROW(control().createParameterComponent(failing, volume, model().getHostParameter(5)),
                          vardun::com::DeadLockException);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = trace();
        // Set after the trace is taken and cleared right after the step, so the failure touches
        // nothing but the step itself. The cases run on the same nodes, so a leftover from one
        // would also upset those after it.
        failing->failsFor = c.fails;
        c.step();
        failing->failsFor = nullptr;
        EXPECT_EQ(trace(), before);
        EXPECT_EQ(mixer->getInputPorts().size(), 2u) << "the node keeps a port the view does not show";
        EXPECT_EQ(mixerModel->getNumInputs(), 2) << "the model keeps an input the view does not show";
        EXPECT_EQ(map().getView(model().getHostParameter(5)), nullptr);
    }
    // The same steps without the failure do what they should.
    EXPECT_NE(control().connect(failing, entry, volume->getInputPorts().at(0)), nullptr);
    // The retry is a check of its own: a pair left behind for parameter 5 would make
    // createParameterComponent take it as already shown and return null. The mixer starts with 2
    // inputs, so one successful call after two undone ones gives 3.
    EXPECT_NE(control().addInputPort(failing, mixer, true), nullptr);
    EXPECT_EQ(mixerModel->getNumInputs(), 3);
    EXPECT_NE(control().createParameterComponent(failing, volume, model().getHostParameter(5)), nullptr);
}

TEST_F(FailingSteps, ADefaultKnobThatCannotBeShownLeavesTheNodeAddedWithoutKnobFlagOrPair)
{
    auto node = getComponentFactory(failing).getProcessorCreator("internal.Volume")(failing);
    // Despite its name this holds the node's processor; the list read from it gives the parameters
    // the default knobs stand for. It is fetched before the failure is set up, and the list must
    // not be empty, or the checks for missing knobs would prove nothing.
    auto parameter = getModelObject<kel::processing::IProcessor>(failing, node);
    kel::processing::ModelObject::ParameterList parameters;
    parameter->getParameters("*", parameters);
    ASSERT_FALSE(parameters.empty());
    failing->failsFor = failsForKind<Knob>();
    // No exception is expected here, unlike with createParameterComponent: a default knob that
    // fails is undone on its own, and the node still counts as added and is selected.
    control().addNode(failing, node);
    failing->failsFor = nullptr;
    EXPECT_NE(node->getParent(), nullptr);
    EXPECT_TRUE(selected(*failing, node));
    EXPECT_TRUE(contentOf<Knob>(*failing).empty());
    EXPECT_TRUE(contentOf<KelFlag>(*failing).empty());
    EXPECT_TRUE(contentOf<KelConcreteConnection<connectionTypes::ProcessorParameter>>(*failing).empty());
    EXPECT_EQ(map().getView(parameters[0]), nullptr);
}

// ---- empty views and gone maps ----------------------------------------------------------------

TEST_F(Controller, OperationsOnAnEmptyViewReturnAndChangeNothing)
{
    // An empty shared pointer stands for a view that is gone. Each operation below must notice it
    // before touching the model, since there is no view through which a change could be shown or
    // undone.
    const IKelControl::ViewPtr none;
    auto mixer = addNode("internal.InputStep(2,0)");
    auto other = addNode("internal.Volume");
    // Made but not added, so addNode with an empty view has a node that could wrongly appear. The
    // counts below are taken after it exists, and whatever its creation adds is already in them.
    auto loose = makeNode("internal.Pan");
    const auto nodes = graphNodes();
    const auto edges = graphEdges();
    const auto pairs = map().size();
    const auto children = view->getContentPanel()->getComponents().size();

    std::vector<AComponent::Ptr> entries, exits;
    EXPECT_NO_THROW(control().createIOComponents(none, entries, exits));
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(control().addInputPort(none, mixer, true), nullptr);
    EXPECT_EQ(control().addOutputPort(none, mixer, false), nullptr);
    EXPECT_EQ(control().createParameterComponent(none, mixer, model().getHostParameter(7)), nullptr);
    EXPECT_EQ(control().addParameterComponent(none, mixer, model().getHostParameter(7)), nullptr);
    EXPECT_EQ(control().connect(none, mixer->getOutputPorts().at(0), other->getInputPorts().at(0)), nullptr);
    EXPECT_NO_THROW(control().placeComponent(none, Knob::create()));
    EXPECT_NO_THROW(control().prepareComponent(none, mixer));
    EXPECT_NO_THROW(control().addNode(none, loose));
    EXPECT_NO_THROW(control().removeComponent(none, other));
    // The operator calls get an empty view and an empty connection together, so they show that
    // this combination does no harm, not which of the two is checked first.
    std::vector<std::pair<unsigned, std::string>> operators;
    EXPECT_NO_THROW(control().getConnectionOperators(none, nullptr, operators));
    EXPECT_NO_THROW(control().removeConnectionOperator(none, nullptr, 0));
    EXPECT_NO_THROW(control().addConnectionOperator(none, nullptr, "EXP Operator"));
    EXPECT_TRUE(operators.empty());

    // The mixer began with two inputs, so both the node's port list and the model must still say
    // 2. Checking the two sides separately finds a change made to only one of them.
    EXPECT_EQ(mixer->getInputPorts().size(), 2u);
    EXPECT_EQ(getModelObject<kel::processing::IProcessor>(view, mixer)->getNumInputs(), 2);
    EXPECT_TRUE(inView(other));
    EXPECT_FALSE(inView(loose));
    EXPECT_EQ(map().getView(model().getHostParameter(7)), nullptr);
    EXPECT_EQ(graphNodes(), nodes);
    EXPECT_EQ(graphEdges(), edges);
    EXPECT_EQ(map().size(), pairs);
    EXPECT_EQ(view->getContentPanel()->getComponents().size(), children);
}

TEST_F(Controller, AModelObjectMayGoWhenItsViewHasNoMapOrAClosedOne)
{
    auto mixer = addNode("internal.InputStep(2,0)");
    std::vector<std::shared_ptr<kel::processing::ModelObject>> inputs;
    std::vector<KelComponent::Ptr> ports;
    // One extra input for each of the three situations below: map open, view not registered, map
    // closed. The model objects are looked up now because the map cannot be asked once it is out
    // of reach.
    for (int i = 0; i < 3; ++i) {
        ports.push_back(control().addInputPort(view, mixer, false));
        ASSERT_NE(ports.back(), nullptr);
        inputs.push_back(map().getModel(ports.back()));
    }
    // Kept in a variable and used for all three removals, which start at the model object and do
    // not pass through the controller.
    const auto controller = plug.getModelController();

    // Watched with an open map: the model's removal takes its port out of view and map.
    EXPECT_TRUE(inputs[0]->remove(controller));
    EXPECT_FALSE(inView(ports[0]));
    EXPECT_EQ(map().getModel(ports[0]), nullptr);

    // The view no longer registered: nothing to look the port up in, and the removal still goes on.
    kel::processing::CorvanePlug::unregisterView(view);
    EXPECT_TRUE(inputs[1]->remove(controller));
    EXPECT_TRUE(inView(ports[1]));
    // Registered again so that in the last part the closed map is the only obstacle, not a missing
    // registration as well.
    plug.registerView(view);

    // The map closed (as while its views are written): the same.
    std::ostringstream ignored;
    {
        // The archive exists because lock() needs one; what it writes goes to a stream that nobody
        // reads. The map stays closed after the block ends, which is what the third removal relies
        // on.
        boost::archive::text_oarchive archive(ignored);
        registerViewArchiveTypes(archive, 3);
        map().lock(archive);
    }
    EXPECT_TRUE(inputs[2]->remove(controller));
    EXPECT_TRUE(inView(ports[2]));
}

TEST_F(Controller, RemovingANodeTakesItsConnectionsPortsAndKnobsOutOfViewMapAndGraph)
{
    auto first = addNode("internal.Volume");
    // Measured around adding `node`, so the differences below are what a single Volume contributes
    // to the graph, without assuming how many vertices or edges that is.
    const auto nodesBefore = graphNodes();
    const auto edgesBefore = graphEdges();
    auto node = addNode("internal.Volume");
    const auto ownNodes = graphNodes() - nodesBefore;
    const auto ownEdges = graphEdges() - edgesBefore;
    auto third = addNode("internal.Volume");
    // Includes the inner edges of all three nodes but none of the connections between them, which
    // makes it the base for the final edge count.
    const auto edgesUnconnected = graphEdges();
    ASSERT_NE(control().connect(view, first->getOutputPorts()[0], node->getInputPorts()[0]), nullptr);
    ASSERT_NE(control().connect(view, node->getOutputPorts()[0], third->getInputPorts()[0]), nullptr);
    const auto edges = graphEdges();
    // Fetched before the removal, since the ports are checked one by one afterwards.
    const auto inputs = node->getInputPorts();
    const auto outputs = node->getOutputPorts();

    control().removeComponent(view, node);

    EXPECT_FALSE(inView(node));
    EXPECT_FALSE(inView(inputs[0]));
    EXPECT_FALSE(inView(outputs[0]));
    EXPECT_GT(edges, edgesUnconnected);
    // Both connections and the node's inner edges must be gone. If a Volume has e edges of its
    // own, the three nodes give edgesBefore + 2e before connecting, and edgesBefore + e must be
    // left.
    EXPECT_EQ(graphEdges(), edgesUnconnected - ownEdges);
    // What remains is `first` and `third`. With n vertices per Volume that is nodesBefore + n, and
    // adding n on both sides gives the form used here; it relies on `third` being of the same type
    // as `node`.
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
    // The call returns normally and leaves the entry in the view with its pair intact, so callers
    // get no sign that nothing was removed.
    control().removeComponent(view, entry);
    EXPECT_TRUE(inView(entry));
    EXPECT_NE(map().getModel(entry), nullptr);

    auto mixer = addNode("internal.InputStep(2,0)");
    ASSERT_EQ(mixer->getInputPorts().size(), 2u);
    auto port = std::dynamic_pointer_cast<KelIO>(control().addInputPort(view, mixer, false));
    ASSERT_NE(port, nullptr);
    // The label follows the position: with two inputs present the new one becomes "3". Port list,
    // model and map must agree with it, as the following checks show.
    EXPECT_EQ(port->getDisplayText(), "3");
    EXPECT_EQ(mixer->getInputPorts().size(), 3u);
    EXPECT_EQ(getModelObject<kel::processing::IProcessor>(view, mixer)->getNumInputs(), 3);
    EXPECT_NE(map().getModel(port), nullptr);
    EXPECT_TRUE(inView(port));
    // Removing a port through the controller has no effect either. A port leaves when its node is
    // removed or when its model object is.
    control().removeComponent(view, port);
    EXPECT_TRUE(inView(port));

    // Volume's outputs are fixed; a port is not a processor node.
    auto volume = addNode("internal.Volume");
    EXPECT_EQ(control().addOutputPort(view, volume, false), nullptr);
    EXPECT_EQ(control().addInputPort(view, port, false), nullptr);
}

TEST_F(Controller, ActionsReportFailuresAndRemovalReportsItsOwn)
{
    // Collects the message boxes for the length of this test, so they can be counted and compared
    // and no real dialog opens.
    corvane::test::ScriptedDialogs::Scope dialogs;
    // Created with an empty view and an empty component; the action still runs and hands both on
    // as null. An exception thrown inside ends up in a box and does not leave the action.
    auto action = control().createAction({}, {}, [](const auto& view, const auto& component) {
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(component, nullptr);
        throw ControllerMapEx("IModelController == NULL", "gui/KelControl", "91");
    });
    EXPECT_NO_THROW(action());
    // Throws an int, which has no what() to show, so the box must fall back to its general text.
    auto silent = control().createAction({}, {}, [](const auto&, const auto&) { throw 3; });
    EXPECT_NO_THROW(silent());
    auto boxes = dialogs->requests();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Error:");
    EXPECT_EQ(boxes[0].text, "operation failed: IModelController == NULL");
    EXPECT_EQ(boxes[1].text, "operation failed: unkown error.");

    // A model object that refuses its removal stays, and so do its component and pair.
    auto node = addNode("internal.Volume");
    const auto refusing = getModelObject<kel::processing::IProcessor>(view, node);
    // A remove listener that returns false vetoes the removal. That is an ordinary answer and not
    // an error, so component, pair and the number of boxes stay as they were.
    refusing->addRemoveListener([](auto) { return false; });
    control().removeComponent(view, node);
    EXPECT_TRUE(inView(node));
    EXPECT_EQ(map().getModel(node), refusing);
    EXPECT_EQ(dialogs->requests().size(), 2u) << "a refusal is no failure to report";

    // A view of no plug-in instance: the look-up fails before anything changes.
    auto stranger = corvane::test::makeCircuitView();
    // Sits in the same window but is never registered, so the tree lock is available and the
    // missing registration alone causes the exception.
    window->getContentPane()->add(stranger);
    EXPECT_THROW(control().removeComponent(stranger, node), ControllerMapEx);
    EXPECT_TRUE(inView(node));
}

/// Records each box and whether, while it was up, another thread could take the window's tree lock
/// and whether the graph lock was free.
class LockProbingDialogs : public corvane::test::ScriptedDialogs {
public:
    // Keeps shared ownership of the root pane and the graph, so both exist for as long as a box
    // may ask about their locks.
    LockProbingDialogs(std::shared_ptr<vardun::tavik::components::RootPane> root, std::shared_ptr<::processing::Graph> graph)
        : m_root(std::move(root)), m_graph(std::move(graph))
    {
    }
    // Probes the locks first and then lets the base class record the box and answer it, so
    // requests(), treeFree() and graphFree() line up by index.
    int messageBox(const std::string& caption, const std::string& text, int kind) override
    {
        bool treeFree = false;
        // The probe needs a thread of its own: the thread showing the box may hold the tree lock
        // itself, and a lock that can be taken repeatedly by its owner would then look free. The
        // join makes `treeFree` readable without further locking, and the lock is released on the
        // thread that took it.
        std::thread([&] {
            if (m_root->getTreeLock().try_lock()) {
                treeFree = true;
                m_root->getTreeLock().unlock();
            }
        }).join();
        {
            // Guards just the two result lists; the probe has finished by now, so this mutex is
            // never held while the tree lock is tried.
            std::lock_guard lock(m_probeMutex);
            m_treeFree.push_back(treeFree);
            m_graphFree.push_back(!m_graph->getGraphLock().isLocked());
        }
        return ScriptedDialogs::messageBox(caption, text, kind);
    }
    // Returns a copy made under the mutex, so the caller can go on reading while further boxes
    // come in.
    std::vector<bool> treeFree() const
    {
        std::lock_guard lock(m_probeMutex);
        return m_treeFree;
    }
    std::vector<bool> graphFree() const
    {
        std::lock_guard lock(m_probeMutex);
        return m_graphFree;
    }

private:
    std::shared_ptr<vardun::tavik::components::RootPane> m_root;
    std::shared_ptr<::processing::Graph> m_graph;
    // Mutable because the const getters lock it too.
    mutable std::mutex m_probeMutex;
    std::vector<bool> m_treeFree;
    std::vector<bool> m_graphFree;
};

TEST_F(Controller, ARemovalShowsItsErrorBoxOnlyOnceTheTreeLockAndTheGraphChangeAreOver)
{
    struct Case {
        const char* what;
        // Decides which model object throws: the node's own, or that of the connection leading
        // into it. The outcome differs, because a failing connection does not stop the node from
        // going.
        bool connectionRefuses;  // else the node itself
    };
    for (const Case c : {Case{"the node fails", false}, Case{"one of its connections fails", true}}) {
        SCOPED_TRACE(c.what);
        auto source = addNode("internal.Volume");
        auto node = addNode("internal.Volume");
        auto connection = control().connect(view, source->getOutputPorts().at(0), node->getInputPorts().at(0));
        ASSERT_NE(connection, nullptr);
        // The component whose removal fails, not always the one passed to removeComponent. The box
        // must name this one.
        const KelComponent::Ptr failing = c.connectionRefuses ? KelComponent::Ptr(connection) : KelComponent::Ptr(node);
        // This listener throws where the one in the test above returns false; a throw counts as a
        // failure and must be reported.
        map().getModel(failing)->addRemoveListener(
            [](auto) -> bool { throw std::runtime_error("the model object is busy"); });

        auto dialogs = std::make_shared<LockProbingDialogs>(view->getRootPane(), plug.getGraph());
        // The probing backend is in place for the removal only and is put back straight
        // afterwards, before any check, so a failed ASSERT cannot leave it installed.
        const auto previous = vardun::com::setDialogBackend(dialogs);
        control().removeComponent(view, node);
        vardun::com::setDialogBackend(previous);

        const auto boxes = dialogs->requests();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error:");
        EXPECT_EQ(boxes[0].text, "removing of " + failing->getName() + " failed: the model object is busy");
        // Comparing whole vectors checks two things at once: exactly one probe was made, and it
        // found the lock free.
        EXPECT_EQ(dialogs->treeFree(), std::vector<bool>{true}) << "the box came while the window's tree was locked";
        EXPECT_EQ(dialogs->graphFree(), std::vector<bool>{true}) << "the box came inside the graph change";
        // What ran before the failure is kept: a node whose own removal failed stays; a node whose
        // connection failed goes, without that connection.
        EXPECT_EQ(inView(node), !c.connectionRefuses);
        if (c.connectionRefuses) {
            EXPECT_TRUE(inView(connection));
        }
    }
}

TEST_F(Controller, RemovingAHeardNodeWithTwoConnectionsReordersTheGraphOnceAtTheEnd)
{
    std::vector<AComponent::Ptr> entries, exits;
    control().createIOComponents(view, entries, exits);
    auto first = addNode("internal.Volume");
    auto node = addNode("internal.Volume");
    auto third = addNode("internal.Volume");
    // entry -> first -> node -> third -> exit: the node is heard, so its removal changes the order.
    ASSERT_NE(control().connect(view, std::dynamic_pointer_cast<KelNode>(entries.at(0)), first->getInputPorts()[0]), nullptr);
    ASSERT_NE(control().connect(view, first->getOutputPorts()[0], node->getInputPorts()[0]), nullptr);
    ASSERT_NE(control().connect(view, node->getOutputPorts()[0], third->getInputPorts()[0]), nullptr);
    ASSERT_NE(control().connect(view, third->getOutputPorts()[0], std::dynamic_pointer_cast<KelNode>(exits.at(0))), nullptr);
    auto& graph = *plug.getGraph();
    // The order with all three nodes in the audio path, kept to compare with the one seen during
    // the removal and the one after it.
    const auto orderBefore = graph.getProcessingOrder();

    // When the node itself leaves the view, its model object and both connections are gone already:
    // a reorder before that point would have dropped the node from the order.
    int connectionsRemoved = 0;
    // Raw pointers are enough, as the orders are only compared and the nodes never accessed
    // through them. It stays empty if the node's event never comes.
    std::vector<::processing::ProcessorNode*> orderInside;
    bool lockedInside = false;
    // The listener runs inside removeComponent, so it sees the graph in the middle of the removal.
    // It counts only IO connections, because the link to the node's knob is removed as well and
    // would raise the number.
    auto listening = view->addViewListener([&](void*, const KelCircuidViewEvent& event) {
        if (event.type != KelCircuidViewEvent::kRemoved)
            return;
        if (std::dynamic_pointer_cast<KelConcreteConnection<connectionTypes::IO>>(event.component))
            ++connectionsRemoved;
        if (event.component == node) {
            // Taken at the moment the node leaves the view. An order still equal to the first one
            // shows that reordering was held back, and the lock flag shows that the surrounding
            // graph change was still open.
            orderInside = graph.getProcessingOrder();
            lockedInside = graph.getGraphLock().isLocked();
        }
    });
    control().removeComponent(view, node);
    // The lambda refers to locals of this test while the view lives on in the fixture, so the
    // connection has to end before they go out of scope.
    listening.disconnect();

    // The two are first to node and node to third. The connections from the entry and to the exit
    // do not touch the removed node and stay.
    EXPECT_EQ(connectionsRemoved, 2);
    EXPECT_TRUE(lockedInside) << "the removal ran outside one graph change";
    EXPECT_EQ(orderInside, orderBefore) << "the graph was reordered before the removal ended";
    EXPECT_NE(graph.getProcessingOrder(), orderBefore) << "the graph was not reordered at the end";
    EXPECT_FALSE(graph.getGraphLock().isLocked());
}

// ---- state ------------------------------------------------------------------------------------

TEST_F(Controller, AChunkWithPairedComponentsSurvivesSetChunkAndGetChunk)
{
    auto volume = addNode("internal.Volume");
    auto pan = addNode("internal.Pan");
    ASSERT_NE(control().connect(view, volume->getOutputPorts()[0], pan->getInputPorts()[0]), nullptr);
    const auto pairs = map().size();
    // Guards against an empty success: with no pairs, the equal counts further down would hold
    // without anything having been stored.
    ASSERT_GT(pairs, 6u);

    void* data = nullptr;
    const auto size = plug.getChunk(&data);
    ASSERT_GT(size, 0);
    EXPECT_EQ(map().size(), pairs);  // the writer locked a copy, never the working map
    EXPECT_FALSE(map().isLocked());
    // An own copy of the bytes, so loading does not depend on how long the first instance keeps
    // the buffer behind `data`.
    const std::string chunk(static_cast<const char*>(data), static_cast<std::size_t>(size));

    // Installed before the second instance opens, so an error box from opening or loading is
    // recorded and makes the check below fail.
    corvane::test::ScriptedDialogs::Scope dialogs;
    // A separate instance that starts without the two nodes, so the pairs and graph vertices
    // counted below must come from the chunk.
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
    // Writing again from the loaded instance shows that its restored map and views can be saved in
    // turn, not merely read.
    EXPECT_GT(loaded.getChunk(&again), 0);
}
