// The column browser and its column view: the tree model's counts and events, the initial lists,
// how selections shape the path and the lists, one path event per selection, the path as text
// (nodes whose text holds the separator included, found again by backtracking), the text renderer,
// the scroll to a new column on the stepped clock, and the wheel over the lists of a real window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetSupport.h"
#include "toolkit/WindowToolkitSupport.h"
#include "vardun/tavik/components/lists/List.h"
#include "vardun/tavik/components/lists/TextColumnBrowser.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicColumnViewUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicListUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/text/PaintString.h"

namespace {

using namespace widgets_test;
using vardun::tavik::components::ui::UIManager;
using Browser = TextColumnBrowser;
using Node = Browser::NodeIndex;

/// A browser under the basic look and feel over the tree
///   A → { B → { D, E }, C }, X → { "A/B" → { F } }, G → { H → { I → { J } } }
class ColumnBrowserFixture : public FreshLookAndFeel {
protected:
    void SetUp() override
    {
        FreshLookAndFeel::SetUp();
        browser = Browser::create();
        browser->installUI(lookAndFeel);
        const Node root = browser->getRootNode();
        a = browser->addNode(root, "A");
        b = browser->addNode(a, "B");
        d = browser->addNode(b, "D");
        browser->addNode(b, "E");
        browser->addNode(a, "C");
        x = browser->addNode(root, "X");
        slash = browser->addNode(x, "A/B");
        f = browser->addNode(slash, "F");
        g = browser->addNode(root, "G");
        const Node h = browser->addNode(g, "H");
        const Node i = browser->addNode(h, "I");
        browser->addNode(i, "J");
        browser->updateLists();
        browser->addSelectionPathListener([this](void* sender, const SelectionPathChanged& event) {
            ++pathEvents;
            EXPECT_EQ(sender, static_cast<void*>(browser.get()));
            EXPECT_EQ(event.source, browser.get());
            paths.push_back(browser->getSelectionPathString('/'));
        });
    }

    Browser::ListType::Ptr list(int column) const { return browser->getColumnView()->getList(column); }
    std::vector<std::string> texts(int column) const
    {
        std::vector<std::string> out;
        const auto l = list(column);
        for (int i = 0; i < l->Browser::ListType::Model::getSize(); ++i)
            out.push_back(l->Browser::ListType::Model::getElementAt(i).data);
        return out;
    }
    void select(int column, int index) const { list(column)->setSelectedIndex(index); }

    Browser::Ptr browser;
    Node a = 0, b = 0, d = 0, x = 0, slash = 0, f = 0, g = 0;
    int pathEvents = 0;
    std::vector<std::string> paths;
};

TEST(DefaultTreeModel, countsNodesAndSendsOneEventPerAddSetAndRemovedChild)
{
    DefaultTreeModel<std::string> tree;
    int events = 0;
    tree.addTreeModelListener([&](void*, const TreeModelStateChanged&) { ++events; });
    EXPECT_EQ(tree.getNodeCount(), 1);
    const auto root = tree.getRootNode();
    const auto p = tree.addNode(root, "p");
    const auto q = tree.addNode(p);
    tree.addNode(q, "q1");
    tree.addNode(p, "r");
    const auto s = tree.addNode(p, "s");
    tree.setNode(s, "s2");
    EXPECT_EQ(events, 6);
    EXPECT_EQ(tree.getNode(s), "s2");
    EXPECT_EQ(tree.getNode(q), "");
    std::vector<unsigned> children;
    tree.getChildren(p, children);
    EXPECT_EQ(children.size(), 3u);
    EXPECT_EQ(tree.getNodeCount(), 6);

    events = 0;
    tree.removeChildren(p);  // q (with q1), r, s
    EXPECT_EQ(events, 3);
    EXPECT_EQ(tree.getNodeCount(), 2);
    EXPECT_TRUE(tree.isLeaf(p));
    EXPECT_EQ(tree.getNode(s), "s2");  // detached, index still valid
    const auto t = tree.addNode(p, "t");
    EXPECT_GT(t, s);
    tree.removeNode(p);  // no event
    EXPECT_EQ(events, 4);
    EXPECT_EQ(tree.getNodeCount(), 1);
    EXPECT_EQ(tree.getNumChildren(root), 0);
}

TEST_F(ColumnBrowserFixture, startsWithFourListsAndFillsOnlyTheFirst)
{
    auto fresh = Browser::create();
    EXPECT_EQ(fresh->getColumnView()->getListCount(), 4);
    EXPECT_EQ(fresh->getSelectionPath(), std::vector<Node>{fresh->getRootNode()});
    EXPECT_EQ(fresh->getNode(fresh->getRootNode()), "root");
    EXPECT_EQ(fresh->getColumnView()->getGridLayout()->getColumns(), 4);
    EXPECT_EQ(fresh->getColumnView()->getList(0)->getFixedCellWidth(), 230.0);
    EXPECT_FALSE(fresh->getColumnView()->getList(4));
    EXPECT_FALSE(fresh->getColumnView()->getList(-1));

    EXPECT_EQ(texts(0), (std::vector<std::string>{"A", "X", "G"}));
    for (int column = 1; column < 4; ++column)
        EXPECT_TRUE(texts(column).empty()) << column;
    EXPECT_EQ(browser->getSelectionPathString('/'), "");
}

TEST_F(ColumnBrowserFixture, selectionsShapeThePathAndTheLists)
{
    select(0, 0);  // A
    EXPECT_EQ(browser->getSelectionPath(), (std::vector<Node>{0, a}));
    EXPECT_EQ(texts(1), (std::vector<std::string>{"B", "C"}));
    select(1, 0);  // B
    select(2, 0);  // D, a leaf
    EXPECT_EQ(browser->getSelectionPath(), (std::vector<Node>{0, a, b, d}));
    EXPECT_EQ(texts(2), (std::vector<std::string>{"D", "E"}));
    EXPECT_TRUE(texts(3).empty());
    EXPECT_EQ(browser->getColumnView()->getListCount(), 4);  // no list for a leaf
    EXPECT_EQ(pathEvents, 3);
    EXPECT_EQ(paths, (std::vector<std::string>{"A", "A/B", "A/B/D"}));

    select(0, 1);  // X: lists 1 and 2 lose their selections, 2 and 3 are emptied
    EXPECT_EQ(browser->getSelectionPath(), (std::vector<Node>{0, x}));
    EXPECT_EQ(list(1)->getSelectedIndex(), -1);
    EXPECT_EQ(list(2)->getSelectedIndex(), -1);
    EXPECT_EQ(texts(1), std::vector<std::string>{"A/B"});
    EXPECT_TRUE(texts(2).empty());
    EXPECT_TRUE(texts(3).empty());
    EXPECT_EQ(pathEvents, 4);  // one per selection; the cleared lists send none
}

TEST_F(ColumnBrowserFixture, aDeeperPathAddsListsOnlyForNodesWithChildren)
{
    select(0, 2);  // G
    select(1, 0);  // H
    select(2, 0);  // I
    EXPECT_EQ(browser->getColumnView()->getListCount(), 4);
    select(3, 0);  // J, a leaf: path length 5, needs 4 lists
    EXPECT_EQ(browser->getColumnView()->getListCount(), 4);
    EXPECT_EQ(browser->getSelectionPathString('/'), "G/H/I/J");
    browser->setSelectionPath("G/H/I", '/');
    browser->updateLists();
    EXPECT_EQ(browser->getSelectionPath().size(), 4u);
}

TEST_F(ColumnBrowserFixture, thePathRoundTripsThroughItsText)
{
    const char* cases[] = {"A", "A/B", "A/B/D", "A/C", "X", "X/A/B", "X/A/B/F", "G/H/I/J", ""};
    for (const char* text : cases) {
        pathEvents = 0;
        browser->setSelectionPath(text, '/');
        browser->updateLists();
        EXPECT_EQ(browser->getSelectionPathString('/'), text) << text;
        // Each step selects in a list that shows the right level, so the lists match the path.
        const auto& path = browser->getSelectionPath();
        for (std::size_t column = 0; column + 1 < path.size() && column < 4; ++column) {
            const auto l = list(static_cast<int>(column));
            ASSERT_NE(l->getSelectedValue(), nullptr) << text << " column " << column;
            EXPECT_EQ(l->getSelectedValue()->node, path[column + 1]) << text << " column " << column;
        }
    }
    EXPECT_EQ(browser->getSelectionPath(), std::vector<Node>{browser->getRootNode()});

    browser->setSelectionPath("X/A/B/F", '/');  // "A" matches nothing below X: retried as "A/B"
    EXPECT_EQ(browser->getSelectionPath(), (std::vector<Node>{0, x, slash, f}));
    // A part matching nothing, even joined with the rest, ends the path there.
    const std::pair<const char*, const char*> stops[] = {{"A//B", "A"}, {"A/Z/B", "A"}, {"Z", ""}, {"X/A", "X"}};
    for (const auto& [text, expected] : stops) {
        browser->setSelectionPath(text, '/');
        browser->updateLists();
        EXPECT_EQ(browser->getSelectionPathString('/'), expected) << text;
    }
}

TEST_F(ColumnBrowserFixture, aPathWhosePartsMatchTwoWaysBacktracksToTheWayThatReachesItsEnd)
{
    // root → { A → { B → { C }, "B/C" }, "A/B" → { F, "C/D", C → { E } }, "A/B/C" → { X }, A → { Q } }
    auto tree = Browser::create();
    tree->installUI(lookAndFeel);
    const Node root = tree->getRootNode();
    const Node nodeA = tree->addNode(root, "A");
    tree->addNode(tree->addNode(nodeA, "B"), "C");
    tree->addNode(nodeA, "B/C");
    const Node ab = tree->addNode(root, "A/B");
    tree->addNode(ab, "F");
    tree->addNode(ab, "C/D");
    tree->addNode(tree->addNode(ab, "C"), "E");
    tree->addNode(tree->addNode(root, "A/B/C"), "X");
    tree->addNode(tree->addNode(root, "A"), "Q");  // a second "A", tried after the first
    tree->updateLists();
    auto nodeTexts = [&] {
        std::vector<std::string> out;
        const auto& path = tree->getSelectionPath();
        for (std::size_t i = 1; i < path.size(); ++i)
            out.push_back(tree->getNode(path[i]));
        return out;
    };
    using Texts = std::vector<std::string>;
    const std::pair<const char*, Texts> cases[] = {
        {"A/B/C", {"A", "B", "C"}},        // the shortest joins win where they reach the end
        {"A/B", {"A", "B"}},
        {"A/B/F", {"A/B", "F"}},           // A → B has no F: back to the root, "A/B" → F
        {"A/B/C/D", {"A/B", "C/D"}},       // neither A → B → C nor A → "B/C" has a D
        {"A/B/C/E", {"A/B", "C", "E"}},
        {"A/B/C/X", {"A/B/C", "X"}},       // the longest join, after every shorter one failed
        {"A/Q", {"A", "Q"}},               // the first A has no Q, the second has
        {"A/B/F/Z", {"A/B", "F"}},         // no full match: the way that used the most parts
        {"A/B/Z", {"A", "B"}},             // equals: the first found
        {"Z/A", {}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        tree->setSelectionPath(text, '/');
        tree->updateLists();
        EXPECT_EQ(nodeTexts(), expected) << text;
        // The lists show the way taken, not a way given up.
        const auto& path = tree->getSelectionPath();
        for (std::size_t column = 0; column + 1 < path.size(); ++column) {
            const auto shown = tree->getColumnView()->getList(static_cast<int>(column));
            ASSERT_NE(shown->getSelectedValue(), nullptr) << text << " column " << column;
            EXPECT_EQ(shown->getSelectedValue()->node, path[column + 1]) << text << " column " << column;
        }
    }

    // Many separators against a shallow tree: every join grows past the longest child text at once.
    std::string many = "A/B";
    for (int i = 0; i < 20000; ++i)
        many += "/x";
    tree->setSelectionPath(many, '/');
    EXPECT_EQ(nodeTexts(), (Texts{"A", "B"}));
}

TEST_F(ColumnBrowserFixture, rendererBracketsNodesWithChildrenAndTakesTheSelectionColours)
{
    auto renderer = ColumnBrowserListCellRenderer<Browser::Entry>::create();
    const auto l = list(0);
    l->setSelectionBackground(createPatternFromString("#ff0000"));
    l->setBackground(createPatternFromString("#00ff00"));
    renderer->getListCellRendererComponent(l, Browser::Entry{browser.get(), "A", a}, 0, true, false);
    EXPECT_EQ(renderer->getText(), "[A]");
    EXPECT_EQ(renderer->getBackground(), l->getSelectionBackground());
    renderer->getListCellRendererComponent(l, Browser::Entry{browser.get(), "D", d}, 1, false, false);
    EXPECT_EQ(renderer->getText(), "D");
    EXPECT_EQ(renderer->getBackground(), l->getBackground());
    EXPECT_EQ(renderer->getFont(), l->getFont());
    renderer->getListCellRendererComponent(l, Browser::Entry{nullptr, "Y", x}, 1, true, false);
    EXPECT_EQ(renderer->getText(), "D");  // no browser: only the colours change
    EXPECT_EQ(renderer->getBackground(), l->getSelectionBackground());
}

TEST_F(ColumnBrowserFixture, columnViewsTakeTheirColoursAndWidthFromTheStore)
{
    auto view = ColumnView<List<std::string>>::create();
    view->installUI(lookAndFeel);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::basic::BasicColumnViewUI<ColumnView<List<std::string>>>>(view->getUI()));
    EXPECT_EQ(view->getBackground()->getColor(), ColorRGBA::getColorByName("lightblue"));
    EXPECT_FALSE(view->getList(0));
    EXPECT_EQ(view->getGridLayout()->getColumns(), 1);
    EXPECT_EQ(view->addList()->getFixedCellWidth(), 120.0);
    put<Coordinate>("ColumnView.fixedColumnWidth", 200.0);
    view->addList();
    const auto third = view->addList();
    EXPECT_EQ(third->getFixedCellWidth(), 200.0);
    EXPECT_EQ(view->getGridLayout()->getColumns(), 3);
    EXPECT_EQ(view->getList(2), third);
    EXPECT_FALSE(view->getList(3));
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::basic::BasicListUI<Browser::ListType>>(list(0)->getUI()));
}

/// The scroll to a new column on the stepped clock: 4 columns 230 wide in a browser 500 wide.
class ColumnBrowserScroll : public toolkit_test::TimerFixture {
protected:
    void SetUp() override
    {
        toolkit_test::TimerFixture::SetUp();
        UIManager::instance().resetPropertiesForTest();
        lookAndFeel = std::make_shared<ui::basic::BasicLookAndFeel>();
        lookAndFeel->install();
    }
    void TearDown() override
    {
        UIManager::instance().resetPropertiesForTest();
        ui::basic::BasicLookAndFeel().install();
        toolkit_test::TimerFixture::TearDown();
    }
    std::shared_ptr<ui::ALookAndFeel> lookAndFeel;
};

TEST_F(ColumnBrowserScroll, aNewColumnPastTheRightEdgeScrollsIntoViewAt350Ms)
{
    auto browser = Browser::create();
    browser->installUI(lookAndFeel);
    Node node = browser->getRootNode();
    for (const char* name : {"one", "two", "three", "four"})
        node = browser->addNode(node, name);
    browser->setBounds(0, 0, 500, 300);
    browser->validate();
    browser->updateLists();
    const auto viewport = browser->getColumnView()->getScrollPane()->getViewport();
    ASSERT_GT(browser->getColumnView()->getPanel()->getWidth(), 900);

    browser->getColumnView()->getList(0)->setSelectedIndex(0);  // list 1 ends at 460: in view
    EXPECT_FALSE(browser->getScrollAnimation());
    browser->getColumnView()->getList(1)->setSelectedIndex(0);  // list 2 ends at 690
    ASSERT_TRUE(browser->getScrollAnimation());
    ASSERT_TRUE(browser->getScrollAnimation()->isRunning());
    const auto pane = browser->getColumnView()->getList(2)->getParent()->getParent();
    const double target = pane->getX() + pane->getWidth() - viewport->getExtentSize().width;
    EXPECT_GT(target, 150);
    EXPECT_EQ(browser->getScrollAnimation()->getEndValue(), static_cast<float>(target));
    toolkit.pump();
    double last = 0;
    for (int elapsed = 30; elapsed < 350; elapsed += 30) {
        step(30);
        const double at = viewport->getViewPosition().x;
        EXPECT_GE(at, last) << elapsed << " ms";
        EXPECT_LT(at, target) << elapsed << " ms";
        last = at;
    }
    step(30);
    EXPECT_DOUBLE_EQ(viewport->getViewPosition().x, static_cast<double>(static_cast<float>(target)));
    EXPECT_FALSE(browser->getScrollAnimation()->isRunning());

    // A browser that goes mid-animation stops it.
    browser->getColumnView()->getList(2)->setSelectedIndex(0);
    const auto animation = browser->getScrollAnimation();
    ASSERT_TRUE(animation->isRunning());
    browser.reset();
    EXPECT_FALSE(animation->isRunning());

    auto hidden = Browser::create();
    hidden->setVisible(false);
    hidden->scrollTo(100);
    EXPECT_FALSE(hidden->getScrollAnimation());
}

TEST_F(ColumnBrowserScroll, aBrowserFilledBeforeItIsLaidOutOpensWithItsFirstColumnInView)
{
    // An owner fills the tree and brings the lists in line before the browser has a size (a window
    // not yet laid out): nothing lies past an edge it does not have yet, so nothing scrolls.
    auto browser = Browser::create();
    browser->installUI(lookAndFeel);
    Node node = browser->getRootNode();
    for (const char* name : {"one", "two", "three", "four"})
        node = browser->addNode(node, name);
    browser->updateLists();
    browser->getColumnView()->getList(0)->setSelectedIndex(0);
    browser->getColumnView()->getList(1)->setSelectedIndex(0);
    EXPECT_FALSE(browser->getScrollAnimation()) << "a browser without a size scrolled";
    browser->setBounds(0, 0, 500, 300);
    browser->validate();
    browser->updateLists();
    toolkit.pump();
    step(400);
    const auto viewport = browser->getColumnView()->getScrollPane()->getViewport();
    // Laid out, the path's newest list (past the edge) comes into view; the first column was in view
    // until then.
    const auto pane = browser->getColumnView()->getList(2)->getParent()->getParent();
    EXPECT_DOUBLE_EQ(viewport->getViewPosition().x,
                     static_cast<double>(static_cast<float>(pane->getX() + pane->getWidth() - viewport->getExtentSize().width)));
}

/// A browser 700 wide in a real window, 40 entries on each of three levels and the path R0/S0
/// selected: lists 0 to 2 are filled and taller than their panes, list 3 is empty.
class ColumnBrowserWheel : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window = FramedWindow::create(ToolkitWindow::Ptr());
        window->setWindowBounds(Rectangle(40, 40, 720, 240));
        auto content = window->getContentPane();
        content->setLayout(nullptr);
        browser = Browser::create();
        Node parent = browser->getRootNode();
        for (const char* level : {"R", "S", "T"}) {
            Node first = 0;
            for (int i = 0; i < 40; ++i) {
                const Node node = browser->addNode(parent, level + std::to_string(i));
                if (i == 0)
                    first = node;
            }
            parent = first;
        }
        content->add(ComponentRef(std::static_pointer_cast<AComponent>(browser)));
        browser->setBounds(10, 10, 700, 220);
        browser->validate();
        browser->setSelectionPath("R0/S0", '/');
        browser->updateLists();
        window->open();
        windows.push_back(window);
        ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); })) << "the browser window did not open";
        pumpFor(60);
        mouse = mouseOf(window);
        ASSERT_NE(mouse, nullptr);
    }
    std::shared_ptr<ScrollPane> paneOf(int column) const
    {
        return std::dynamic_pointer_cast<ScrollPane>(browser->getColumnView()->getList(column)->getParent()->getParent());
    }
    std::vector<double> barValues() const
    {
        std::vector<double> values;
        for (int column = 0; column < 4; ++column)
            values.push_back(paneOf(column)->getVerticalScrollbar()->getValue());
        return values;
    }

    FramedWindow::Ptr window;
    Browser::Ptr browser;
    events::MouseEventCreator* mouse = nullptr;
};

TEST_F(ColumnBrowserWheel, theWheelScrollsTheListUnderThePointerAndNoOther)
{
    const auto outer = browser->getColumnView()->getScrollPane()->getViewport();
    const double across = outer->getViewPosition().x;
    ASSERT_EQ(browser->getColumnView()->getListCount(), 4);
    const double s = paneOf(0)->getVerticalScrollbar()->getBlockIncrement();
    ASSERT_GT(s, 0);
    struct Case {
        int column;
        float rotation;
        std::vector<double> values;
    };
    const Case cases[] = {
        {0, 2, {2 * s, 0, 0, 0}},
        {2, 1, {2 * s, 0, s, 0}},
        {0, -1, {s, 0, s, 0}},
        {3, 1, {s, 0, s, 0}},  // empty: nothing to scroll
        {1, 1, {s, s, s, 0}},
        {1, -3, {s, 0, s, 0}},  // stops at the top
    };
    for (const Case& c : cases) {
        // A point inside the column's viewport, wherever its list has scrolled to.
        const auto viewport = std::static_pointer_cast<AComponent>(paneOf(c.column)->getViewport());
        const Point2D at = inWindow(window, viewport, Point2D(30, 30));
        mouse->createWheelEvent(at.x, at.y, c.rotation);
        EXPECT_EQ(barValues(), c.values) << "column " << c.column << ", rotation " << c.rotation;
        EXPECT_EQ(paneOf(c.column)->getViewport()->getViewPosition().y, c.values[std::size_t(c.column)])
            << "column " << c.column;
        EXPECT_EQ(outer->getViewPosition().x, across) << "the row of lists moved";
    }
}

}  // namespace
