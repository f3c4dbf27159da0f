// Connection components: kinds, bounds that follow the ends in the same step, pair names, ends set
// again, and ends removed from the circuit view.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentSupport.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteProcessor.h"

using namespace kel::gui::components;
using corvane::test::makeCircuitView;
using corvane::test::PropertyLog;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;

namespace {

using IOLink = KelConcreteConnection<connectionTypes::IO>;

// An output port stands in for either end whatever the link's kind, since the tests look only at
// names and bounds. The name is set before the port reaches a link, because the link builds its
// pair name from the ends' names when they are set.
KelIO::Ptr makeEnd(const std::string& name, const Rectangle& bounds)
{
    KelIO::Ptr end = KelConcreteIO<ioTypes::Output>::create();
    end->setName(name);
    end->setBounds(bounds);
    return end;
}

// The connection has no ends yet, so getName() gives the kind's display name and not a pair name.
template <class Tag>
std::pair<std::string, std::string> namesOf()
{
    auto connection = KelConcreteConnection<Tag>::create();
    return {connection->getName(), connection->getTypeName()};
}

}  // namespace

TEST(KelConnection, KindsCarryTheirDisplayAndTypeNames)
{
    using namespace connectionTypes;
    using Names = std::pair<std::string, std::string>;
    EXPECT_EQ(namesOf<IO>(), Names("input/output connection", "kel.gui.connection.IO"));
    EXPECT_EQ(namesOf<ProcessorInput>(), Names("processor/input connection", "kel.gui.connection.ProcessorInput"));
    EXPECT_EQ(namesOf<ProcessorOutput>(), Names("processor/output connection", "kel.gui.connection.ProcessorOutput"));
    EXPECT_EQ(namesOf<ProcessorParameter>(),
              Names("processor/parameter connection", "kel.gui.connection.ProcessorParameter"));
    EXPECT_EQ(namesOf<Parameter>(), Names("parameter/parameter connection", "kel.gui.connection.Parameter"));
    // The type name ends in "ParameterOp" while the tag is ParameterOP, so it can't be derived
    // from the tag's spelling.
    EXPECT_EQ(namesOf<ParameterOP>(),
              Names("parameter/operator parameter connection", "kel.gui.connection.ParameterOp"));
    auto link = KelConcreteConnection<ProcessorParameter>::create();
    EXPECT_EQ(link->getUpperFlagText(), "processor/parameter connection");
}

TEST(KelConnection, WithOneEndNothingIsComputedAndTheNameIsTheKinds)
{
    auto link = KelConcreteConnection<connectionTypes::ProcessorParameter>::create();
    // Bounds that can't come from the one end, whose centre is (5, 5), so a computation made too
    // early would show.
    link->setBounds(Rectangle(1, 2, 3, 4));
    link->setSource(makeEnd("a", Rectangle(0, 0, 10, 10)));
    EXPECT_EQ(link->getBounds(), Rectangle(1, 2, 3, 4));
    EXPECT_EQ(link->getName(), "processor/parameter connection");
    EXPECT_EQ(link->getTarget(), nullptr);
}

TEST(KelConnection, BoundsSpanTheEndsCentresAndFollowEitherEndInTheSameStep)
{
    auto source = makeEnd("a", Rectangle(100, 50, 20, 10));  // centre (110, 55)
    auto target = makeEnd("b", Rectangle(10, 200, 40, 40));  // centre (30, 220)
    auto link = IOLink::create();
    link->setSource(source);
    link->setTarget(target);
    // The origin is the smaller x and y of the two centres and the size is their distance: x 30, y
    // 55, width 110 - 30 = 80, height 220 - 55 = 165.
    EXPECT_EQ(link->getBounds(), Rectangle(30, 55, 80, 165));

    // Every listener of the end's move that comes after the link's already sees the new bounds.
    Rectangle seen;
    source->addPropertyChangeListener([&](void*, const vardun::com::events::PropertyChanged& event) {
        if (event.getName() == AComponent::kSize)
            seen = link->getBounds();
    });
    source->setLocation(300, 400);  // centre (310, 405)
    // The value was taken inside the listener, while setLocation was still running. Centres (310,
    // 405) and (30, 220) give width 280 and height 185.
    EXPECT_EQ(seen, Rectangle(30, 220, 280, 185));
    target->setSize(20, 20);        // centre (20, 210)
    // A change of size alone moves the centre too: the target stays at (10, 200), but half its
    // size is now 10 instead of 20.
    EXPECT_EQ(link->getBounds(), Rectangle(20, 210, 290, 195));

    // Two ends with one centre: an empty box there.
    target->setBounds(Rectangle(305, 400, 10, 10));
    EXPECT_EQ(link->getBounds(), Rectangle(310, 405, 0, 0));
}

TEST(KelConnection, SetBoundsAndANewDelegateAnnounceTheBoundsEvenWithoutAChange)
{
    auto link = IOLink::create();
    link->setSource(makeEnd("a", Rectangle(0, 0, 10, 10)));
    link->setTarget(makeEnd("b", Rectangle(20, 20, 10, 10)));
    // Attached after both ends are set, so the bounds events of setting them are not counted.
    PropertyLog<Rectangle> log(link);
    link->setBounds(link->getBounds());
    link->setUI(std::make_shared<vardun::tavik::components::ui::AComponentUI>());
    // One event from setBounds with equal bounds and one from setUI. A check for equal values in
    // either path would lose an event that listeners get today.
    EXPECT_EQ(log.named(AComponent::kSize).size(), 2u);
    EXPECT_EQ(link->getBounds(), Rectangle(5, 5, 20, 20));
}

TEST(KelConnection, PairNameIsBuiltOnceAndRebuiltOnlyWhenAnEndIsSetAgain)
{
    auto source = makeEnd("Volume_output_1", Rectangle(0, 0, 10, 10));
    auto target = makeEnd("Pan_input_1", Rectangle(0, 0, 10, 10));
    auto link = IOLink::create();
    link->setSource(source);
    link->setTarget(target);
    EXPECT_EQ(link->getName(), "\"Volume_output_1\" to \"Pan_input_1\"");
    EXPECT_EQ(link->getViewName(), "\"Volume_output_1\" to \"Pan_input_1\"");

    // The link does not follow a rename of its end: the name it built earlier stays until an end
    // is set.
    target->setName("Renamed");
    EXPECT_EQ(link->getName(), "\"Volume_output_1\" to \"Pan_input_1\"");
    // Setting the very same target is enough to rebuild the name, so setTarget must not return
    // early for an unchanged pointer.
    link->setTarget(target);
    EXPECT_EQ(link->getName(), "\"Volume_output_1\" to \"Renamed\"");
}

TEST(KelConnection, ASecondSourceReleasesTheFirst)
{
    auto first = makeEnd("a", Rectangle(0, 0, 10, 10));
    auto second = makeEnd("b", Rectangle(100, 100, 10, 10));
    auto target = makeEnd("c", Rectangle(200, 200, 10, 10));
    auto link = IOLink::create();
    link->setSource(first);
    link->setTarget(target);
    link->setSource(second);
    const Rectangle bounds = link->getBounds();
    EXPECT_EQ(bounds, Rectangle(105, 105, 100, 100));

    // If the link still listened to the first source, this move would stretch its box to the
    // centre (505, 505).
    first->setLocation(500, 500);
    EXPECT_EQ(link->getBounds(), bounds);
    // Its removal no longer concerns the link either: the link still follows its real ends.
    first->fireRemoving(nullptr);
    second->setLocation(95, 95);
    // The second source's centre is now (100, 100) and the target's is still (205, 205), hence a
    // size of 105 each way.
    EXPECT_EQ(link->getBounds(), Rectangle(100, 100, 105, 105));
}

TEST(KelConnection, AnEndLeavingTheViewStopsMovingTheLink)
{
    auto view = makeCircuitView();
    auto node = KelConcreteProcessor<processorTypes::Volume>::create();
    node->setBounds(Rectangle(100, 100, 40, 40));
    auto port = makeEnd("p", Rectangle(0, 0, 10, 10));
    auto link = KelConcreteConnection<connectionTypes::ProcessorOutput>::create();
    link->setSource(node);
    link->setTarget(port);
    view->addAtZOrder(node, 4.0f);
    view->addAtZOrder(port, 4.5f);
    view->addAtZOrder(link, 5.0f);
    // Read once all three are in the view, so a later difference can only come from the removal or
    // the moves after it.
    const Rectangle bounds = link->getBounds();

    view->remove(port);
    port->setLocation(600, 600);
    // The node is still in the view, yet its move must not change the link either: losing one end
    // stops the link from following both.
    node->setLocation(300, 300);
    EXPECT_EQ(link->getBounds(), bounds);
}

TEST(KelConnection, EndsOutlivingTheLinkMoveFreely)
{
    auto source = makeEnd("a", Rectangle(0, 0, 10, 10));
    auto target = makeEnd("b", Rectangle(50, 50, 10, 10));
    {
        // The inner block drops the test's only pointer to the link while both ends live on.
        auto link = IOLink::create();
        link->setSource(source);
        link->setTarget(target);
    }
    // A link listener left connected to the source would run here on a destroyed link, and again
    // in fireRemoving below.
    source->setLocation(5, 5);
    source->fireRemoving(nullptr);
    EXPECT_EQ(source->getLocation(), vardun::tavik::Point2D(5, 5));
}
