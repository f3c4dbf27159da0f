// The plug-in sections over a collection filled by the real scan of a fixture folder, and the shell
// plug-in dialog: listing once, failed modules, instruments, history and favourites that replace
// their answer, and picking one plug-in out of a shell module through real clicks.

#include <algorithm>
#include <regex>

#include "browsers/BrowserSupport.h"
#include "com/PluginCollection.h"
#include "gui/components/ShellPluginSelection.h"
#include "support/FakeHostInfo.h"

namespace browsers_test {

namespace {

const fs::path kVstFolder = "/usr/lib/vst";
const fs::path kTestPlugins = CORVANE_TEST_PLUGIN_DIR;

/// The fixture folder, scanned once per run into the suite's collection.
const fs::path& scannedFolder()
{
    static const fs::path folder = [] {
        const fs::path plugins = suiteBase() / "plugins";
        fs::create_directories(plugins / "effects");
        fs::copy_file(kVstFolder / "3BandEQ-vst.so", plugins / "3BandEQ-vst.so");
        fs::copy_file(kVstFolder / "Kars-vst.so", plugins / "Kars-vst.so");
        // A folder whose modules all fail is hidden by the collection: the failing one sits beside
        // working ones.
        fs::copy_file(kTestPlugins / "hostingNoMagic.so", plugins / "hostingNoMagic.so");
        fs::copy_file(kTestPlugins / "hostingShell.so", plugins / "hostingShell.so");
        fs::copy_file(kVstFolder / "3BandEQ-vst.so", plugins / "effects" / "3BandEQ-vst.so");
        auto& settings = com::Settings::instance();
        for (const auto& configured : settings.getPluginFolders())
            settings.removePluginFolder(configured);
        settings.addPluginFolder(plugins.string());
        settings.setBool("fastScan", false);  // every module is opened: failures and instruments are known
        com::PluginCollection::instance()->update(std::make_shared<corvane::test::FakeHostInfo>());
        return plugins;
    }();
    return folder;
}

}  // namespace

class PluginSections : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        if (HasFatalFailure())
            return;
        scannedFolder();
        openSceneBrowser();
    }
    ::processing::PluginInfo pluginAt(const std::string& file)
    {
        return com::PluginCollection::instance()->getPlugin((scannedFolder() / file).string());
    }
    const gc::KelMainBrowserCtrl::Sections& sections() const { return controller->getSections(); }
    corvane::test::ScriptedDialogs::Scope dialogs;
};

TEST_F(PluginSections, addPluginListsFoldersAndPluginsOnceWithFailuresAndInstrumentsMarked)
{
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Plugins"));
    ASSERT_TRUE(clickEntry(2, "Add Plugin"));
    ASSERT_TRUE(pumpUntil([&] { return !childNames(sections().addPlugin).empty(); })) << "nothing was listed";
    // The collection's root holds the configured folder; open it down to the plug-ins.
    unsigned int folder = sections().addPlugin;
    std::vector<std::string> names = childNames(folder);
    ASSERT_EQ(names.size(), 1u);
    ASSERT_TRUE(clickEntry(3, names[0]));
    folder = childNamed(sections().addPlugin, names[0]);
    names = childNames(folder);
    const std::vector<std::string> expected{"effects", "3BandEQ-vst.so", "Kars-vst.so", "hostingShell.so",
                                            "hostingNoMagic.so<FAILED>"};
    for (const auto& name : expected)
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " not in " << testing::PrintToString(names);
    const auto tree = browser->getColumnBrowser();
    EXPECT_EQ(tree->getNode(childNamed(folder, "Kars-vst.so")).kind, "pluginInstrument");
    EXPECT_EQ(tree->getNode(childNamed(folder, "3BandEQ-vst.so")).kind, "plugin");
    EXPECT_EQ(names.front(), "effects") << "sub-folders come before the plug-ins";
    ASSERT_TRUE(clickEntry(4, "effects"));
    EXPECT_EQ(childNames(childNamed(folder, "effects")), std::vector<std::string>{"3BandEQ-vst.so"});
    screenshot(browser, "add-plugin.png");

    // Selected again: the folders are filled once.
    ASSERT_TRUE(clickEntry(2, "Internal"));
    ASSERT_TRUE(clickEntry(2, "Add Plugin"));
    EXPECT_EQ(childNames(sections().addPlugin).size(), 1u);
    EXPECT_EQ(childNames(folder).size(), names.size());
}

TEST_F(PluginSections, anAddedPluginGetsOneHistoryRowAndReselectingDuplicatesNothing)
{
    const auto before = [&] {
        com::PluginCollection::PluginList plugins;
        com::PluginCollection::Labels labels;
        com::PluginCollection::instance()->getRecentlyUsed(plugins, labels);
        return plugins.size();
    }();
    auto eq = pluginAt("3BandEQ-vst.so");
    ASSERT_GE(eq.id, 0);
    controller->addPlugin(eq);
    ASSERT_EQ(circuit->calls.size(), 2u);
    EXPECT_EQ(circuit->calls[1], "addNode " + eq.name);
    EXPECT_EQ(statusText(), eq.name + " added to scene.");

    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Plugins"));
    ASSERT_TRUE(clickEntry(2, "History"));
    const auto history = childNames(sections().history);
    ASSERT_EQ(history.size(), before + 2);  // "Favourites" and one row per use
    EXPECT_EQ(history[0], "Favourites");
    EXPECT_TRUE(std::regex_match(history[1], std::regex(R"(3BandEQ-vst\.so \[\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2}\])")))
        << history[1];
    ASSERT_TRUE(clickEntry(3, "Favourites"));
    const auto favourites = childNames(sections().favourites);
    EXPECT_NE(std::find(favourites.begin(), favourites.end(), "3BandEQ-vst.so [" + std::to_string(before + 1) + "]"),
              favourites.end());
    ASSERT_TRUE(clickEntry(2, "Internal"));
    ASSERT_TRUE(clickEntry(2, "History"));
    ASSERT_TRUE(clickEntry(3, "Favourites"));
    EXPECT_EQ(childNames(sections().history).size(), history.size()) << "History piled its rows up";
    EXPECT_EQ(childNames(sections().favourites).size(), favourites.size()) << "Favourites piled its rows up";
    screenshot(browser, "history.png");
}

class ShellDialog : public PluginSections {
protected:
    void SetUp() override
    {
        PluginSections::SetUp();
        if (HasFatalFailure())
            return;
        shell = pluginAt("hostingShell.so");
        circuit->shell.emplace(shell.location,
                               ::processing::ShellPluginException::Plugins{{"1234", "Alpha"}, {"", ""}, {"5678", "Beta"}});
        controller->addPlugin(shell);
        ASSERT_TRUE(pumpUntil([&] { return (dialog = openDialog()) != nullptr; })) << "no shell dialog opened";
        ASSERT_TRUE(pumpUntil([&] { return dialog->isOpen(); }));
        const auto list = dialog->getList();
        const Point2D inside = list->convertPointToScreen(Point2D(5, 5));
        ASSERT_TRUE(pumpUntil([&] { return windowUnder(inside) == capture::nativeWindowId(dialog); }));
        pumpFor(60);
    }
    gc::ShellPluginSelection::Ptr openDialog() const
    {
        for (const auto& weak : vtc::Window::getOpenWindows())
            if (auto found = std::dynamic_pointer_cast<gc::ShellPluginSelection>(weak.lock()))
                return found;
        return {};
    }
    void clickRow(int row)
    {
        const auto list = dialog->getList();
        const Rectangle cell = list->getCellBounds(row, row);
        clickAt(list->convertPointToScreen(Point2D(cell.getX() + 20, cell.getY() + cell.getHeight() / 2)));
    }
    std::size_t pluginCalls() const
    {
        return std::count_if(circuit->calls.begin(), circuit->calls.end(),
                             [](const std::string& call) { return call.rfind("plugin ", 0) == 0; });
    }

    ::processing::PluginInfo shell;
    gc::ShellPluginSelection::Ptr dialog;
};

TEST_F(ShellDialog, listsTheModulesPluginsUnderItsTitleAndOkAddsTheChosenOne)
{
    EXPECT_EQ(dialog->getTitle(), shell.name + " is a shell plugin, select a plugin to open:");
    const auto list = dialog->getList();
    ASSERT_EQ(list->vtc::List<std::string>::Model::getSize(), 3);
    EXPECT_EQ(list->getElementAt(0), "Alpha");
    EXPECT_EQ(list->getElementAt(1), "");
    EXPECT_EQ(list->getElementAt(2), "Beta");
    screenshot(dialog, "shell-dialog.png");
    clickRow(2);
    ASSERT_TRUE(pumpUntil([&] { return list->getSelectedIndex() == 2; }));
    clickButton(dialog->getOkButton());
    ASSERT_TRUE(pumpUntil([&] { return pluginCalls() == 2; })) << "Ok added nothing";
    EXPECT_EQ(circuit->calls.back(), "addNode " + shell.name);
    EXPECT_NE(std::find(circuit->calls.begin(), circuit->calls.end(), "plugin " + shell.location + "@5678"),
              circuit->calls.end());
    EXPECT_TRUE(pumpUntil([&] { return !dialog->isOpen(); }));
}

TEST_F(ShellDialog, anEntryWithoutIdNamesTheModuleItself)
{
    clickRow(1);
    ASSERT_TRUE(pumpUntil([&] { return dialog->getList()->getSelectedIndex() == 1; }));
    EXPECT_EQ(dialog->getSelectedPlugin().location, shell.location);
}

TEST_F(ShellDialog, cancelOrOkWithoutSelectionAddsNothing)
{
    int told = 0;
    dialog->gc::ShellPluginSelection::ActionSender::addEventListener(
        [&told](void*, const vtc::events::ActionEvent&) { ++told; });
    clickButton(dialog->getOkButton());
    ASSERT_TRUE(pumpUntil([&] { return !dialog->isOpen(); }));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(dialog->getSelectedPlugin().location, "");
    EXPECT_EQ(pluginCalls(), 1u) << "Ok without a selection added a plug-in";

    controller->addPlugin(shell);
    gc::ShellPluginSelection::Ptr second;
    ASSERT_TRUE(pumpUntil([&] { return (second = openDialog()) != nullptr && second != dialog && second->isOpen(); }));
    dialog = second;
    const Point2D inside = dialog->getList()->convertPointToScreen(Point2D(5, 5));
    ASSERT_TRUE(pumpUntil([&] { return windowUnder(inside) == capture::nativeWindowId(dialog); }));
    pumpFor(60);
    int toldSecond = 0;
    dialog->gc::ShellPluginSelection::ActionSender::addEventListener(
        [&toldSecond](void*, const vtc::events::ActionEvent&) { ++toldSecond; });
    clickRow(2);
    clickButton(dialog->getCancelButton());
    ASSERT_TRUE(pumpUntil([&] { return !dialog->isOpen(); }));
    EXPECT_EQ(toldSecond, 0);
    EXPECT_EQ(pluginCalls(), 2u) << "Cancel added a plug-in";
}

}  // namespace browsers_test
