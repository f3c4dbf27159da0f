// The selection's and the packet's menus under real X input: "pack items" folds the selection into
// one packet with a flag, "rename..." renames it with the dialog's answer and keeps the name when the
// dialog is cancelled, "unpack" gives every component its place back and removes the packet;
// "flip orientation" turns a row into a column at the same corner.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "MouseCircuit.h"
#include "gui/components/circuit/KelFlag.h"
#include "support/ScriptedDialogs.h"

namespace {

using corvane::test::MouseCircuit;
namespace kc = kel::gui::components;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using vardun::tavik::Point2D;
using vardun::tavik::components::AComponent;
using Components = std::vector<std::shared_ptr<AComponent>>;

// The node pointers are empty until selectThree has run, so each test calls it first. They also
// keep the nodes alive after the view lets go of them, which several checks depend on.
class Packets : public MouseCircuit {
protected:
    /// Three nodes in a row, selected with the rubber band.
    void selectThree()
    {
        a = addVolume("A", Point2D(150, 150));
        b = addVolume("B", Point2D(300, 190));
        c = addVolume("C", Point2D(420, 140));
        pumpFor(100);
        // The band's corners are offsets from the visible origin, so the drag works wherever the
        // view is scrolled to.
        const Point2D o = visibleOrigin();
        dragWith(1, contentOnScreen(o + Point2D(120, 110)), contentOnScreen(o + Point2D(520, 290)));
        // The comparison is by identity and in order, so the selection has to list the nodes from
        // left to right.
        ASSERT_EQ(selected(), (Components{a, b, c}));
    }
    // Finds the first flag whose target is this very object, or returns empty. Because it searches
    // the flags and not the targets, it can still be asked about a packet that has left the view,
    // as long as the caller holds the packet.
    std::shared_ptr<kc::KelFlag> flagOf(const std::shared_ptr<kc::KelComponent>& target) const
    {
        for (const auto& flag : inView<kc::KelFlag>())
            if (flag->getTarget() == target)
                return flag;
        return {};
    }

    std::shared_ptr<Volume> a, b, c;
};

TEST_F(Packets, packRenameAndUnpackThroughTheMenus)
{
    selectThree();
    // A fatal assertion inside a helper only leaves the helper, so the test has to stop itself
    // here; the same check follows selectThree in every test.
    if (HasFatalFailure())
        return;
    // Places and bounds are copied before packing, because packing empties the selection and the
    // places are needed again after unpacking.
    const std::vector<Point2D> places{a->getLocation(), b->getLocation(), c->getLocation()};
    const auto selectionBounds = view->getSelection()->getBounds();
    const Point2D selectionCentre = selectionBounds.getOrigin() +
                                    Point2D(selectionBounds.getWidth() * 0.5, selectionBounds.getHeight() * 0.5);

    // The selection lies above the nodes: a right click on B opens the selection's menu.
    const auto menu = openMenuAt(onScreen(b));
    ASSERT_NE(menu, nullptr);
    // Identity shows that the click met the selection and not the node below it.
    EXPECT_EQ(menu, view->getSelection()->getComponentPopupMenu());
    EXPECT_EQ(entryTexts(menu), (std::vector<std::string>{"flip orientation", "pack items", "remove items"}));
    ASSERT_TRUE(chooseEntry(menu, "pack items"));
    // chooseEntry succeeds as soon as the menu has closed, which does not prove that the action
    // has run, so its effect is awaited separately.
    ASSERT_TRUE(pumpUntil([this] { return !inView<kc::KelPacket>().empty(); })) << "no packet was made";

    const auto packet = inView<kc::KelPacket>().front();
    EXPECT_EQ(packet->getName(), "Packet [3 items]");
    EXPECT_EQ(packet->getCount(), 3u);
    for (const auto& node : {a, b, c})
        EXPECT_FALSE(node->isVisible()) << node->getName();
    // The packet takes the centre of the former selection, not its corner; half a pixel is allowed
    // for rounding.
    EXPECT_NEAR(centreOf(packet).x, selectionCentre.x, 0.5);
    EXPECT_NEAR(centreOf(packet).y, selectionCentre.y, 0.5);
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(view->getSelection()->isVisible());
    const auto flag = flagOf(packet);
    ASSERT_NE(flag, nullptr) << "the packet has no flag";
    pumpFor(100);
    keep(settledCapture(), "packed");

    // Has to be in place before an entry that opens a dialog is chosen. It stays until the end of
    // the test, so its list of requests grows from one rename to the next.
    corvane::test::ScriptedDialogs::Scope dialogs;
    const auto packetMenu = openMenuAt(onScreen(packet));
    ASSERT_NE(packetMenu, nullptr) << "no menu on the packet";
    EXPECT_EQ(entryTexts(packetMenu), (std::vector<std::string>{"rename...", "unpack"}));
    // Queued before the click, so the answer is waiting when the dialog asks. This one request
    // uses it up, which leaves the second rename without an answer.
    dialogs->answer("Drums");
    ASSERT_TRUE(chooseEntry(packetMenu, "rename..."));
    EXPECT_TRUE(pumpUntil([&] { return packet->getName() == "Drums"; })) << packet->getName();
    EXPECT_EQ(packet->getUpperFlagText(), "Drums");
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].caption, "Name");
    // The dialog is offered the current name. The request was recorded before the rename took
    // effect, so it still holds the generated name; the second request holds "Drums".
    EXPECT_EQ(dialogs->requests()[0].text, "Packet [3 items]");

    // No answer queued: the dialog is cancelled and the name stays.
    ASSERT_TRUE(chooseFromMenuAt(onScreen(packet), "rename..."));
    // Waits for the request itself, because a cancelled dialog changes nothing else that could be
    // observed.
    ASSERT_TRUE(pumpUntil([&] { return dialogs->requests().size() == 2; })) << "the dialog was not asked";
    EXPECT_EQ(dialogs->requests()[1].text, "Drums");
    EXPECT_EQ(packet->getName(), "Drums");
    keep(settledCapture(), "renamed");

    ASSERT_TRUE(chooseFromMenuAt(onScreen(packet), "unpack"));
    ASSERT_TRUE(pumpUntil([this] { return inView<kc::KelPacket>().empty(); })) << "the packet stayed";
    // The local pointer keeps the packet alive, so this lookup compares with a valid object
    // although the packet has left the view.
    EXPECT_EQ(flagOf(packet), nullptr) << "the packet's flag stayed";
    const std::vector<std::shared_ptr<Volume>> nodes{a, b, c};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_TRUE(nodes[i]->isVisible()) << nodes[i]->getName();
        EXPECT_EQ(nodes[i]->getLocation(), places[i]) << nodes[i]->getName();
    }
    // Unpacking selects the components again, in the order they had before packing.
    EXPECT_EQ(selected(), (Components{a, b, c}));
    keep(settledCapture(), "unpacked");
}

TEST_F(Packets, flipOrientationTurnsTheRowIntoAColumnAtTheSameCornerAndBack)
{
    selectThree();
    if (HasFatalFailure())
        return;
    // Read before the flip, since both directions are measured from this corner.
    const Point2D corner = view->getSelection()->getLocation();
    ASSERT_TRUE(chooseFromMenuAt(onScreen(b), "flip orientation"));
    // Now one above the other, starting at the corner.
    EXPECT_EQ(a->getLocation(), corner);
    EXPECT_EQ(b->getLocation().x, corner.x);
    // The nodes were added at heights 150, 190 and 140, so C stood highest. Expecting A above B
    // above C shows that the column follows the order of the row and not the old heights.
    EXPECT_GT(b->getLocation().y, a->getLocation().y);
    EXPECT_GT(c->getLocation().y, b->getLocation().y);
    EXPECT_EQ(selected(), (Components{a, b, c}));
    keep(settledCapture(), "flipped");

    // The position of B is worked out again here, because the first flip moved it.
    ASSERT_TRUE(chooseFromMenuAt(onScreen(b), "flip orientation"));
    EXPECT_EQ(a->getLocation(), corner);
    // The second flip lines the nodes up on one height; it does not undo the first, as A and B
    // were added at different heights.
    EXPECT_EQ(b->getLocation().y, corner.y);
    EXPECT_GT(b->getLocation().x, a->getLocation().x);
    EXPECT_GT(c->getLocation().x, b->getLocation().x);
}

TEST_F(Packets, removeItemsTakesTheLiveMembersOutAndEmptiesTheSelection)
{
    selectThree();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(chooseFromMenuAt(onScreen(b), "remove items"));
    EXPECT_TRUE(pumpUntil([this] { return inView<Volume>().empty(); })) << inView<Volume>().size() << " nodes stayed";
    // selected() leaves out members that have expired, but the fixture still holds all three
    // nodes. An empty result therefore means that the selection itself dropped them.
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(view->getSelection()->isVisible());
}

}  // namespace
