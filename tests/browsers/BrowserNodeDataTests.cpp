// Browser nodes: which kinds are folders, that a controller's folder flag survives copies, and that a
// node without action runs to an empty result.

#include <gtest/gtest.h>

#include "gui/components/browsers/BrowserNodeData.h"
#include "gui/components/browsers/KelBrowserListUI.h"

using kel::gui::components::BrowserNodeData;

TEST(BrowserNodeData, theKindDecidesWhetherANodeIsAFolder)
{
    // The kind string alone sets the flag here: "addContent" counts as a folder although its name
    // does not say so, while "plugin" and "preset" do not.
    const struct {
        const char* kind;
        bool folder;
    } cases[] = {{"folder", true},     {"historyFolder", true}, {"addContent", true},
                 {"default", false},   {"plugin", false},       {"preset", false},
                 {"processor", false}, {"parameter", false},    {"pluginInstrument", false}};
    for (const auto& c : cases) {
        const BrowserNodeData node("n", c.kind, {});
        EXPECT_EQ(node.isFolder, c.folder) << c.kind;
        EXPECT_EQ(node.actionText, "add to scene") << c.kind;
    }
    const BrowserNodeData plain("n");
    EXPECT_EQ(plain.kind, "default");
    EXPECT_FALSE(plain.isFolder);
    // With a bool in second place the flag is given and the kind follows from it, the reverse of
    // the table above.
    const BrowserNodeData flagged("n", true, {});
    EXPECT_EQ(flagged.kind, "folder");
    EXPECT_TRUE(flagged.isFolder);
}

TEST(BrowserNodeData, aPresetMarkedAsFolderKeepsTheMarkThroughCopiesAndRunsItsAction)
{
    // Declared before the nodes because the action holds it by reference, and the copies carry
    // that reference too.
    int runs = 0;
    BrowserNodeData preset("p", "preset", [&runs] {
        ++runs;
        return BrowserNodeData::ActionResult();
    });
    // Kind "preset" starts with the flag false, so a copy that worked it out again from the kind
    // would lose it.
    preset.isFolder = true;
    const BrowserNodeData copy = preset;
    // Starts as a plain non-folder without an action, so the flag and the run below can only come
    // from the assignment.
    BrowserNodeData assigned("other");
    assigned = copy;
    EXPECT_TRUE(copy.isFolder);
    EXPECT_TRUE(assigned.isFolder);
    assigned.runAction();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(BrowserNodeData("none").runAction(), nullptr);
}

TEST(BrowserNodeData, theDragShareIsClampedToTheCell)
{
    using kel::gui::components::ui::KelBrowserListUI;
    // Inside the cell the share is x / width, 100 / 200 = 0.5; outside, -20 / 200 = -0.1 becomes 0
    // and 450 / 200 = 2.25 becomes 1.
    const struct {
        double x, width;
        float share;
    } cases[] = {{-20, 200, 0.0f}, {0, 200, 0.0f}, {100, 200, 0.5f}, {200, 200, 1.0f}, {450, 200, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(KelBrowserListUI::dragShare(c.x, c.width), c.share) << c.x;
}
