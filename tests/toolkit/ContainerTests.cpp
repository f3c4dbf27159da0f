// Containers: children, events and counts, errors, validation, hit testing, painting; the panel and
// the cell renderer pane.

#include <sstream>
#include <thread>
#include <vector>

#include "ToolkitSupport.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/CellRendererPane.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/borders/IBorder.h"
#include "vardun/tavik/components/layout/ALayoutManager.h"
#include "vardun/tavik/components/layout/FlowLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"

using namespace toolkit_test;
using events::ContainerEvent;

namespace {

// Builds small component trees and checks how containers keep, lay out, search and paint their
// children. Most tests follow one pattern: attach a log, change or draw the tree, then compare the
// log with the expected entries and their order. Painting goes to an image in memory whose pixels
// are read back, and needs a WindowScope alive during the draw, as a container outside a window
// draws nothing. Failures are turned into strings so that a table of cases can compare them.
struct ContainerLog {
    std::vector<std::pair<int, AComponent::Ptr>> events;
};

// The log is shared with the listener and starts empty, so events sent before this call are
// missing from it. It holds strong pointers, which keeps a removed child alive for the comparison.
std::shared_ptr<ContainerLog> recordContainer(AContainer& container)
{
    auto log = std::make_shared<ContainerLog>();
    container.addContainerListener(
        [log](void*, const ContainerEvent& event) { log->events.emplace_back(event.getType(), event.getChild()); });
    return log;
}

/// A layout that remembers what it was told.
class RecordingLayout : public ALayoutManager {
public:
    void addLayoutComponent(const ComponentRef& component, vardun::com::ArbitraryType::Ptr) override
    {
        added.push_back(component.get());
    }
    void removeLayoutComponent(std::shared_ptr<AComponent> component) override { removed.push_back(component); }
    // Counts the runs and moves nothing, so children keep the bounds a test gave them.
    void layoutContainer(ContainerPtr) override { ++layouts; }

    std::vector<AComponent::Ptr> added;
    std::vector<AComponent::Ptr> removed;
    int layouts = 0;
};

/// A component that logs its name when it draws and fills itself.
class LoggingComponent : public AComponent {
public:
    // Log and name are set after construction, because createComponent is called without
    // arguments. The log is not owned: the vector has to outlive the last draw.
    static std::shared_ptr<LoggingComponent> create(std::vector<std::string>* log, const std::string& name)
    {
        auto component = createComponent<LoggingComponent>();
        component->m_log = log;
        component->setName(name);
        return component;
    }
    void drawComponent(const ContextPtr& context) override
    {
        // Logged before filling. No colour is chosen here, so the pixels show the fill the context
        // holds when this method is called.
        m_log->push_back(getName());
        context->rect(Rectangle(0, 0, getWidth(), getHeight()));
        context->fill();
    }

private:
    std::vector<std::string>* m_log = nullptr;
};

// Folds an outcome into one comparable string. Library exceptions give their text and source file.
// std::out_of_range gives a fixed word, as its message differs between standard libraries. A
// normal return gives "none". Other exceptions pass through and fail the test.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const vardun::com::Exception& e) {
        return std::string(e.what()) + " @" + e.getSourceFile();
    } catch (const std::out_of_range&) {
        return "out_of_range";
    }
    return "none";
}

}  // namespace

// ---- children ------------------------------------------------------------------------------------

TEST(ContainerChildren, addAndRemoveSendEventsAndKeepDescendantCountsUpToDate)
{
    auto outer = TestContainer::create();
    auto middle = TestContainer::create();
    outer->add(middle);
    auto branch = TestContainer::create();
    // Filled before it joins the tree, so adding it has to carry the whole subtree into the counts
    // at once: branch and two leaves make 3 for middle, and outer also counts middle, which makes
    // 4.
    branch->add(TestComponent::create());
    branch->add(TestComponent::create());

    auto log = recordContainer(*middle);
    middle->add(branch);
    EXPECT_EQ(middle->getDescendantCount(), 3);
    EXPECT_EQ(outer->getDescendantCount(), 4);
    EXPECT_EQ(branch->getParent(), middle);
    ASSERT_EQ(log->events.size(), 1u);
    EXPECT_EQ(log->events[0], std::make_pair(ContainerEvent::COMPONENT_ADDED, AComponent::Ptr(branch)));

    middle->remove(branch);
    // Removal takes the same 3 off again, 4 - 3 = 1, which leaves middle alone.
    EXPECT_EQ(outer->getDescendantCount(), 1);
    EXPECT_EQ(branch->getParent(), nullptr);
    EXPECT_EQ(log->events.back(), std::make_pair(ContainerEvent::COMPONENT_REMOVED, AComponent::Ptr(branch)));
}

TEST(ContainerChildren, changesOnSeveralThreadsBelowOneAncestorKeepItsCountRight)
{
    // Scripts and timers change subtrees on their own threads: every count reaching the common
    // ancestor is taken under its lock, so none is lost.
    auto root = TestContainer::create();
    constexpr int kThreads = 4;
    constexpr int kRounds = 400;
    std::vector<std::shared_ptr<TestContainer>> branches;
    for (int i = 0; i < kThreads; ++i) {
        branches.push_back(TestContainer::create());
        root->add(branches.back());
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The branch pointer is copied into the closure. A captured reference to i would change
        // under the running thread.
        threads.emplace_back([branch = branches[i]] {
            for (int round = 0; round < kRounds; ++round) {
                auto leaf = TestComponent::create();
                branch->add(leaf);
                // Even rounds take their leaf out again. That is 200 of 400, so a branch ends with
                // 200 leaves, and adding and removing both compete for the root's count.
                if (round % 2 == 0)
                    branch->remove(leaf);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 4 branches + 4 * 400 / 2 leaves = 804. Read after the joins, so no thread is still changing
    // the tree.
    EXPECT_EQ(root->getDescendantCount(), kThreads + kThreads * kRounds / 2);
    for (const auto& branch : branches)
        EXPECT_EQ(branch->getDescendantCount(), kRounds / 2);
}

TEST(ContainerChildren, indexMinusOneAndCountAppendOtherIndexesInsertBefore)
{
    auto container = TestContainer::create();
    auto a = TestComponent::create();
    auto b = TestComponent::create();
    auto c = TestComponent::create();
    // -1 appends whatever the count is. Index 1 equals the count after the first add and appends
    // as well. Index 0 inserts in front, so the order becomes c, a, b.
    container->add(a, -1);
    container->add(b, 1);
    container->add(c, 0);
    EXPECT_EQ(container->getComponent(0), c);
    EXPECT_EQ(container->getComponent(1), a);
    EXPECT_EQ(container->getComponent(2), b);
    EXPECT_EQ(container->getComponentIndex(b), 2);
    EXPECT_EQ(container->getComponentIndex(TestComponent::create()), -1);
}

TEST(ContainerChildren, addingAChildOfAnotherContainerMovesIt)
{
    auto first = TestContainer::create();
    auto second = TestContainer::create();
    auto child = TestComponent::create();
    first->add(child);
    auto firstLog = recordContainer(*first);
    auto secondLog = recordContainer(*second);
    // One call does both halves: the child leaves its old container, which reports the removal to
    // its own listeners, and then belongs to the new one. No separate remove is needed.
    second->add(child);
    EXPECT_EQ(first->getComponentCount(), 0);
    EXPECT_EQ(child->getParent(), second);
    ASSERT_EQ(firstLog->events.size(), 1u);
    EXPECT_EQ(firstLog->events[0].first, ContainerEvent::COMPONENT_REMOVED);
    ASSERT_EQ(secondLog->events.size(), 1u);
    EXPECT_EQ(secondLog->events[0].first, ContainerEvent::COMPONENT_ADDED);
}

TEST(ContainerChildren, removeAllRemovesFromTheLastIndexDown)
{
    auto parent = TestContainer::create();
    auto container = TestContainer::create();
    parent->add(container);
    auto emptyLog = recordContainer(*container);
    // Makes the empty case visible: with nothing to remove there is no event, and the container
    // stays valid instead of asking for a new layout.
    container->validate();
    container->removeAll();
    EXPECT_TRUE(emptyLog->events.empty());
    EXPECT_TRUE(container->isValid());

    std::vector<AComponent::Ptr> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(container->add(TestComponent::create()));
    auto log = recordContainer(*container);
    container->removeAll();
    // Going from the last index down shifts none of the children still to be removed, so the log
    // shows them in the order 2, 1, 0.
    ASSERT_EQ(log->events.size(), 3u);
    EXPECT_EQ(log->events[0].second, children[2]);
    EXPECT_EQ(log->events[1].second, children[1]);
    EXPECT_EQ(log->events[2].second, children[0]);
    EXPECT_EQ(container->getDescendantCount(), 0);
    // The removal reaches the ancestors too: the parent had counted 4 and is left with the
    // container itself.
    EXPECT_EQ(parent->getDescendantCount(), 1);
}

TEST(ContainerChildren, errorsNameTheFaultAndLeaveTheTreeAlone)
{
    auto outer = TestContainer::create();
    auto inner = TestContainer::create();
    outer->add(inner);
    auto child = TestComponent::create();
    inner->add(child);

    const std::string source = " @vardun/tavik/components/AContainer";
    struct Case {
        const char* what;
        std::function<void()> action;
        std::string expected;
    };
    // inner holds one child, so it can be added to at -1, 0 and 1, while get and remove accept
    // index 0 alone. That is why add fails at 2 but remove and get already fail at 1. getComponent
    // reports this with the standard exception, not with the library's.
    const std::vector<Case> cases = {
        {"index below -1", [&] { inner->add(TestComponent::create(), -2); }, "illegal component position" + source},
        {"index beyond count", [&] { inner->add(TestComponent::create(), 2); }, "illegal component position" + source},
        {"container to itself", [&] { inner->add(inner); }, "adding container's parent to itself" + source},
        {"ancestor to descendant", [&] { inner->add(outer); }, "adding container's parent to itself" + source},
        {"remove index -1", [&] { inner->remove(-1); }, "out of bounds" + source},
        {"remove index count", [&] { inner->remove(1); }, "out of bounds" + source},
        {"get index count", [&] { inner->getComponent(1); }, "out_of_range"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(errorOf(testCase.action), testCase.expected);
        // The cases share one tree, so this is checked after each of them. A refused call that
        // left something behind would falsify the next.
        EXPECT_EQ(inner->getComponentCount(), 1);
        EXPECT_EQ(inner->getParent(), outer);
        EXPECT_EQ(outer->getDescendantCount(), 2);
    }
}

TEST(ContainerChildren, readdingAtTheOldCountRemovesTheChildThenFails)
{
    auto container = TestContainer::create();
    container->add(TestComponent::create());
    auto child = container->add(TestComponent::create());
    // The child is taken out before the index is checked. The count falls from 2 to 1, position 2
    // is then past the end, and the failed call leaves the child without a parent. Passing -1
    // appends whatever the count has become.
    EXPECT_EQ(errorOf([&] { container->add(child, 2); }),
              "illegal component position @vardun/tavik/components/AContainer");
    EXPECT_EQ(container->getComponentCount(), 1);
    EXPECT_EQ(child->getParent(), nullptr);
}

TEST(ContainerChildren, weaklyHeldChildThatDiedIsSkipped)
{
    auto container = TestContainer::create();
    {
        auto transient = TestComponent::create();
        // A weak reference leaves ownership with the caller, so the end of this block destroys the
        // component although the container still has a place for it.
        container->add(ComponentRef::weak(transient));
        EXPECT_EQ(container->getComponent(0), transient);
    }
    // The place remains and answers null, so code that walks the children has to expect null.
    // Validation copes with it, and the count drops once the index is removed.
    EXPECT_EQ(container->getComponent(0), nullptr);
    container->validate();
    container->remove(0);
    EXPECT_EQ(container->getComponentCount(), 0);
}

// ---- layout manager and validation ---------------------------------------------------------------

TEST(ContainerLayout, managerHearsOnlyOfChildrenAddedAfterItWasSet)
{
    auto container = TestContainer::create();
    auto early = container->add(TestComponent::create());
    auto layout = std::make_shared<RecordingLayout>();
    container->setLayout(layout);
    EXPECT_TRUE(layout->added.empty());
    auto late = container->add(TestComponent::create());
    // The manager is told of this removal although it never heard of the child being added. A
    // layout manager therefore has to accept children it does not know.
    container->remove(early);
    EXPECT_EQ(layout->added, std::vector<AComponent::Ptr>{late});
    EXPECT_EQ(layout->removed, std::vector<AComponent::Ptr>{early});
}

TEST(ContainerLayout, validateLaysOutTheSubtreeAndInvalidationStopsAtAValidateRoot)
{
    auto root = RootPane::create(nullptr);
    auto panel = TestContainer::create();
    auto layout = std::make_shared<RecordingLayout>();
    panel->setLayout(layout);
    root->getContentPane()->add(panel);
    auto leaf = panel->add(TestComponent::create());
    root->validate();
    EXPECT_TRUE(leaf->isValid());
    EXPECT_TRUE(panel->isValid());
    // Any number above 0 will do: how many layout passes a validation takes is not part of the
    // contract tested here.
    EXPECT_GT(layout->layouts, 0);

    // Starts at the bottom of the valid tree and climbs through panel and content pane, marking
    // them on the way up.
    leaf->invalidate();
    EXPECT_FALSE(panel->isValid());
    EXPECT_FALSE(root->getContentPane()->isValid());
    EXPECT_FALSE(root->isValid());  // the root pane invalidates itself, but goes no further
}

TEST(ContainerLayout, withoutManagerAndDelegateAllSizesFollowThePreferredSizeRule)
{
    auto container = TestContainer::create();
    container->setSize(30, 20);
    EXPECT_EQ(container->getMinimumSize(), Dimension(30, 20));
    EXPECT_EQ(container->getPreferredSize(), Dimension(30, 20));
    // A bare container differs here from a plain component, whose maximum is 9999 x 9999: its
    // maximum follows the current size like the other two.
    EXPECT_EQ(container->getMaximumSize(), Dimension(30, 20));
    EXPECT_EQ(container->getAlignmentX(), 0.5);
}

TEST(ContainerDescription, paramStringAddsAlignmentsAndTheSizesThatAreSet)
{
    auto container = TestContainer::create();
    container->setName("box");
    EXPECT_EQ(container->paramString(), "box,0,0,0x0,invalid,alignmentX=0.5,alignmentY=0.5");
    container->setMaximumSize(Dimension(100, 50));
    // A size hint appears in the text once it has been set, printed as the rectangle from (0, 0)
    // to the extent.
    EXPECT_EQ(container->paramString(), "box,0,0,0x0,invalid,alignmentX=0.5,alignmentY=0.5,"
                                        "maximumSize=Rectangle(Point2D(0, 0), Point2D(100, 50))");
    container->add(TestComponent::create())->setName("child");
    std::ostringstream printed;
    container->print(printed);
    // One line for each component, with a child indented by one blank under its parent.
    EXPECT_EQ(printed.str(), "[" + container->paramString() + "]\n [child,0,0,0x0,invalid]\n");
}

// ---- hit testing ---------------------------------------------------------------------------------

TEST(ContainerHitTest, lowerIndexIsFoundFirstAndInvisibleChildrenOnlyByGetComponentAt)
{
    auto container = TestContainer::create();
    container->setSize(100, 100);
    auto top = container->add(TestComponent::create());
    auto below = container->add(TestComponent::create());
    top->setBounds(0, 0, 50, 50);
    below->setBounds(25, 25, 50, 50);
    // (30, 30) lies in both children, as top covers 0 to 50 and below covers 25 to 75. The lower
    // index wins, matching the paint order, in which it is drawn last. (60, 60) lies in the second
    // alone.
    EXPECT_EQ(container->findComponentAt(Point2D(30, 30), true), top);
    EXPECT_EQ(container->findComponentAt(Point2D(60, 60), true), below);

    top->setVisible(false);
    // The search skips the hidden child and falls back to the container. getComponentAt goes by
    // bounds and still names the hidden child.
    EXPECT_EQ(container->findComponentAt(Point2D(10, 10), true), container);
    EXPECT_EQ(container->getComponentAt(10, 10), top);
    EXPECT_EQ(container->getComponentAt(200, 200), nullptr);
}

TEST(ContainerHitTest, emptyAreaOfAChildContainerAnswersItOnlyWithIncludeSelf)
{
    auto container = TestContainer::create();
    container->setSize(100, 100);
    auto inner = TestContainer::create();
    container->add(inner);
    inner->setBounds(10, 10, 50, 50);
    auto leaf = inner->add(TestComponent::create());
    leaf->setBounds(0, 0, 5, 5);
    // Points are shifted into child coordinates on the way down: (12, 12) less inner's location
    // (10, 10) is (2, 2), inside the 5 x 5 leaf.
    EXPECT_EQ(container->findComponentAt(Point2D(12, 12), true), leaf);
    EXPECT_EQ(container->findComponentAt(Point2D(40, 40), true), inner);
    // (40, 40) hits inner but no leaf. Without includeSelf neither inner nor the outer container
    // may stand in for a leaf, so nothing is found.
    EXPECT_EQ(container->findComponentAt(Point2D(40, 40), false), nullptr);
}

// ---- painting ------------------------------------------------------------------------------------

TEST(ContainerPainting, childrenDrawFromTheLastIndexAndThoseOutsideTheClipAreSkipped)
{
    WindowScope window;
    std::vector<std::string> drawn;
    auto container = TestContainer::create();
    container->setSize(100, 100);
    auto first = LoggingComponent::create(&drawn, "first");
    auto second = LoggingComponent::create(&drawn, "second");
    auto outside = LoggingComponent::create(&drawn, "outside");
    auto hidden = LoggingComponent::create(&drawn, "hidden");
    auto flat = LoggingComponent::create(&drawn, "flat");
    container->add(first);
    container->add(second);
    container->add(outside);
    container->add(hidden);
    container->add(flat);
    first->setBounds(10, 10, 30, 30);
    second->setBounds(20, 20, 30, 30);
    outside->setBounds(70, 70, 20, 20);
    hidden->setBounds(0, 0, 10, 10);
    hidden->setVisible(false);
    // Inside the clip but with a height of 0. A child without area is passed over like one outside
    // the clip.
    flat->setBounds(0, 0, 40, 0);
    first->setBackgroundColor(ColorRGBA(1, 0, 0, 1));
    second->setBackgroundColor(ColorRGBA(0, 0, 1, 1));

    auto image = makeImage(100, 100);
    // Set before the recorder wraps the context, so it does not appear in the log. It ends at 60,
    // while the child named "outside" starts at 70.
    image.context->clip(Rectangle(0, 0, 60, 60));
    auto recording = std::make_shared<RecordingGraphics>(image.context);
    container->draw(recording);

    EXPECT_EQ(drawn, (std::vector<std::string>{"second", "first"}));
    // The first child is drawn last and so covers the second where they overlap.
    EXPECT_EQ(pixelAt(image.surface, 25, 25), (std::array<int, 4>{255, 0, 0, 255}));
    // The second child covers 20 to 50 and the first ends at 40, so here the second shows
    // uncovered.
    EXPECT_EQ(pixelAt(image.surface, 45, 45), (std::array<int, 4>{0, 0, 255, 255}));
    const std::vector<std::string>& log = recording->log;
    // A drawn child has the origin moved to its location and the clip set to its own size. A
    // skipped one causes no translate at all.
    EXPECT_NE(std::find(log.begin(), log.end(), "translate 20,20"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "clip 0,0,30,30"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "translate 70,70"), log.end());
    // Equal counts mean that no child's translation or clip is left in force for what is drawn
    // next.
    EXPECT_EQ(std::count(log.begin(), log.end(), "save"), std::count(log.begin(), log.end(), "restore"));
}

TEST(ContainerPainting, nothingIsDrawnOutsideAWindow)
{
    std::vector<std::string> drawn;
    auto container = TestContainer::create();
    container->setSize(10, 10);
    auto child = LoggingComponent::create(&drawn, "child");
    container->add(child);
    child->setBounds(0, 0, 5, 5);
    auto image = makeImage(10, 10);
    // The tree and image would do for a normal draw. What is missing is a WindowScope, and that
    // alone keeps the log empty.
    container->draw(image.context);
    EXPECT_TRUE(drawn.empty());
}

TEST(ComponentDrawing, drawToOffscreenSetsTheTileBitOnlyForAPartialRectangle)
{
    WindowScope window;
    std::vector<std::string> drawn;
    auto component = LoggingComponent::create(&drawn, "c");
    component->setSize(20, 20);
    auto image = makeImage(20, 20);
    bool tileWhileDrawing = false;
    // A border is painted in the middle of the component's draw, so it can look at flags that are
    // set just for that time. It writes to a variable of the test, which has to outlive the draws.
    class TileProbe : public IBorder {
    public:
        explicit TileProbe(bool* seen) : m_seen(seen) {}
        Rectangle getBorderInsets(const AComponent&) const override { return Rectangle(0, 0, 0, 0); }
        bool isBorderOpaque() const override { return false; }
        void paintBorder(const AComponent& c, const std::shared_ptr<IDrawContext>&, const Rectangle&) override
        {
            *m_seen = c.isDrawingTile() && c.isBufferDrawing();
        }

    private:
        bool* m_seen;
    };
    component->setBorder(std::make_shared<TileProbe>(&tileWhileDrawing));
    // The rectangle covers the full 20 x 20, so this is no tile. The next call covers 10 of 20
    // rows and is one.
    component->drawToOffscreen(image.context, Rectangle(0, 0, 20, 20), Point2D(20, 20));
    EXPECT_FALSE(tileWhileDrawing);
    component->drawToOffscreen(image.context, Rectangle(0, 0, 20, 10), Point2D(20, 20));
    EXPECT_TRUE(tileWhileDrawing);
    // Both flags have to be down again after the call, or later ordinary draws would be taken for
    // buffered ones.
    EXPECT_FALSE(component->isDrawingTile());
    EXPECT_FALSE(component->isBufferDrawing());
    EXPECT_EQ(drawn.size(), 2u);
}

// ---- panel and cell renderer pane ----------------------------------------------------------------

TEST(Panel, newPanelIsAnOpaqueEmptyCentredFlowContainer)
{
    auto panel = Panel::create();
    EXPECT_EQ(panel->getName(), "Panel");
    EXPECT_TRUE(panel->isOpaque());
    EXPECT_EQ(panel->getComponentCount(), 0);
    ASSERT_TRUE(panel->getLayout());
    EXPECT_EQ(panel->getLayout()->toString(), "FlowLayout [hgap=5,vgap=5,align=center]");
}

TEST(CellRendererPane, paintComponentDrawsInCellCoordinatesThenParksTheRenderer)
{
    WindowScope window;
    auto list = TestContainer::create();
    list->setSize(200, 200);
    auto pane = CellRendererPane::create();
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(pane->getLayout(), nullptr);
    EXPECT_EQ(pane->getName(), "CellRendererPane");
    list->add(pane);
    list->validate();

    std::vector<std::string> drawn;
    auto renderer = LoggingComponent::create(&drawn, "cell");
    renderer->setBackgroundColor(ColorRGBA(0, 1, 0, 1));
    auto image = makeImage(200, 200);
    pane->paintComponent(image.context, renderer, list, Rectangle(10, 20, 100, 16), true);
    EXPECT_EQ(drawn, std::vector<std::string>{"cell"});
    // (15, 25) lies in the cell that starts at (10, 20), so the renderer, which fills from its own
    // origin, was shifted there. (5, 5) lies outside and stays empty.
    EXPECT_EQ(pixelAt(image.surface, 15, 25), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(image.surface, 5, 5)[3], 0);
    // Parked at minus its width and height with no size, outside the visible area: a 100 x 16 cell
    // gives (-100, -16, 0, 0).
    EXPECT_EQ(renderer->getBounds(), Rectangle(-100, -16, 0, 0));
    EXPECT_EQ(renderer->getParent(), pane);
    // The renderer is still a child of the pane after painting. Adding it again is answered with
    // null.
    EXPECT_EQ(pane->addImpl(renderer, -1, {}), nullptr);

    renderer->invalidate();
    // The invalidation stops at the pane. If it went on, painting cells would keep asking the list
    // for a new layout.
    EXPECT_TRUE(list->isValid());

    list->setBackgroundColor(ColorRGBA(0, 0, 1, 1));
    // With no renderer the cell is filled with the list's background colour.
    pane->paintComponent(image.context, nullptr, list, Rectangle(150, 150, 10, 10), true);
    EXPECT_EQ(pixelAt(image.surface, 155, 155), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(ComponentDrawing, drawImmediatelyDrawsThroughTheWindowsManagerAndOnlyInAWindow)
{
    std::vector<std::string> drawn;
    auto component = LoggingComponent::create(&drawn, "now");
    component->setSize(10, 10);
    auto image = makeImage(10, 10);
    // The same call as the one below, made without a window: it must draw nothing, so the single
    // log entry at the end comes from the second call.
    component->drawImmediately(image.context);
    EXPECT_TRUE(drawn.empty());
    {
        WindowScope window;
        component->drawImmediately(image.context);
    }
    EXPECT_EQ(drawn, std::vector<std::string>{"now"});
}

TEST(ContainerPainting, paintFillsTheBoundsWithTheCurrentFillThenDraws)
{
    WindowScope window;
    std::vector<std::string> drawn;
    auto root = RootPane::create(nullptr);
    auto container = TestContainer::create();
    root->getContentPane()->add(container);
    container->setBounds(2, 2, 6, 6);
    auto child = LoggingComponent::create(&drawn, "child");
    container->add(child);
    child->setBounds(0, 0, 2, 2);
    auto image = makeImage(10, 10);
    // paint takes its fill from the context, so the colour is set before the call.
    image.context->setFillColor(ColorRGBA(0, 0, 1, 1));
    container->paint(image.context);
    // The container covers 2 to 8 on both axes. (7, 7) would lie outside an unshifted 6 x 6 area,
    // so the fill honours the location, and (9, 9) shows that it stops at the edge.
    EXPECT_EQ(pixelAt(image.surface, 7, 7), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(image.surface, 9, 9)[3], 0);
    EXPECT_EQ(drawn, std::vector<std::string>{"child"});
    // Holds across levels: the child is a grandchild of the content pane. The opposite direction
    // and null answer false.
    EXPECT_TRUE(root->getContentPane()->isAncestorOf(child));
    EXPECT_FALSE(container->isAncestorOf(root));
    EXPECT_FALSE(container->isAncestorOf(nullptr));
    // The manager is a singleton shared between tests, so the entry for this root is taken out
    // again.
    ui::UIManager::instance().removeLookAndFeel(root);
}
