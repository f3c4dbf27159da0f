// Circuit nodes: centred children, the radius, processor ports (names, texts, links, placement on
// the arcs), the processor kinds with their names, tooltips and help texts, and the IO kinds.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentSupport.h"
#include "gui/components/browsers/ProcessorDescriptions.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelHover.h"
#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/ProcessorLooks.h"
#include "gui/components/circuit/view/HelpTexts.h"
#include "processing/concreteAdapter/BuiltinRegistration.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"

using namespace kel::gui::components;
using corvane::test::contentOf;
using corvane::test::makeCircuitView;
using corvane::test::PropertyLog;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::Panel;
using vardun::tavik::components::SvgComponent;

namespace {

using VolumeNode = KelConcreteProcessor<processorTypes::Volume>;

// The smallest KelNode there is: it adds nothing, so the KelNode tests see the centring and the
// radius without a processor's ports, names or texts.
class PlainNode : public KelNode {
protected:
    // AComponent::createComponent makes the object and needs the friendship to reach the protected
    // constructor; nodes are thus made through the factory and not with a bare new.
    friend class vardun::tavik::components::AComponent;
    PlainNode() = default;
};

// The node stands at the origin with the given size. Child locations are relative to the node, so
// an expected place is simply half of the node's size less the child's.
std::shared_ptr<PlainNode> makeNode(double width, double height)
{
    auto node = AComponent::createComponent<PlainNode>();
    node->setBounds(Rectangle(0, 0, width, height));
    return node;
}

// Only the size is set. The location is left to the node, so whatever place a test reads
// afterwards comes from the centring.
std::shared_ptr<Panel> makeChild(double width, double height)
{
    auto child = Panel::create();
    child->setSize(width, height);
    return child;
}

// The centre in the coordinates of the component's parent, since getLocation is relative to it.
// Compare it only with points of that same parent.
Point2D centreOf(const AComponent& component)
{
    return component.getLocation() + Point2D(component.getWidth() * 0.5, component.getHeight() * 0.5);
}

}  // namespace

// ---- KelNode -----------------------------------------------------------------------------------

TEST(KelNode, AddCentredKeepsTheChildCentredOnItsOwnAndTheNodesSizeChanges)
{
    auto node = makeNode(60, 60);
    auto child = makeChild(10, 10);
    node->addCentred(child);
    // (60 - 10) / 2 = 25 on both axes.
    EXPECT_EQ(child->getLocation(), Point2D(25, 25));

    // Nobody touches the node here: the child's own size change has to trigger the centring. The
    // new x is (60 - 20) / 2 = 20, and y stays (60 - 10) / 2 = 25.
    child->setSize(20, 10);
    EXPECT_EQ(child->getLocation(), Point2D(20, 25));

    // The node moves as well as grows. The move to 300, 300 must not show in the child's location,
    // which follows from the sizes alone: (100 - 20) / 2 = 40 and (100 - 10) / 2 = 45.
    node->setBounds(Rectangle(300, 300, 100, 100));
    EXPECT_EQ(child->getLocation(), Point2D(40, 45));
}

TEST(KelNode, EveryChildIsCentredWhenTheNodesBoundsAreSet)
{
    auto node = makeNode(60, 60);
    auto plain = makeChild(10, 20);
    node->add(plain);
    // Setting the bounds centres a child added with plain add too: (50 - 10) / 2 = 20 and (50 -
    // 20) / 2 = 15.
    node->setBounds(Rectangle(0, 0, 50, 50));
    EXPECT_EQ(plain->getLocation(), Point2D(20, 15));
    // Added without addCentred: a size change of its own is not followed.
    plain->setSize(30, 30);
    // A followed size change would have given (50 - 30) / 2 = 10 on both axes, so the old place
    // proves that nothing reacted.
    EXPECT_EQ(plain->getLocation(), Point2D(20, 15));
}

TEST(KelNode, RemoveEndsTheCentringAndAddingTwiceLeavesOneListener)
{
    auto node = makeNode(60, 60);
    auto child = makeChild(10, 10);
    node->addCentred(child);
    // The second call for the same child must neither add it again nor register a second centring
    // listener; the component count shows the first, the event count below the second.
    node->addCentred(child);
    EXPECT_EQ(node->getComponentCount(), 1);
    // One listener: a size change moves the child once, to the centre.
    int moves = 0;
    // The place alone can't tell one listener from two, because centring twice ends at the same
    // point. The test therefore counts the kSize events the child fires.
    child->addPropertyChangeListener([&](void*, const vardun::com::events::PropertyChanged& event) {
        if (event.getName() == AComponent::kSize)
            ++moves;
    });
    child->setSize(20, 20);
    EXPECT_EQ(child->getLocation(), Point2D(20, 20));
    EXPECT_EQ(moves, 2);  // the resize and the one re-centring

    node->remove(child);
    child->setSize(40, 40);
    // Still centred, the child would have gone to (60 - 40) / 2 = 10 on both axes. It stays where
    // the last centring left it.
    EXPECT_EQ(child->getLocation(), Point2D(20, 20));
}

TEST(KelNode, AChildOutlivingItsNodeNoLongerCallsIt)
{
    // The child is declared outside the block so that it survives the node, whose only handle in
    // the test goes at the closing brace.
    auto child = makeChild(10, 10);
    {
        auto node = makeNode(60, 60);
        node->addCentred(child);
    }
    child->setSize(30, 30);
    // 25 is the centring in the 60 x 60 node from before it went. A listener still at work would
    // have moved the grown child to (60 - 30) / 2 = 15.
    EXPECT_EQ(child->getLocation(), Point2D(25, 25));
}

TEST(KelNode, RadiusIsHalfTheCoreOfTheSvgImageElseZero)
{
    auto node = makeNode(60, 60);
    // Without an image under kImageComponentKey there is nothing to measure, and the radius is 0
    // instead of an error.
    EXPECT_EQ(node->getRadius(), 0);

    // Builds an image whose bounds equal the size the SVG declares, 80 x 80, so the drawing isn't
    // scaled and a 36 wide element measures about 36. The layout runs before the image is handed
    // to a node.
    const auto imageOf = [](const std::string& body) {
        auto image = SvgComponent::create();
        image->setSvgString("<svg xmlns='http://www.w3.org/2000/svg' width='80' height='80'>" + body + "</svg>");
        image->setBounds(Rectangle(0, 0, 80, 80));
        image->doLayout();
        return image;
    };
    auto withCore = imageOf("<rect id='core' class='tavik' x='10' y='10' width='36' height='36'/>");
    // The property holds a std::weak_ptr<AComponent>, so the node doesn't keep the image alive;
    // the test's own shared pointer does.
    node->putClientProperty(KelNode::kImageComponentKey, std::weak_ptr<AComponent>(withCore));
    ASSERT_NE(withCore->getDummyById("#core"), nullptr);
    EXPECT_DOUBLE_EQ(node->getRadius(), withCore->getDummyById("#core")->getWidth() * 0.5);
    // The line above compares two measurements of the same element and would also hold if both
    // were 0. This one ties the radius to the drawing: 36 / 2 = 18, with a little room for
    // rounding.
    EXPECT_GT(node->getRadius(), 17.9);

    // The same rectangle under another id. The radius depends on the element called core, not on
    // the image having some element of that size.
    auto withoutCore = imageOf("<rect id='corona' class='tavik' x='10' y='10' width='36' height='36'/>");
    node->putClientProperty(KelNode::kImageComponentKey, std::weak_ptr<AComponent>(withoutCore));
    EXPECT_EQ(node->getRadius(), 0);

    // The image is held weakly: once it is gone the radius is 0 again.
    node->putClientProperty(KelNode::kImageComponentKey, std::weak_ptr<AComponent>(withCore));
    // Drops the last strong reference, so the stored weak pointer expires while the property
    // itself is still set.
    withCore.reset();
    EXPECT_EQ(node->getRadius(), 0);
}

// ---- processor nodes: ports --------------------------------------------------------------------

TEST(KelProcessorNode, CreatePortsNamesThePortsAfterTheNodeAndNumbersSeveral)
{
    auto node = VolumeNode::create();
    // One input and three outputs, so that one call covers both a single port and several on a
    // side.
    node->createPorts(1, 3);
    ASSERT_EQ(node->getInputPorts().size(), 1u);
    ASSERT_EQ(node->getOutputPorts().size(), 3u);
    EXPECT_EQ(node->getInputPorts()[0]->getName(), "Volume_input_1");
    EXPECT_EQ(node->getInputPorts()[0]->getUpperFlagText(), "Volume_input_1");
    // A lone port shows no number, though its name ends in 1; only a side with several ports gets
    // the display texts 1, 2, 3.
    EXPECT_EQ(node->getInputPorts()[0]->getDisplayText(), "");
    for (int i = 0; i < 3; ++i) {
        const auto& port = node->getOutputPorts()[static_cast<std::size_t>(i)];
        EXPECT_EQ(port->getName(), "Volume_output_" + std::to_string(i + 1));
        EXPECT_EQ(port->getDisplayText(), std::to_string(i + 1));
        EXPECT_EQ(port->getTypeName(), "kel.gui.io.Output");
        // Creating ports doesn't put them into a view. They have no parent until the node stands
        // in a view and its ports are laid out.
        EXPECT_EQ(port->getParent(), nullptr);
    }
    EXPECT_NE(std::dynamic_pointer_cast<KelConcreteIO<ioTypes::Input>>(node->getInputPorts()[0]), nullptr);

    // Names are fixed when a port is made: a renamed node keeps them.
    node->setName("Renamed");
    EXPECT_EQ(node->getOutputPorts()[0]->getName(), "Volume_output_1");
    // A new port takes the node's name of the moment and the next number on its side: one input
    // exists, so this is number 2. The three outputs don't count.
    EXPECT_EQ(node->createInputPort()->getName(), "Renamed_input_2");
}

// Signed angles from the vertical, in degrees (negative: left), of the ports of one side, in index
// order, for 1 to 5 ports.
const std::vector<std::vector<double>> kPortAngles = {
    {0},
    {-50, 50},
    {-100.0 / 3, 0, 100.0 / 3},
    {-25, -50, 25, 50},
    {-20, -40, 0, 20, 40},
};

TEST(KelProcessorNode, LayoutPortsPutsPortCentresOnArcsAboveAndBelowTheNode)
{
    constexpr double kPi = 3.14159265358979323846;
    for (std::size_t n = 1; n <= 5; ++n) {
        // Each port count gets a view and a node of its own, so no ports or links of an earlier
        // round are left over.
        auto view = makeCircuitView();
        auto node = VolumeNode::create();
        node->setBounds(Rectangle(100, 200, 40, 30));
        view->addAtZOrder(node, 4.0f);
        node->createPorts(static_cast<int>(n), static_cast<int>(n));
        // The ports are sized before the layout, and 12 x 8 is deliberately not square: a layout
        // that placed corners instead of centres, or mixed up width and height, would miss the
        // expected points.
        for (const auto* ports : {&node->getInputPorts(), &node->getOutputPorts()})
            for (const auto& port : *ports)
                port->setSize(12, 8);
        node->layoutPorts();

        // The middle of the node's bounds: 100 + 40 / 2 = 120 and 200 + 30 / 2 = 215.
        const Point2D centre(120, 215);
        for (std::size_t i = 0; i < n; ++i) {
            const double angle = kPortAngles[n - 1][i] * kPi / 180.0;
            // The angle is measured from the vertical, so sine gives x and cosine gives y, and y
            // grows downwards, so the inputs above subtract. For the second of two ports, at 50
            // degrees on the radius of 45, the input is near (154.47, 186.07) and the output near
            // (154.47, 243.93).
            const Point2D above(centre.x + 45 * std::sin(angle), centre.y - 45 * std::cos(angle));
            // Same x as for the inputs: the outputs mirror them across the horizontal, so a port
            // left of the centre is left on both sides.
            const Point2D below(centre.x + 45 * std::sin(angle), centre.y + 45 * std::cos(angle));
            const Point2D input = centreOf(*node->getInputPorts()[i]);
            const Point2D output = centreOf(*node->getOutputPorts()[i]);
            EXPECT_NEAR(input.x, above.x, 1e-4) << n << " inputs, port " << i + 1;
            EXPECT_NEAR(input.y, above.y, 1e-4) << n << " inputs, port " << i + 1;
            EXPECT_NEAR(output.x, below.x, 1e-4) << n << " outputs, port " << i + 1;
            EXPECT_NEAR(output.y, below.y, 1e-4) << n << " outputs, port " << i + 1;
        }
    }
}

TEST(KelProcessorNode, LayoutPortsLinksEachPortOnceWithTheLinkRunningTowardsTheSignal)
{
    auto view = makeCircuitView();
    auto node = VolumeNode::create();
    node->setBounds(Rectangle(100, 100, 40, 40));
    view->addAtZOrder(node, 4.0f);
    node->createPorts(2, 1);
    node->layoutPorts();
    // The second layout is the point of the test: the ports are already in the view and linked,
    // and must not get a second link each.
    node->layoutPorts();

    const auto inputLinks = contentOf<KelConcreteConnection<connectionTypes::ProcessorInput>>(*view);
    const auto outputLinks = contentOf<KelConcreteConnection<connectionTypes::ProcessorOutput>>(*view);
    ASSERT_EQ(inputLinks.size(), 2u);
    ASSERT_EQ(outputLinks.size(), 1u);
    // The signal runs from input port to node and from node to output port, so the node is the
    // target of input links but the source of output links.
    EXPECT_EQ(inputLinks[0]->getSource(), node->getInputPorts()[0]);
    EXPECT_EQ(inputLinks[0]->getTarget(), node);
    EXPECT_EQ(outputLinks[0]->getSource(), node);
    EXPECT_EQ(outputLinks[0]->getTarget(), node->getOutputPorts()[0]);

    // The node was added at 4.0. The ports come out at 4.5 and the links at 5.0, so the three keep
    // distinct places in the stacking order.
    float z = 0;
    EXPECT_TRUE(node->getInputPorts()[1]->getClientProperty(kZOrderKey, z));
    EXPECT_EQ(z, 4.5f);
    EXPECT_TRUE(outputLinks[0]->getClientProperty(kZOrderKey, z));
    EXPECT_EQ(z, 5.0f);
    // Two inputs and one output: the repeated layout added no port twice either.
    EXPECT_EQ(contentOf<KelIO>(*view).size(), 3u);
}

TEST(KelProcessorNode, OutsideAViewLayoutPortsTouchesNothing)
{
    auto node = VolumeNode::create();
    node->createPorts(1, 1);
    // A place no layout would pick by chance, so that any attempt to move the port shows.
    node->getInputPorts()[0]->setLocation(7, 8);
    node->layoutPorts();
    EXPECT_EQ(node->getInputPorts()[0]->getParent(), nullptr);
    EXPECT_EQ(node->getInputPorts()[0]->getLocation(), Point2D(7, 8));
}

TEST(KelProcessorNode, AnAddedPortIsLinkedAtOnceButPlacedOnlyByTheNextLayout)
{
    auto view = makeCircuitView();
    auto node = VolumeNode::create();
    node->setBounds(Rectangle(100, 100, 40, 40));
    view->addAtZOrder(node, 4.0f);
    node->layoutPorts();  // no ports: nothing

    auto port = KelConcreteIO<ioTypes::Output>::create();
    port->setBounds(Rectangle(3, 4, 10, 10));
    node->addOutputPort(view, port);
    EXPECT_EQ(port->getFirstContainer<KelCircuidView>(), view);
    // Added with the view-position shift, not placed on the arc.
    const Point2D shift = view->getViewport()->getViewPosition();
    EXPECT_EQ(port->getLocation(), Point2D(3, 4) + shift);
    EXPECT_EQ(contentOf<KelConcreteConnection<connectionTypes::ProcessorOutput>>(*view).size(), 1u);

    // Linking again in the same view adds nothing.
    node->connectOutputPort(view, port);
    EXPECT_EQ(contentOf<KelConcreteConnection<connectionTypes::ProcessorOutput>>(*view).size(), 1u);

    node->layoutPorts();
    // The node's centre is (120, 120). A single port sits at angle 0, straight below at the radius
    // of 45, which gives (120, 165).
    EXPECT_EQ(centreOf(*port), Point2D(120, 165));
}

// ---- processor kinds ----------------------------------------------------------------------------

namespace {

// The kind word the module filed for the tag's node class.
template <class Tag>
std::string processingTypeOf()
{
    // The look is found by the exact node class. A class without a row gives null, which becomes a
    // text that matches no kind, so the comparison fails readably instead of dereferencing null.
    const ProcessorLook* look = findProcessorLook(std::type_index(typeid(KelConcreteProcessor<Tag>)));
    return look ? look->kind : std::string("(no look row)");
}

// What one kind reports about itself, beside the help text expected of it. The type is kept as a
// reference, which is sound because type_info objects live until the program ends.
struct KindRow {
    std::shared_ptr<KelProcessorNode> node;
    const std::type_info& type;
    std::string processingType;
    std::string name;
    std::string tooltip;
    std::string help;
};

// The help text is passed in as the expected value; everything else is read from the class for the
// tag. The braces fill KindRow by position, so the order here must follow the order of its
// members.
template <class Tag>
KindRow row(const std::string& help)
{
    return {KelConcreteProcessor<Tag>::create(), typeid(KelConcreteProcessor<Tag>), processingTypeOf<Tag>(),
            KelConcreteProcessor<Tag>::displayName(), KelConcreteProcessor<Tag>::description(), help};
}

}  // namespace

TEST(ProcessorKinds, EveryEngineRowHasItsEditorRow)
{
    // Each built-in of the engine's table is shown by exactly one editor row, under the engine's
    // type name, with a style document in the default style; the other rows are the hosted kinds.
    std::vector<std::string> shownBuiltins;
    for (const ProcessorLook& look : processorLooks()) {
        SCOPED_TRACE(look.kind);
        EXPECT_FALSE(look.displayName.empty());
        EXPECT_TRUE(look.installDelegate);
        // Rows without an engine entry are the hosted kinds. They are checked by name and kept out
        // of the list that is compared with the engine's.
        if (!look.builtin) {
            EXPECT_TRUE(look.kind == "Plugin" || look.kind == "RemoteChReceiver");
            continue;
        }
        shownBuiltins.push_back(look.builtin->typeName());
        EXPECT_EQ(look.kind, look.builtin->type);
        EXPECT_EQ(look.viewKeys, std::vector<std::string>{look.builtin->typeName()});
    }
    std::vector<std::string> engine;
    for (const ::processing::BuiltinKind& kind : ::processing::builtinKinds()) {
        engine.push_back(kind.typeName());
        // The style document's file name is built from the engine's type name, so renaming a type
        // means renaming its document too.
        const std::string document =
            std::string(CORVANE_SOURCE_DIR) + "/resources/styles/default/kel.gui." + kind.typeName() + ".svg";
        EXPECT_TRUE(std::filesystem::is_regular_file(document)) << document;
    }
    // The two tables needn't list the kinds in the same order. Sorting keeps duplicates, so a
    // built-in shown by two rows fails as surely as a missing one.
    std::sort(engine.begin(), engine.end());
    std::sort(shownBuiltins.begin(), shownBuiltins.end());
    EXPECT_EQ(shownBuiltins, engine);
    // With the built-ins matched one to one above, the 2 are the rows that have no engine entry.
    EXPECT_EQ(processorLooks().size(), engine.size() + 2);
}

TEST(ProcessorKinds, NewNodesCarryTheirKindsNameTooltipAndHelpText)
{
    using namespace processorTypes;
    // Row i is checked against expected[i] below, so a kind added here needs its entry at the same
    // position there. An empty text means the kind has no help text.
    const std::vector<KindRow> rows = {
        row<Plugin>("Plugin"),       row<processorTypes::Volume>("Volume"),           row<Pan>("Pan"),
        row<InStep>("InStep"),       row<OutStep>("OutStep"),         row<InSwitch>("InSwitch"),
        row<OutSwitch>("OutSwitch"), row<ADSR>("ADSRNode"),           row<PeakTracker>("PeakTracker"),
        row<MIDIReceiver>(""),       row<RemoteChReceiver>(""),       row<DCTester>(""),
        row<FrqDetector>(""),
    };
    // The columns are the kind word, the display name and the tooltip. They are compared letter
    // for letter, so a changed wording has to be changed here as well.
    const std::vector<std::vector<std::string>> expected = {
        {"Plugin", "Plugin", "click the (e) to open/close plug's editor."},
        {"Volume", "Volume", "changes volume"},
        {"Pan", "Pan", "changes panning"},
        {"InputStep", "Input Step", "steps through several inputs"},
        {"OutputStep", "Output Step", "steps through several outputs"},
        {"InputSwitch", "Input Switch", "switchs several inputs"},
        {"OutputSwitch", "Output Switch", "switchs several outputs"},
        {"ADSRTrigger", "ADSR Trigger", "creates an ASDR sequence triggered by an input audio event"},
        {"PeakTracker", "Peak Tracker", "transforms audio peaks into parameter values"},
        {"MidiProcessor", "Midi Receiver", "transform midi events into parameter values"},
        {"RemoteChReceiver", "Remote Channel Receiver", "receives remote channel data"},
        {"DCTester", "DC Tester", "adds delay between input and output"},
        {"FrqDetector", "Frequency Detector", "Determines the frequency of a signal"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    const auto& table = processorDescriptions();
    // Together with the count per kind in the loop, the equal sizes show that the table describes
    // these kinds and no others.
    EXPECT_EQ(table.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(expected[i][1]);
        EXPECT_EQ(r.processingType, expected[i][0]);
        // No name was given, so the node takes the display name both as its name and as its upper
        // flag text.
        EXPECT_EQ(r.node->getName(), expected[i][1]);
        EXPECT_EQ(r.node->getUpperFlagText(), expected[i][1]);
        EXPECT_EQ(r.node->getTooltipText(), expected[i][2]);
        EXPECT_EQ(getHelpText(r.type), r.help);
        // The node is held through a base pointer, but typeid of a polymorphic object gives the
        // class it really is, so both lookups must reach the same entry.
        EXPECT_EQ(getHelpText(typeid(*r.node)), r.help);
        ASSERT_EQ(table.count(r.processingType), 1u);
        EXPECT_EQ(table.at(r.processingType).displayName, expected[i][1]);
        EXPECT_EQ(table.at(r.processingType).description, expected[i][2]);
        EXPECT_EQ(r.node->getLayout(), nullptr);
    }
}

// A node read from the state has its name before the post-construction step runs.
class LoadedSwitch : public KelConcreteProcessor<processorTypes::InSwitch> {
protected:
    friend class vardun::tavik::components::AComponent;
    // Sets the name during construction, which puts it in place before createComponent goes on to
    // the later step. The qualified call goes straight to AContainer's version.
    LoadedSwitch() { AContainer::setName("Switch A"); }
};

// The default name must fill only an empty one. The tooltip still comes from the kind, whereas the
// help text is looked up by exact class and isn't inherited.
TEST(ProcessorKinds, ANodeThatHasANameKeepsItAndShowsItAsUpperFlagText)
{
    auto node = AComponent::createComponent<LoadedSwitch>();
    EXPECT_EQ(node->getName(), "Switch A");
    EXPECT_EQ(node->getUpperFlagText(), "Switch A");
    EXPECT_EQ(node->getTooltipText(), "switchs several inputs");
    // Derived from a listed class, not listed itself.
    EXPECT_EQ(getHelpText(typeid(*node)), "");
}

TEST(HelpTexts, IOsViewAndUnlistedClassesAnswerFromOneStableTable)
{
    // Pairs a class with its text; no component has to be created, because getHelpText needs only
    // the type.
    struct Case {
        const std::type_info& type;
        std::string text;
    };
    const std::vector<Case> cases = {
        {typeid(KelConcreteIO<ioTypes::Entry>), "Main signal entry."},
        {typeid(KelConcreteIO<ioTypes::Exit>), "Main signal exit."},
        {typeid(KelConcreteIO<ioTypes::Input>), ""},
        {typeid(KelConcreteIO<ioTypes::Output>), ""},
        {typeid(KelCircuidView), "Use the contextmenu."},
        {typeid(KelConcreteConnection<connectionTypes::IO>), ""},
        {typeid(KelConcreteParameter<contollerTypes::StdKnob>), ""},
        {typeid(KelPacket), ""},
        {typeid(KelHover), ""},
        {typeid(KelComponent), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getHelpText(c.type), c.text) << c.type.name();
    // Compares addresses, not texts: repeated calls return a reference to the same stored string,
    // so a caller may keep it.
    EXPECT_EQ(&getHelpText(typeid(KelConcreteIO<ioTypes::Entry>)), &getHelpText(typeid(KelConcreteIO<ioTypes::Entry>)));
    // Two different classes without an entry share one empty string.
    EXPECT_EQ(&getHelpText(typeid(KelPacket)), &getHelpText(typeid(KelHover)));
}

// ---- IO kinds ------------------------------------------------------------------------------------

TEST(KelIO, KindsCarryTheirNamesAndTypeNames)
{
    const std::vector<std::tuple<KelIO::Ptr, std::string, std::string>> cases = {
        {KelConcreteIO<ioTypes::Input>::create(), "KelInput", "kel.gui.io.Input"},
        {KelConcreteIO<ioTypes::Output>::create(), "KelOutput", "kel.gui.io.Output"},
        {KelConcreteIO<ioTypes::Entry>::create(), "KelEntry", "kel.gui.io.Entry"},
        {KelConcreteIO<ioTypes::Exit>::create(), "KelExit", "kel.gui.io.Exit"},
    };
    for (const auto& [io, name, typeName] : cases) {
        EXPECT_EQ(io->getName(), name);
        EXPECT_EQ(io->getUpperFlagText(), name);
        EXPECT_EQ(io->getTypeName(), typeName);
        // A new IO has no bit set, so it isn't active until something marks it.
        EXPECT_EQ(io->getFlags(), 0u);
        EXPECT_FALSE(io->testFlag(KelIO::kActiveBit));
        EXPECT_EQ(io->getDisplayText(), "");
    }
}

TEST(KelIO, SetFlagFiresPropertyStateOnEveryCallAndTakesTheBitModulo32)
{
    auto io = KelConcreteIO<ioTypes::Input>::create();
    // The log is attached before the first change, so it holds each event with its old and new
    // value.
    PropertyLog<std::uint32_t> log(io);
    io->setFlag(1, true);
    // Repeats the value on purpose. Bit 1 is 1 << 1 = 2, so the first call reports 0 to 2 and this
    // one 2 to 2; listeners must expect events without a change.
    io->setFlag(1, true);
    EXPECT_TRUE(io->testFlag(1));
    EXPECT_EQ(log.named(KelIO::kState), (std::vector<PropertyLog<std::uint32_t>::Event>{
                                            {KelIO::kState, 0u, 2u}, {KelIO::kState, 2u, 2u}}));

    io->setFlag(1, false);
    EXPECT_EQ(io->getFlags(), 0u);
    // 33 modulo 32 is 1, so this sets bit 1 again and the flags read 2. Testing bit 33 wraps in
    // the same way.
    io->setFlag(33, true);
    EXPECT_EQ(io->getFlags(), 2u);
    EXPECT_TRUE(io->testFlag(33));
    // The highest bit: 0x80000000 joins the 2 already set, and the value stays unsigned.
    io->setFlag(31, true);
    EXPECT_EQ(io->getFlags(), 0x80000002u);
    // The static form takes the bit first and the flags second: 2 has bit 1 set and bit 0 clear.
    EXPECT_TRUE(KelIO::isFlagSet(1, 2u));
    EXPECT_FALSE(KelIO::isFlagSet(0, 2u));
}

TEST(KelIO, SetDisplayTextFiresAlsoWithoutAChange)
{
    auto io = KelConcreteIO<ioTypes::Output>::create();
    PropertyLog<std::string> log(io);
    io->setDisplayText("2");
    // The same text again still fires, with "2" as both old and new value. A listener that must
    // act only on real changes has to compare the two itself.
    io->setDisplayText("2");
    EXPECT_EQ(log.named(KelIO::kDisplayText),
              (std::vector<PropertyLog<std::string>::Event>{{KelIO::kDisplayText, "", "2"},
                                                             {KelIO::kDisplayText, "2", "2"}}));
}
