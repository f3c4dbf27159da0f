// Selection and formatters (rows, columns, replacing, dead members), the hover marker, and packets
// (pack, unpack into the view's selection, unpacking on destruction).

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentSupport.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelHover.h"
#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/format/HorizontalFormatter.h"
#include "gui/components/format/VerticalFormatter.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

using namespace kel::gui::components;
using corvane::test::makeCircuitView;
using vardun::tavik::nullPoint2D;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::Panel;

namespace {

// The start at (-7, -7) is a place no case expects, so a box found at (0, 0) was really moved
// there and did not just stay where it was made.
std::shared_ptr<Panel> box(double width, double height)
{
    auto panel = Panel::create();
    panel->setBounds(Rectangle(-7, -7, width, height));
    return panel;
}

// The node is visible as made. The packet cases depend on that, since a packet's add() passes over
// hidden components.
std::shared_ptr<KelComponent> node(const Rectangle& bounds)
{
    std::shared_ptr<KelComponent> n = KelConcreteProcessor<processorTypes::Pan>::create();
    n->setBounds(bounds);
    return n;
}

// A dead member gives a null entry instead of being left out, so the result keeps the selection's
// order, length and repeats. The pointers returned keep the members alive as long as the vector
// lives.
std::vector<AComponent::Ptr> liveMembers(const KelSelection& selection)
{
    std::vector<AComponent::Ptr> result;
    for (const auto& member : selection.getMembers())
        result.push_back(member.lock());
    return result;
}

}  // namespace

// ---- formatters --------------------------------------------------------------------------------

TEST(Formatters, VerticalMakesARowAndHorizontalAColumnOfTouchingComponents)
{
    VerticalFormatter row;
    row.setLocation(Point2D(10, 20));
    EXPECT_EQ(row.getLocation(), Point2D(10, 20));
    auto a = box(40, 5);
    auto b = box(60, 9);
    // The formatter's location is the place for the next component: add() puts the component
    // there, then moves on by its width. From x = 10 the widths 40 and 60 lead to 50 and 110,
    // while y stays at 20.
    row.add(a);
    EXPECT_EQ(row.getLocation(), Point2D(50, 20));
    row.add(b);
    EXPECT_EQ(a->getLocation(), Point2D(10, 20));
    EXPECT_EQ(b->getLocation(), Point2D(50, 20));
    EXPECT_EQ(row.getLocation(), Point2D(110, 20));
    EXPECT_EQ(b->getSize(), vardun::tavik::Dimension(60, 9));

    HorizontalFormatter column;
    auto c = box(7, 30);
    auto d = box(3, 50);
    // Here the heights count instead: 0, then 30, then 30 + 50 = 80. With no location set, the
    // column starts at (0, 0).
    column.add(c);
    column.add(d);
    EXPECT_EQ(c->getLocation(), Point2D(0, 0));
    EXPECT_EQ(d->getLocation(), Point2D(0, 30));
    EXPECT_EQ(column.getLocation(), Point2D(0, 80));

    // reset() takes back the position but not the count, so the two are checked apart.
    column.setCount(3);
    column.reset();
    EXPECT_EQ(column.getLocation(), Point2D(0, 0));
    EXPECT_EQ(column.getCount(), 3);
    column.add(c);  // a group size changes nothing about placing
    EXPECT_EQ(c->getLocation(), Point2D(0, 0));
}

// ---- selection ---------------------------------------------------------------------------------

TEST(KelSelection, ANewSelectionIsHiddenEmptyAndFormatsRows)
{
    auto selection = KelSelection::create();
    EXPECT_FALSE(selection->isVisible());
    EXPECT_EQ(selection->getName(), "KelSelection");
    EXPECT_TRUE(selection->getMembers().empty());
    EXPECT_NE(std::dynamic_pointer_cast<VerticalFormatter>(selection->getFormatter()), nullptr);
}

TEST(KelSelection, ComponentsAddedInAViewStartAtTheViewPositionAndLineUp)
{
    for (const bool inRow : {true, false}) {
        SCOPED_TRACE(inRow ? "row" : "column");
        // A new view for each pass, so the second formatter also starts with an empty selection.
        auto view = makeCircuitView();
        auto selection = view->getSelection();
        ASSERT_NE(selection, nullptr);
        if (!inRow)
            selection->setFormatter(std::make_shared<HorizontalFormatter>());
        const Point2D start = view->getViewport()->getViewPosition();
        // If the view position were (0, 0), a selection that ignored it would pass unnoticed.
        ASSERT_NE(start, Point2D(0, 0));
        auto a = box(40, 20);
        auto b = box(60, 30);
        auto c = box(30, 10);
        for (const auto& item : {a, b, c}) {
            // The item goes into the view first and is then placed by the selection, which takes
            // its start from the view because the point is the not-set one.
            view->addAtZOrder(item, 3.0f);
            selection->add(item, nullPoint2D);
        }
        EXPECT_EQ(a->getLocation(), start);
        if (inRow) {
            EXPECT_EQ(b->getLocation(), start + Point2D(40, 0));
            EXPECT_EQ(c->getLocation(), start + Point2D(100, 0));
            // The row is as wide as the sum, 40 + 60 + 30 = 130, and as high as its highest
            // member, 30.
            EXPECT_EQ(selection->getBounds(), Rectangle(start, 130, 30));
        } else {
            EXPECT_EQ(b->getLocation(), start + Point2D(0, 20));
            EXPECT_EQ(c->getLocation(), start + Point2D(0, 50));
            // In the column the sums change sides: 20 + 30 + 10 = 60 high, and 60 wide from the
            // widest member.
            EXPECT_EQ(selection->getBounds(), Rectangle(start, 60, 60));
        }
        EXPECT_TRUE(selection->isVisible());
        EXPECT_EQ(liveMembers(*selection), (std::vector<AComponent::Ptr>{a, b, c}));
    }
}

TEST(KelSelection, APointStartsOnlyAnEmptySelection)
{
    auto selection = KelSelection::create();
    auto a = box(40, 20);
    auto b = box(10, 10);
    selection->add(a, Point2D(300, 200));
    // The selection already has a member, so (5, 5) is ignored and b follows a in the row: 300 +
    // 40 = 340.
    selection->add(b, Point2D(5, 5));
    EXPECT_EQ(a->getLocation(), Point2D(300, 200));
    EXPECT_EQ(b->getLocation(), Point2D(340, 200));

    // Outside a view there is no view position: the not-set point starts at (0, 0).
    auto other = KelSelection::create();
    other->add(b, nullPoint2D);
    EXPECT_EQ(b->getLocation(), Point2D(0, 0));
}

TEST(KelSelection, SetSelectionReplacesWithoutMovingAndTheNextAddStartsAfresh)
{
    auto selection = KelSelection::create();
    auto a = box(10, 10);
    auto b = box(20, 20);
    a->setLocation(100, 100);
    b->setLocation(200, 150);

    selection->setSelection({a, b});
    EXPECT_EQ(a->getLocation(), Point2D(100, 100));
    // The union of both boxes: x runs from 100 to 220 and y from 100 to 170, hence 120 x 70.
    EXPECT_EQ(selection->getBounds(), Rectangle(100, 100, 120, 70));
    EXPECT_TRUE(selection->isVisible());

    auto c = box(5, 5);
    // After setSelection() an add() does not continue the old group: a and b drop out, and the
    // point counts again as it does for an empty selection.
    selection->add(c, Point2D(7, 8));
    EXPECT_EQ(liveMembers(*selection), (std::vector<AComponent::Ptr>{c}));
    EXPECT_EQ(c->getLocation(), Point2D(7, 8));
    EXPECT_EQ(selection->getBounds(), Rectangle(7, 8, 5, 5));

    selection->setSelection({});
    EXPECT_FALSE(selection->isVisible());
    EXPECT_EQ(selection->getBounds(), Rectangle(0, 0, 0, 0));
}

TEST(KelSelection, DeadMembersAreSkippedAndKeptUntilClear)
{
    auto selection = KelSelection::create();
    auto kept = box(10, 10);
    kept->setLocation(50, 60);
    {
        // The selection holds its members weakly, so this box dies at the end of the block
        // although it is still listed.
        auto gone = box(100, 100);
        gone->setLocation(0, 0);
        selection->setSelection({gone, kept});
        EXPECT_EQ(selection->getBounds(), Rectangle(0, 0, 100, 100));
    }
    // The dead box no longer counts for the bounds, but its entry stays in the list until clear();
    // code that walks the members must expect expired pointers.
    selection->updateBounds();
    EXPECT_EQ(selection->getBounds(), Rectangle(50, 60, 10, 10));
    EXPECT_EQ(selection->getMembers().size(), 2u);

    kept.reset();
    selection->updateBounds();
    EXPECT_EQ(selection->getBounds(), Rectangle(0, 0, 0, 0));

    selection->clear();
    EXPECT_TRUE(selection->getMembers().empty());
    EXPECT_FALSE(selection->isVisible());
    // clear() must leave the formatter at its start too, or the next group would begin where the
    // old one ended.
    EXPECT_EQ(selection->getFormatter()->getLocation(), Point2D(0, 0));
}

TEST(KelSelection, AMemberAddedAgainIsMovedAgainAndListedTwice)
{
    auto selection = KelSelection::create();
    auto a = box(10, 10);
    selection->add(a, Point2D(0, 0));
    // Members are not checked for repeats. The formatter stands at (10, 0) after the first add, so
    // the same box moves there and gets a second entry. A null component, added below, changes
    // nothing.
    selection->add(a, nullPoint2D);
    EXPECT_EQ(a->getLocation(), Point2D(10, 0));
    EXPECT_EQ(liveMembers(*selection), (std::vector<AComponent::Ptr>{a, a}));
    selection->add(nullptr, nullPoint2D);
    EXPECT_EQ(selection->getMembers().size(), 2u);
}

TEST(KelHover, IsAHiddenSelectionOfItsOwnClass)
{
    // Installs nothing, so the look and feel knows only the delegates registered by hand below.
    class HoverLookAndFeel : public vardun::tavik::components::ui::ALookAndFeel {
    public:
        void install() override {}
    };
    auto lookAndFeel = std::make_shared<HoverLookAndFeel>();
    lookAndFeel->registerComponentUI<KelSelection, vardun::tavik::components::ui::AComponentUI>();

    auto hover = KelHover::create();
    EXPECT_FALSE(hover->isVisible());
    EXPECT_EQ(hover->getName(), "KelHover");
    EXPECT_TRUE(hover->getMembers().empty());
    EXPECT_NE(std::dynamic_pointer_cast<VerticalFormatter>(hover->getFormatter()), nullptr);
    // Delegates are looked up by the component's own class. The next check, on a plain selection,
    // proves that the registration itself works, so the null here comes from the class alone.
    EXPECT_EQ(hover->createUI(lookAndFeel), nullptr);  // the selection's delegate is not the hover's
    EXPECT_NE(KelSelection::create()->createUI(lookAndFeel), nullptr);
    lookAndFeel->registerComponentUI<KelHover, vardun::tavik::components::ui::AComponentUI>();
    EXPECT_NE(hover->createUI(lookAndFeel), nullptr);
}

// ---- packet ------------------------------------------------------------------------------------

TEST(KelPacket, PackTakesTheVisibleComponentsHiddenOntoItsCentreAndKeepsThemThere)
{
    auto packet = KelPacket::create();
    EXPECT_EQ(packet->getTypeName(), "kel.gui.internal.Packet");
    packet->setBounds(Rectangle(500, 500, 40, 40));
    auto a = node(Rectangle(100, 100, 20, 20));
    auto b = node(Rectangle(150, 130, 30, 10));
    auto c = node(Rectangle(120, 180, 10, 10));
    auto hidden = node(Rectangle(0, 0, 10, 10));
    hidden->setVisible(false);
    for (const auto& component : {a, b, c, hidden})
        packet->add(component);
    packet->add(nullptr);
    // Counted before pack(): the hidden node and the null were already turned away by add().
    ASSERT_EQ(packet->getCount(), 3u);

    packet->pack();

    EXPECT_EQ(hidden->getLocation(), Point2D(0, 0));
    std::vector<Point2D> offsets;
    for (const auto& [component, offset] : packet->getPackedComponents()) {
        EXPECT_FALSE(component->isVisible());
        // getCenter() is relative to the component, so its location is added. The packet at (500,
        // 500), 40 x 40, has its centre at (520, 520), and b, 30 x 10, therefore sits at (505,
        // 515).
        EXPECT_EQ(component->getLocation() + component->getCenter(), Point2D(520, 520));
        offsets.push_back(offset);
    }
    // Each offset is the component's old place less the group's upper left corner (100, 100): b
    // gives (150 - 100, 130 - 100) = (50, 30). They are what unpack() needs to restore the
    // arrangement.
    EXPECT_EQ(offsets, (std::vector<Point2D>{{0, 0}, {50, 30}, {20, 80}}));

    // Packed components travel with the packet and stay centred on it.
    packet->setLocation(700, 300);
    EXPECT_EQ(b->getLocation() + b->getCenter(), Point2D(720, 320));
}

TEST(KelPacket, UnpackCentresTheGroupOnThePacketAndAddsItToTheViewsSelection)
{
    auto view = makeCircuitView();
    auto selected = node(Rectangle(10, 10, 10, 10));
    view->addAtZOrder(selected, 4.0f);
    view->getSelection()->setSelection({selected});

    auto a = node(Rectangle(200, 300, 20, 20));
    auto b = node(Rectangle(220, 330, 10, 10));  // offset (20, 30) in the group
    view->addAtZOrder(a, 4.0f);
    view->addAtZOrder(b, 4.0f);
    auto packet = KelPacket::create();
    packet->add(a);
    packet->add(b);
    packet->pack();
    // The bounds are set after packing, so the group must open around the packet's present place
    // and not where it was packed.
    packet->setBounds(Rectangle(100, 50, 40, 40));
    view->addAtZOrder(packet, 4.0f);

    packet->unpack();

    // The group (30 x 40) is centred on the packet's centre (120, 70).
    EXPECT_EQ(a->getLocation(), Point2D(105, 50));
    EXPECT_EQ(b->getLocation(), Point2D(125, 80));
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    auto selection = view->getSelection();
    // Unlike a plain add() after setSelection(), unpacking keeps what was selected and appends the
    // group in packing order.
    EXPECT_EQ(liveMembers(*selection), (std::vector<AComponent::Ptr>{selected, a, b}));
    EXPECT_TRUE(selection->isVisible());
    // From the selected node's corner (10, 10) to b's far corner (135, 90): 125 x 80.
    EXPECT_EQ(selection->getBounds(), Rectangle(10, 10, 125, 80));
    // Unpacking shows the components but does not empty the packet.
    EXPECT_EQ(packet->getCount(), 2u);
}

TEST(KelPacket, UnpackOutsideAViewShowsTheComponentsAndAnEmptyPacketDoesNothing)
{
    auto empty = KelPacket::create();
    empty->unpack();
    EXPECT_EQ(empty->getCount(), 0u);

    auto a = node(Rectangle(30, 40, 10, 10));
    auto packet = KelPacket::create();
    packet->add(a);
    packet->pack();
    packet->setLocation(5, 6);
    // With no view there is no selection to fill, yet the components must still be placed and
    // shown.
    packet->unpack();
    EXPECT_EQ(a->getLocation(), Point2D(0, 1));  // centred on the packet (no delegate: 0 x 0 at (5, 6))
    EXPECT_TRUE(a->isVisible());
}

TEST(KelPacket, DestroyingAPackedPacketShowsItsComponents)
{
    auto a = node(Rectangle(30, 40, 10, 10));
    auto b = node(Rectangle(60, 40, 10, 10));
    {
        auto packet = KelPacket::create();
        packet->add(a);
        packet->add(b);
        packet->pack();
        // Moved after packing, so the places checked below show that the destructor unpacks at the
        // packet's last location.
        packet->setLocation(200, 200);
    }
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    // The group is 40 x 10 and the packet 0 x 0 at (200, 200), so its corner goes to (200 - 20,
    // 200 - 5) = (180, 195); b keeps its offset of 30 and lands at x = 210.
    EXPECT_EQ(a->getLocation(), Point2D(180, 195));
    EXPECT_EQ(b->getLocation(), Point2D(210, 195));
}
