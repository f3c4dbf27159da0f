// The list's item model and selection model: events per change, refused indices, the selection
// modes, growth of the flags, adjusting series, and inserting and removing index intervals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vardun/com/exceptions/Exception.h"
#include "vardun/tavik/components/models/DefaultListModel.h"
#include "vardun/tavik/components/models/DefaultListSelectionModel.h"

namespace {

using namespace vardun::tavik::components;
using Selection = DefaultListSelectionModel;

// A comparable copy of a selection event, so that whole sequences of events can be checked with
// one comparison.
struct Recorded {
    int first, last;
    bool adjusting;
    bool operator==(const Recorded&) const = default;
};

// Lets the test framework print a readable value when a comparison fails: "(2,5)", or
// "(2,5,adjusting)" during a series.
std::ostream& operator<<(std::ostream& out, const Recorded& r)
{
    return out << '(' << r.first << ',' << r.last << (r.adjusting ? ",adjusting)" : ")");
}

/// A selection model that writes down its events.
struct RecordingSelection : Selection {
    // The listener captures this, so the object has to stay where it was constructed.
    RecordingSelection()
    {
        addListSelectionListener([this](void*, const events::ListSelectionEvent& e) {
            events.push_back({e.firstIndex, e.lastIndex, e.isAdjusting});
        });
    }
    // Asks for each index from 0 to 199, well past the flags a new model holds. A test that
    // selects 200 or more would need a higher limit.
    std::vector<int> selected() const
    {
        std::vector<int> out;
        for (int i = 0; i < 200; ++i)
            if (isSelectedIndex(i))
                out.push_back(i);
        return out;
    }
    std::vector<Recorded> events;
};

TEST(ListModel, changesSendOneEventAndBadIndicesChangeNothing)
{
    DefaultListModel<std::string> model;
    std::vector<std::vector<int>> seen;
    model.addListDataListener([&](void*, const events::ListDataEvent& e) { seen.push_back({e.type, e.index0, e.index1}); });
    // Clearing an empty model still sends an event. Its last index is the size less one, so the
    // interval is 0 to -1.
    model.clear();
    model.add("b");
    model.add("a", 0);
    // Index 2 equals the size at this point, so this is an append. The model then holds a, b, c.
    model.add("c", 2);
    EXPECT_EQ(model.set(1, "B"), "b");
    EXPECT_EQ(model.remove(0), "a");
    EXPECT_EQ(model.getSize(), 2);
    EXPECT_EQ(model.getElementAt(0), "B");
    // The first number is the event type: 2 for clear and remove, 1 for add and 0 for set. The
    // other two are the interval concerned.
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{2, 0, -1}, {1, 0, 0}, {1, 0, 0}, {1, 2, 2}, {0, 1, 1}, {2, 0, 0}}));

    seen.clear();
    // With two items left, reading, setting and removing accept 0 and 1, while adding also accepts
    // 2, the place after the last item.
    const std::vector<std::function<void()>> refused = {
        [&] { model.getElementAt(2); }, [&] { model.getElementAt(-1); }, [&] { model.set(5, "x"); },
        [&] { model.remove(2); },       [&] { model.add("x", 3); },      [&] { model.add("x", -2); },
    };
    for (const auto& call : refused)
        EXPECT_THROW(call(), vardun::com::Exception);
    // A refused call must throw before it tells the listeners anything.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(model.getSize(), 2);
    model.clear();
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{2, 0, 1}}));
}

TEST(ListSelection, intervalsAndModes)
{
    RecordingSelection s;
    EXPECT_TRUE(s.isSelectionEmpty());
    EXPECT_EQ(s.getMinSelectionIndex(), -1);
    EXPECT_EQ(s.getLeadSelectionIndex(), -1);
    s.clearSelection();
    EXPECT_TRUE(s.events.empty());

    // The first argument becomes the anchor and the second the lead, in either order. The event
    // gives the interval from low to high.
    s.setSelectionInterval(5, 2);
    EXPECT_EQ(s.selected(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(s.getAnchorSelectionIndex(), 5);
    EXPECT_EQ(s.getLeadSelectionIndex(), 2);
    EXPECT_EQ(s.events, (std::vector<Recorded>{{2, 5, false}}));

    s.setSelectionInterval(3, 3);
    EXPECT_EQ(s.selected(), (std::vector<int>{3}));
    // Index 3 stays selected, but 2, 4 and 5 lose their selection, so one event spans them all.
    EXPECT_EQ(s.events.back(), (Recorded{2, 5, false}));

    // Indices below -1 are no index, like -1.
    s.events.clear();
    // One negative end is enough to make the whole call do nothing, even when the other end is a
    // valid index.
    s.setSelectionInterval(-7, 4);
    s.addSelectionInterval(-2, -2);
    s.removeSelectionInterval(3, -5);
    s.setLeadSelectionIndex(-9);
    EXPECT_EQ(s.selected(), (std::vector<int>{3}));
    EXPECT_TRUE(s.events.empty());

    RecordingSelection single;
    single.setSelectionMode(Selection::SINGLE_SELECTION);
    single.setSelectionInterval(1, 7);
    // In single mode only the lead end of the interval is selected, and the anchor moves there
    // with it.
    EXPECT_EQ(single.selected(), (std::vector<int>{7}));
    EXPECT_EQ(single.getAnchorSelectionIndex(), 7);
    EXPECT_EQ(single.getLeadSelectionIndex(), 7);

    struct Case {
        const char* name;
        std::function<void(Selection&)> change;
        std::vector<int> expected;
    };
    // Each change starts from 3 to 5. 6 to 8 touches it and joins; 8 to 9 would leave a gap, so it
    // replaces. Taking out 4 would leave two pieces, so everything from 4 onwards goes.
    const std::vector<Case> oneInterval = {
        {"touching interval joins", [](Selection& m) { m.addSelectionInterval(6, 8); }, {3, 4, 5, 6, 7, 8}},
        {"separate interval replaces", [](Selection& m) { m.addSelectionInterval(8, 9); }, {8, 9}},
        {"removal cuts off the tail", [](Selection& m) { m.removeSelectionInterval(4, 4); }, {3}},
    };
    for (const Case& c : oneInterval) {
        RecordingSelection m;
        m.setSelectionMode(Selection::SINGLE_INTERVAL_SELECTION);
        m.setSelectionInterval(3, 5);
        c.change(m);
        EXPECT_EQ(m.selected(), c.expected) << c.name;
    }
    RecordingSelection multiple;
    // The mode a new model starts in allows gaps, so the same removal keeps both 3 and 5.
    multiple.setSelectionInterval(3, 5);
    multiple.removeSelectionInterval(4, 4);
    EXPECT_EQ(multiple.selected(), (std::vector<int>{3, 5}));
}

TEST(ListSelection, growthAdjustingAndLead)
{
    RecordingSelection s;
    EXPECT_EQ(s.flagCount(), 32u);
    s.addSelectionInterval(40, 40);
    // The flags grow just far enough to hold the index: 40 needs 41. Deselecting it later does not
    // shrink them.
    EXPECT_EQ(s.flagCount(), 41u);
    s.removeSelectionInterval(40, 40);
    EXPECT_TRUE(s.isSelectionEmpty());
    EXPECT_EQ(s.getMinSelectionIndex(), -1);
    EXPECT_EQ(s.flagCount(), 41u);

    s.events.clear();
    s.setValueIsAdjusting(true);
    s.setSelectionInterval(2, 2);
    s.setSelectionInterval(6, 6);
    s.setValueIsAdjusting(false);
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_TRUE(s.events[0].adjusting);
    EXPECT_TRUE(s.events[1].adjusting);
    // The closing event covers everything touched since the series began: from 2, the lowest index
    // selected, up to 40, where the anchor stood before.
    EXPECT_EQ(s.events[2], (Recorded{2, 40, false}));  // the anchor moved away from 40 too

    RecordingSelection lead;
    lead.setSelectionInterval(2, 4);
    lead.setLeadSelectionIndex(6);
    EXPECT_EQ(lead.selected(), (std::vector<int>{2, 3, 4, 5, 6}));
    // The anchor stays at 2, so moving the lead back from 6 to 3 deselects 4, 5 and 6.
    lead.setLeadSelectionIndex(3);
    EXPECT_EQ(lead.selected(), (std::vector<int>{2, 3}));
}

TEST(ListSelection, insertingAndRemovingIndexIntervals)
{
    RecordingSelection before;
    before.setSelectionInterval(2, 4);
    // Three indices go in before 2 and take on its selected state. The old 2 to 4 move up to 5 to
    // 7, which gives 2 to 7 without a gap.
    before.insertIndexInterval(2, 3, true);
    EXPECT_EQ(before.selected(), (std::vector<int>{2, 3, 4, 5, 6, 7}));

    RecordingSelection after;
    after.setSelectionInterval(2, 2);
    // Inserted after 2, the new indices are 3 to 5 and copy the state of 2.
    after.insertIndexInterval(2, 3, false);
    EXPECT_EQ(after.selected(), (std::vector<int>{2, 3, 4, 5}));

    struct Case {
        int lead;
        int removeFrom, removeTo;
        std::vector<int> selected;
        int newLead;
    };
    const std::vector<Case> cases = {
        {3, 0, 1, {1}, 1},
        {1, 0, 1, {1}, -1},
        {0, 0, 1, {1}, 0},
    };
    for (const Case& c : cases) {
        RecordingSelection m;
        m.setSelectionInterval(3, 3);
        // Moves the lead without touching the selection, so index 3 is the selected one in each
        // case and ends up at 3 - 2 = 1.
        m.moveLeadSelectionIndex(c.lead);
        m.removeIndexInterval(c.removeFrom, c.removeTo);
        EXPECT_EQ(m.selected(), c.selected) << "lead " << c.lead;
        EXPECT_EQ(m.getLeadSelectionIndex(), c.newLead) << "lead " << c.lead;
    }
}

}  // namespace
