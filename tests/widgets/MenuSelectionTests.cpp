// The menu selection manager over recording elements: who is told what, in which order, and the
// change events; routing and membership over real entries follow in MenuTests.cpp.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/menus/MenuSelectionManager.h"

namespace {

using namespace vardun::tavik::components;

// One Log is shared by the elements of a test, so the order of its entries is the order in which
// the manager called them, across elements. "+" marks an element entering the path, "-" one
// leaving it.
struct Log {
    std::vector<std::string> told;
};

class Element : public IMenuElement {
public:
    Element(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    std::shared_ptr<AComponent> getComponent() override { return {}; }
    void getSubElements(MenuPath&) override {}
    void menuSelectionChanged(bool included) override
    {
        m_log.told.push_back(m_name + (included ? "+" : "-"));
        // The entry is noted before the hook runs, so calls caused by a nested path change are
        // logged after the one that triggered them.
        if (onChange)
            onChange(included);
    }
    void processMouseEvent(events::MouseEvent, const MenuPath&, MenuSelectionManager&) override {}
    std::string toString() override { return m_name; }

    std::function<void(bool)> onChange;

private:
    std::string m_name;
    Log& m_log;
};

class Selection : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.addChangeListener([this](void*, const MenuSelectionManager::ChangeEvent&) { ++changes; });
    }
    MenuElementPtr make(const std::string& name) { return std::make_shared<Element>(name, log); }
    static std::string text(const MenuPath& path)
    {
        std::ostringstream out;
        out << path;
        return out.str();
    }

    // Declared before the manager and so destroyed after it: elements still in the manager's path
    // refer to this log.
    Log log;
    // Each test has its own manager instead of defaultManager(), so no path or listener carries
    // over.
    MenuSelectionManager manager;
    int changes = 0;
};

TEST_F(Selection, aSharedPrefixIsLeftAloneAndTheRestLeavesDeepestFirstThenEntersRootFirst)
{
    auto a = make("a"), b = make("b"), c = make("c"), x = make("x"), y = make("y");
    manager.setSelectedPath({a, x, y});
    EXPECT_EQ(log.told, (std::vector<std::string>{"a+", "x+", "y+"}));
    log.told.clear();
    manager.setSelectedPath({a, b, c});
    EXPECT_EQ(log.told, (std::vector<std::string>{"y-", "x-", "b+", "c+"}));
    EXPECT_EQ(text(manager.getSelectedPath()), "a>>b>>c");
    // One event per setSelectedPath call, not per element: two calls here, though they told
    // elements seven times.
    EXPECT_EQ(changes, 2);
}

TEST_F(Selection, theSamePathTwiceTellsNobodyButSendsTheEvent)
{
    auto a = make("a"), b = make("b");
    manager.setSelectedPath({a, b});
    log.told.clear();
    manager.setSelectedPath({a, b});
    EXPECT_TRUE(log.told.empty());
    EXPECT_EQ(changes, 2);
}

TEST_F(Selection, emptyEntriesAreSkippedAndClearingAnEmptyPathSendsNothing)
{
    auto a = make("a"), c = make("c");
    EXPECT_EQ(text(manager.getSelectedPath()), "{}");
    manager.clearSelectedPath();
    EXPECT_EQ(changes, 0);
    // The null is dropped before the path is stored, leaving two elements.
    manager.setSelectedPath({a, nullptr, c});
    EXPECT_EQ(manager.getSelectedPath(), (MenuPath{a, c}));
    manager.clearSelectedPath();
    EXPECT_EQ(log.told, (std::vector<std::string>{"a+", "c+", "c-", "a-"}));
    // One event for the set and one for the clear; the earlier clear of an empty path added none.
    EXPECT_EQ(changes, 2);
}

TEST_F(Selection, anElementToldOfAChangeSeesTheUpdatedPathAndMayCallBack)
{
    auto root = make("root");
    auto leaf = std::make_shared<Element>("leaf", log);
    auto extra = make("extra");
    std::vector<std::size_t> seen;
    // Entering: the element is already in the path; it extends the path from inside the call.
    leaf->onChange = [&](bool included) {
        seen.push_back(manager.getSelectedPath().size());
        // Without this check the leaving call would put leaf straight back into the path.
        if (included)
            manager.setSelectedPath({root, leaf, extra});
    };
    manager.setSelectedPath({root, leaf});
    // The nested call shares the prefix root, leaf, so leaf is not told again and only one size is
    // noted.
    EXPECT_EQ(seen, (std::vector<std::size_t>{2}));
    EXPECT_EQ(text(manager.getSelectedPath()), "root>>leaf>>extra");
    manager.setSelectedPath({root});
    EXPECT_EQ(seen.back(), 1u);  // already out when told
    EXPECT_EQ(text(manager.getSelectedPath()), "root");
}

TEST(SelectionManager, theDefaultManagerIsOneInstance)
{
    EXPECT_EQ(&MenuSelectionManager::defaultManager(), &MenuSelectionManager::defaultManager());
}

}  // namespace
