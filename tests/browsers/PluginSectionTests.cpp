// The plug-in sections over a collection filled by the real scan of a fixture folder, and the shell
// plug-in dialog: listing once, failed modules, instruments, history and favourites that replace
// their answer, and picking one plug-in out of a shell module through real clicks.

#include <algorithm>
#include <cmath>
#include <regex>

#include "browsers/BrowserSupport.h"
#include "gui/components/browsers/ShellPluginSelection.h"
#include "processing/collection/PluginCollection.h"
#include "processing/model/IPluginAdapter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "support/FakeHostInfo.h"
#include "support/ScanHelpers.h"
#include "support/SqliteShell.h"
#include "vardun/com/threads/TimedLock.h"

namespace browsers_test {

namespace {

// 3BandEQ-vst.so and Kars-vst.so have to be installed here: copy_file throws when a source is
// missing, and every test that needs the folder then fails.
const fs::path kVstFolder = "/usr/lib/vst";
const fs::path kTestPlugins = CORVANE_TEST_PLUGIN_DIR;

/// The fixture folder, scanned once per run into the suite's collection.
const fs::path& scannedFolder()
{
    // The lambda runs on the first call and later calls return the stored path. All tests in the
    // process thus share one collection, with the history the earlier ones left in it, which is
    // why they compare against counts taken at their start.
    static const fs::path folder = [] {
        const fs::path plugins = suiteBase() / "plugins";
        fs::create_directories(plugins / "effects");
        // copy_file throws if the target exists, so the lambda needs a folder that does not hold
        // these files yet.
        fs::copy_file(kVstFolder / "3BandEQ-vst.so", plugins / "3BandEQ-vst.so");
        fs::copy_file(kVstFolder / "Kars-vst.so", plugins / "Kars-vst.so");
        // A folder whose modules all fail is hidden by the collection: the failing one sits beside
        // working ones.
        fs::copy_file(kTestPlugins / "hostingNoMagic.so", plugins / "hostingNoMagic.so");
        fs::copy_file(kTestPlugins / "hostingShell.so", plugins / "hostingShell.so");
        fs::copy_file(kVstFolder / "3BandEQ-vst.so", plugins / "effects" / "3BandEQ-vst.so");
        auto& settings = com::Settings::instance();
        // With any other folder gone, the section's root holds exactly one entry, which the tests
        // assert and then open by position.
        for (const auto& configured : settings.getPluginFolders())
            settings.removePluginFolder(configured);
        settings.addPluginFolder(plugins.string());
        settings.setBool("fastScan", false);  // every module is opened: failures and instruments are known
        // Lives until the lambda returns and so spans the whole update.
        const corvane::test::ScanHelpers helpers;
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
        // The scan comes before the browser is opened, so the sections find a filled collection.
        // This is why the class builds on BrowserFixture and not on the one that opens the browser
        // itself.
        scannedFolder();
        openSceneBrowser();
    }
    ::processing::PluginInfo pluginAt(const std::string& file)
    {
        return com::PluginCollection::instance()->getPlugin((scannedFolder() / file).string());
    }
    // Tree node ids of the section entries, to be passed to childNames and its relatives.
    const gc::KelMainBrowserCtrl::Sections& sections() const { return controller->getSections(); }
    // In force from before SetUp to the end of the test; the dialogs asked for meanwhile can be
    // read from requests().
    corvane::test::ScriptedDialogs::Scope dialogs;
};

TEST_F(PluginSections, addPluginListsFoldersAndPluginsOnceWithFailuresAndInstrumentsMarked)
{
    // Each click opens the next column: 0 holds the scene, 1 its sections, 2 "Add Plugin", 3 the
    // configured folder and 4 that folder's contents.
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Plugins"));
    ASSERT_TRUE(clickEntry(2, "Add Plugin"));
    // The section is filled on selection, so its children have to be waited for.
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
    // Tests for presence and not for equality, as the order among the plug-ins is left open; the
    // one order that counts, sub-folders first, is checked below.
    for (const auto& name : expected)
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " not in " << testing::PrintToString(names);
    const auto tree = browser->getColumnBrowser();
    // The instrument is told from the effect because the scan opened the modules.
    EXPECT_EQ(tree->getNode(childNamed(folder, "Kars-vst.so")).kind, "pluginInstrument");
    EXPECT_EQ(tree->getNode(childNamed(folder, "3BandEQ-vst.so")).kind, "plugin");
    EXPECT_EQ(names.front(), "effects") << "sub-folders come before the plug-ins";
    ASSERT_TRUE(clickEntry(4, "effects"));
    EXPECT_EQ(childNames(childNamed(folder, "effects")), std::vector<std::string>{"3BandEQ-vst.so"});
    screenshot(browser, "add-plugin.png");

    // Selected again: the folders are filled once.
    ASSERT_TRUE(clickEntry(2, "Internal"));
    // Leaving the entry and coming back selects it anew. A second fill would show as two root
    // entries instead of one, and as twice the names inside the folder.
    ASSERT_TRUE(clickEntry(2, "Add Plugin"));
    EXPECT_EQ(childNames(sections().addPlugin).size(), 1u);
    EXPECT_EQ(childNames(folder).size(), names.size());
}

TEST_F(PluginSections, anAddedPluginGetsOneHistoryRowAndReselectingDuplicatesNothing)
{
    // Other tests may have added to the shared history already, so the expected sizes are relative
    // to this count.
    const auto before = [&] {
        com::PluginCollection::PluginList plugins;
        com::PluginCollection::Labels labels;
        com::PluginCollection::instance()->getRecentlyUsed(plugins, labels);
        return plugins.size();
    }();
    auto eq = pluginAt("3BandEQ-vst.so");
    ASSERT_GE(eq.id, 0);
    controller->addPlugin(eq);
    // Entry 0 is the creation, "plugin <location>", and entry 1 the placement checked below.
    ASSERT_EQ(circuit->calls.size(), 2u);
    EXPECT_EQ(circuit->calls[1], "addNode " + eq.name);
    EXPECT_EQ(statusText(), eq.name + " added to scene.");

    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Plugins"));
    ASSERT_TRUE(clickEntry(2, "History"));
    const auto history = childNames(sections().history);
    // With an empty history at the start this makes two rows: "Favourites" and the use just made.
    ASSERT_EQ(history.size(), before + 2);  // "Favourites" and one row per use
    EXPECT_EQ(history[0], "Favourites");
    // The time of use is not known beforehand, so the stamp is matched by its shape, in the form
    // 2024-Jan-05 12:30:00.
    EXPECT_TRUE(std::regex_match(history[1], std::regex(R"(3BandEQ-vst\.so \[\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2}\])")))
        << history[1];
    ASSERT_TRUE(clickEntry(3, "Favourites"));
    const auto favourites = childNames(sections().favourites);
    // The number in brackets counts uses. It equals before + 1 on the condition that all earlier
    // rows of the history are uses of this same plug-in.
    EXPECT_NE(std::find(favourites.begin(), favourites.end(), "3BandEQ-vst.so [" + std::to_string(before + 1) + "]"),
              favourites.end());
    // Both sections replace their rows when selected again, unlike "Add Plugin", which is filled
    // once; the sizes must therefore stay the same on the second visit.
    ASSERT_TRUE(clickEntry(2, "Internal"));
    ASSERT_TRUE(clickEntry(2, "History"));
    ASSERT_TRUE(clickEntry(3, "Favourites"));
    EXPECT_EQ(childNames(sections().history).size(), history.size()) << "History piled its rows up";
    EXPECT_EQ(childNames(sections().favourites).size(), favourites.size()) << "Favourites piled its rows up";
    screenshot(browser, "history.png");
}

namespace {

// Announced to the instance in SetUp and used as the length of every rendered block; the two have
// to agree.
constexpr int kBlock = 256;

// One row stands for one use, so the difference between two calls is the number of uses recorded
// in between. The labels are needed for the call and dropped.
std::size_t historyRows()
{
    com::PluginCollection::PluginList plugins;
    com::PluginCollection::Labels labels;
    com::PluginCollection::instance()->getRecentlyUsed(plugins, labels);
    return plugins.size();
}

}  // namespace

/// The plug-in sections adding through the circuit controller's own road (component factory,
/// view-model map, graph).
class PluginSectionsInTheCircuit : public PluginSections {
protected:
    void SetUp() override
    {
        PluginSections::SetUp();
        if (HasFatalFailure())
            return;
        // From here on the recorder passes its calls to the application's circuit. The browser is
        // already open, but nothing has been added yet.
        circuit->real = kel::gui::getBrowserCircuit();
        // The same rate that renderRms uses to compute its sine.
        instance->setSampleRate(44100.0f);
        instance->setBlockSize(kBlock);
    }
    /// Real clicks down to the fixture folder's 3BandEQ, which arms "add to scene".
    void selectThreeBandEq()
    {
        ASSERT_TRUE(clickEntry(0, "Main Scene"));
        ASSERT_TRUE(clickEntry(1, "Plugins"));
        ASSERT_TRUE(clickEntry(2, "Add Plugin"));
        ASSERT_TRUE(pumpUntil([&] { return !childNames(sections().addPlugin).empty(); })) << "nothing was listed";
        // The section holds the one configured folder, so the first child is the right one.
        ASSERT_TRUE(clickEntry(3, childNames(sections().addPlugin).front()));
        ASSERT_TRUE(clickEntry(4, "3BandEQ-vst.so"));
        // An enabled button shows that the selection has reached the controller; a click on it
        // before that would add nothing.
        ASSERT_TRUE(pumpUntil([&] { return browser->getAddButton()->isEnabled(); })) << "3BandEQ armed nothing";
    }
    /// Blocks of a 440 Hz sine at 0.5 through the plug-in's own processReplacing; the RMS of the last
    /// block's left output.
    float renderRms(int blocks)
    {
        // The outputs start at zero, so an output the plug-in leaves untouched reads as silence.
        std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < kBlock; ++i)
                left[std::size_t(i)] = right[std::size_t(i)] =
                    0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(b * kBlock + i) / 44100.0));
            float* inputs[2] = {left.data(), right.data()};
            float* outputs[2] = {outLeft.data(), outRight.data()};
            instance->processReplacing(inputs, outputs, kBlock);
        }
        // The outputs are overwritten per block, so this measures the last one, after the earlier
        // blocks have let the processing settle. Its 256 samples cover about 2.55 periods of 440
        // Hz, so even an unchanged sine comes out near 0.354, not exactly on it.
        double sum = 0.0;
        for (const float sample : outLeft)
            sum += double(sample) * sample;
        return float(std::sqrt(sum / kBlock));
    }
    /// The one node the view shows, a hosted plug-in in the graph.
    std::shared_ptr<kel::processing::IProcessor> shownPlugin()
    {
        const auto shown = shownProcessors();
        // An ASSERT cannot stand in a function that returns a value, so failures are recorded here
        // and null tells the caller to stop.
        EXPECT_EQ(shown.size(), 1u) << "not one node in the view";
        if (shown.size() != 1)
            return nullptr;
        EXPECT_TRUE(shown[0].inGraph) << "the node's processor is not in the graph";
        const auto plugin = std::dynamic_pointer_cast<kel::processing::IPluginAdapter>(shown[0].model);
        EXPECT_TRUE(plugin) << "the node's model is no hosted plug-in";
        if (plugin)
            EXPECT_EQ(plugin->getPluginLocation(), (scannedFolder() / "3BandEQ-vst.so").string());
        return shown[0].model;
    }
};

TEST_F(PluginSectionsInTheCircuit, threeBandEqAddedByRealClicksProcessesAudioAndGetsOneHistoryRow)
{
    const auto before = historyRows();
    selectThreeBandEq();
    ASSERT_FALSE(HasFatalFailure());
    clickButton(browser->getAddButton());
    // Waits for the node in the view; the checks that follow then look at the model, the graph,
    // the status text and the history behind it.
    ASSERT_TRUE(pumpUntil([&] { return shownProcessors().size() == 1; })) << "the add button added nothing";
    const auto plugin = shownPlugin();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(statusText(), shownProcessors()[0].node->getName() + " added to scene.");
    EXPECT_EQ(historyRows(), before + 1);

    // Nothing reaches the output until the EQ stands between input and output.
    EXPECT_EQ(renderRms(4), 0.0f) << "the circuit sounds without a connection";
    const auto models = instance->getModelController();
    // The two connections complete the path from the circuit's entry through the EQ to its exit;
    // with either one missing the output has no signal from the input.
    ASSERT_TRUE(models->connectNodes(models->getEntry(0), plugin->getInput(0)));
    ASSERT_TRUE(models->connectNodes(plugin->getOutput(0), models->getExit(0)));
    // The sine's RMS is 0.35; the EQ's defaults leave it about as it is.
    const float rms = renderRms(16);
    // The bounds are about half and twice the sine's 0.354, wide enough for the EQ's own gain and
    // the uneven number of periods, yet far from silence.
    EXPECT_GT(rms, 0.17f) << "the EQ let no audio through";
    EXPECT_LT(rms, 0.7f);
}

TEST_F(PluginSectionsInTheCircuit, aHistoryInsertionThatFailsShowsTheErrorAndKeepsTheAddedNode)
{
    selectThreeBandEq();
    ASSERT_FALSE(HasFatalFailure());
    // Counted before the lock is taken and again after it is released, so neither reading has to
    // compete with the lock.
    const auto before = historyRows();
    // Another process holds the collection's write lock beyond the (shortened) busy wait.
    vardun::com::LockWaits::setTestDivisor(100);
    // The divisor is global. An ASSERT that fails returns from the test at once, and the
    // destructor still restores the waits for the tests that follow.
    struct RestoreWaits {
        ~RestoreWaits() { vardun::com::LockWaits::setTestDivisor(1); }
    } restore;
    {
        const fs::path db = com::Settings::instance().getDbDumpPath();
        // The lock ends with this block, so the checks after it run on a free database.
        corvane::test::ForeignLock lock(db);
        bool held = false;
        for (int i = 0; i < 100 && !held; ++i) {
            // BEGIN IMMEDIATE asks for SQLite's write lock and ROLLBACK gives it straight back. An
            // answer containing "locked" means that another process holds it, so the foreign lock
            // has taken effect. 100 tries with 50 ms between them make the 5 s.
            held = corvane::test::sqliteShell(db, "BEGIN IMMEDIATE; ROLLBACK;").find("locked") != std::string::npos;
            if (!held)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(held) << "sqlite3 did not take the lock within 5 s";
        clickButton(browser->getAddButton());
        // The insertion gives up once its busy wait is over, and only then is there a dialog
        // request to find.
        ASSERT_TRUE(pumpUntil([&] { return !dialogs->requests().empty(); }, 10000)) << "the failure showed nothing";
    }
    // Leaves time for a second dialog to turn up, so that the count of one below means something.
    pumpFor(100);
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].caption, "Error:");
    // The node went into the view and the graph before the history was written; shownPlugin checks
    // that it is still in both.
    EXPECT_TRUE(shownPlugin()) << "the failed insertion took the node with it";
    EXPECT_EQ(historyRows(), before);
}

TEST_F(PluginSectionsInTheCircuit, aListedPluginNodeReadsItsParametersWhenFirstOpenedOnly)
{
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    controller->addPlugin(pluginAt("3BandEQ-vst.so"));
    const auto plugin = shownPlugin();
    ASSERT_TRUE(plugin);
    const auto shown = shownProcessors()[0].node;
    // Looked up by component, since the name shown in the tree is not assumed here but read from
    // the entry found.
    const auto node = childFor(sections().plugins, shown);
    const std::string name = browser->getColumnBrowser()->getNode(node).name;
    EXPECT_EQ(browser->getColumnBrowser()->getNumChildren(node), 0) << "the plug-in was read before it was opened";

    ASSERT_TRUE(clickEntry(1, "Plugins"));
    ASSERT_TRUE(clickEntry(2, name));
    kel::processing::ModelObject::ParameterList parameters;
    plugin->getParameters(".", parameters);
    ASSERT_FALSE(parameters.empty());
    const auto listed = childNames(node);
    // The node may list more entries than the parameters; those have to come first and in the
    // model's order.
    ASSERT_GE(listed.size(), parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i)
        EXPECT_EQ(listed[i], parameters[i]->getName());

    // Selects the entry a second time. Compared with the first listing as a whole, a second fill
    // would show as extra rows.
    ASSERT_TRUE(clickEntry(2, "Internal"));
    ASSERT_TRUE(clickEntry(2, name));
    EXPECT_EQ(childNames(node), listed) << "opened again, the node was filled again";
}

// Starts each test with the dialog already open. It works without `real`, so the shell answer is
// scripted and the choice can be read from the log.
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
        // The recorder logs this call and then throws, so every test here begins with one "plugin"
        // entry; the later counts of 1 and 2 include it.
        controller->addPlugin(shell);
        // The predicate also stores the dialog, which the lines below and the tests use.
        ASSERT_TRUE(pumpUntil([&] { return (dialog = openDialog()) != nullptr; })) << "no shell dialog opened";
        ASSERT_TRUE(pumpUntil([&] { return dialog->isOpen(); }));
        const auto list = dialog->getList();
        const Point2D inside = list->convertPointToScreen(Point2D(5, 5));
        ASSERT_TRUE(pumpUntil([&] { return windowUnder(inside) == capture::nativeWindowId(dialog); }));
        pumpFor(60);
    }
    gc::ShellPluginSelection::Ptr openDialog() const
    {
        // The toolkit's list is weak: windows that are gone give null and are skipped by the cast,
        // as are windows of other types. The first match is returned.
        for (const auto& weak : vtc::Window::getOpenWindows())
            if (auto found = std::dynamic_pointer_cast<gc::ShellPluginSelection>(weak.lock()))
                return found;
        return {};
    }
    // Aims 20 pixels in from the cell's left edge at half its height. The row must exist.
    void clickRow(int row)
    {
        const auto list = dialog->getList();
        const Rectangle cell = list->getCellBounds(row, row);
        clickAt(list->convertPointToScreen(Point2D(cell.getX() + 20, cell.getY() + cell.getHeight() / 2)));
    }
    std::size_t pluginCalls() const
    {
        // rfind with position 0 tests for a prefix, so "plugin ..." counts while "addNode ..."
        // does not.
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
    // Ok acts on the current selection, so the click on the row must have taken effect first.
    ASSERT_TRUE(pumpUntil([&] { return list->getSelectedIndex() == 2; }));
    clickButton(dialog->getOkButton());
    // The second creation asks for the location with "@5678", Beta's id. That differs from the
    // scripted shell location, so the recorder returns a node instead of throwing again.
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
    // Read from the dialog without pressing Ok. Where row 2 leads to the location with "@5678",
    // this row has to give the module's own location with nothing added.
    EXPECT_EQ(dialog->getSelectedPlugin().location, shell.location);
}

TEST_F(ShellDialog, cancelOrOkWithoutSelectionAddsNothing)
{
    int told = 0;
    // The qualified name picks the listeners for the dialog's action event. Ok raises it even
    // without a selection, while Cancel, tested below, does not.
    dialog->gc::ShellPluginSelection::ActionSender::addEventListener(
        [&told](void*, const vtc::events::ActionEvent&) { ++told; });
    clickButton(dialog->getOkButton());
    ASSERT_TRUE(pumpUntil([&] { return !dialog->isOpen(); }));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(dialog->getSelectedPlugin().location, "");
    EXPECT_EQ(pluginCalls(), 1u) << "Ok without a selection added a plug-in";

    // Asking for the module again makes the recorder log a second "plugin" entry and throw once
    // more, which brings up a new dialog.
    controller->addPlugin(shell);
    gc::ShellPluginSelection::Ptr second;
    // The first dialog is still held by `dialog`, so the search has to rule it out before the new
    // one is taken over.
    ASSERT_TRUE(pumpUntil([&] { return (second = openDialog()) != nullptr && second != dialog && second->isOpen(); }));
    dialog = second;
    const Point2D inside = dialog->getList()->convertPointToScreen(Point2D(5, 5));
    ASSERT_TRUE(pumpUntil([&] { return windowUnder(inside) == capture::nativeWindowId(dialog); }));
    pumpFor(60);
    int toldSecond = 0;
    dialog->gc::ShellPluginSelection::ActionSender::addEventListener(
        [&toldSecond](void*, const vtc::events::ActionEvent&) { ++toldSecond; });
    // A row is selected first, so that Cancel is tested with something it could have added.
    clickRow(2);
    clickButton(dialog->getCancelButton());
    ASSERT_TRUE(pumpUntil([&] { return !dialog->isOpen(); }));
    EXPECT_EQ(toldSecond, 0);
    // One entry from SetUp and one from the call above; a third would mean that Cancel had passed
    // the selection on.
    EXPECT_EQ(pluginCalls(), 2u) << "Cancel added a plug-in";
}

}  // namespace browsers_test
