// The circuit's extra windows opened through the controller on a real circuit window: the main menu
// by a real right click, the scene browser and its remembered selection, the details browsers and
// their closing, About closed by a click into the circuit, the browsers adding through the circuit,
// a script plug-in's node menu (its details, its editor in the plain window form), and the builders
// and menu actions of a view that is gone.

#include <algorithm>
#include <string>
#include <vector>

#include "CircuitWindowsSupport.h"
#include "gui/KelBrowserCircuit.h"
#include "gui/KelWindows.h"
#include "gui/ViewModelMap.h"
#include "gui/components/browsers/KelBrowser.h"
#include "gui/components/browsers/KelMainBrowser.h"
#include "gui/components/browsers/KelMainBrowserCtrl.h"
#include "gui/components/browsers/KelProcessorBrowserCtrl.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/KelComponentUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelStatusBar.h"
#include "gui/components/editors/About.h"
#include "gui/components/editors/KelPluginEditor.h"
#include "gui/components/editors/KelPluginEditorCtrl.h"
#include "gui/components/setup/SetupWindow.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/model/IParameter.h"
#include "processing/model/IPlugin.h"
#include "processing/model/IPluginAdapter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/PluginAdapter.h"
#include "processing/pluginTypes/VSTPluginImpl.h"
#include "scripts/SceneBrowserSelection.h"
#include "support/ScriptedDialogs.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/lists/ColumnView.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"

namespace circuitwindows_test {
namespace {

using kc::KelMainBrowser;

// The component goes to the circuit as createProcessor returned it. The cast comes last and yields
// null for anything but a processor node, so callers assert the result before use.
kc::KelProcessorNode::Ptr addVolume(const kc::KelCircuidView::Ptr& view)
{
    const auto circuit = kel::gui::getBrowserCircuit();
    auto node = circuit->createProcessor(view, "internal.Volume");
    circuit->addNode(view, node);
    return std::dynamic_pointer_cast<kc::KelProcessorNode>(node);
}

TEST_F(CircuitWindows, aRightClickOnTheEmptyCircuitShowsTheMainMenuAndModifySceneOpensTheSceneBrowser)
{
    // Clicks on the empty circuit reach the controller through the mouse listener the view's delegate installs.
    kel::scripts::SceneBrowserSelection::set("left alone");
    clickAt(emptyCircuit(), 3);
    // Both conditions count: a current popup may exist without being on the screen yet.
    ASSERT_TRUE(pumpUntil([&] { return control()->getCurrentPopup() && control()->getCurrentPopup()->isPopupVisible(); }))
        << "no menu after the right click";
    const auto menu = control()->getCurrentPopup();
    EXPECT_EQ(view->getComponentPopupMenu(), menu) << "the main menu is the view's own menu";
    // The comparison covers the order of the entries as well as their texts, so an added or moved
    // entry fails here.
    EXPECT_EQ(itemTexts(menu), (std::vector<std::string>{"Modify Scene...", "Open Setup Dialog...", "About..."}));

    pumpFor(100);  // the menu's window reaches the server
    clickAt(centreOnScreen(itemNamed(menu, "Modify Scene...")));
    // waitForWindow wants exactly one open window of the class, so a second scene browser would
    // fail this too.
    const auto browser = waitForWindow<KelMainBrowser>();
    ASSERT_TRUE(browser) << "\"Modify Scene...\" opened no scene browser";
    EXPECT_EQ(browser->getTitle(), "Scene Browser:");
    EXPECT_EQ(browser->getName(), "KelControl.extraWindow");
    const auto bounds = browser->getWindowBounds();
    EXPECT_EQ(bounds.getWidth(), 800);
    EXPECT_EQ(bounds.getHeight(), 400);
    ASSERT_TRUE(browser->getController());
    // The browser was handed the view: its sections are there.
    std::vector<unsigned int> sections;
    browser->getColumnBrowser()->getChildren(browser->getColumnBrowser()->getRootNode(), sections);
    EXPECT_FALSE(sections.empty());
    screenshot(capture::nativeWindowId(browser), "scene-browser-from-menu.png");

    // Gives work the browser has queued 150 ms to run before the close, so the check below is
    // about a settled browser.
    pumpFor(150);
    browser->close();
    ASSERT_TRUE(closes(browser));
    // The marker set at the top survives the close. A browser opened with showSceneBrowser
    // overwrites it, as the next test checks.
    EXPECT_EQ(kel::scripts::SceneBrowserSelection::get(), "left alone") << "the menu's browser remembers no selection";

    // The same menu comes again; its other entries open the setup window and About.
    const auto choose = [&](const std::string& entry) {
        // An ASSERT in this lambda leaves just the lambda. The test goes on, and the wait for the
        // window then reports the missing result.
        clickAt(emptyCircuit(), 3);
        ASSERT_TRUE(pumpUntil([&] { return control()->getCurrentPopup() && control()->getCurrentPopup()->isPopupVisible(); }));
        // The second right click shows the same menu object, not a rebuilt one.
        EXPECT_EQ(control()->getCurrentPopup(), menu);
        pumpFor(100);
        clickAt(centreOnScreen(itemNamed(menu, entry)));
    };
    choose("Open Setup Dialog...");
    const auto setup = waitForWindow<kc::SetupWindow>();
    ASSERT_TRUE(setup) << "\"Open Setup Dialog...\" opened no setup window";
    setup->close();
    ASSERT_TRUE(closes(setup));
    choose("About...");
    // About stays open here; the fixture's TearDown closes whatever windows are left.
    EXPECT_TRUE(waitForWindow<kc::About>()) << "\"About...\" opened no About window";
}

TEST_F(CircuitWindows, theSceneBrowserSelectsTheGivenPathAfterItOpensAndRemembersTheSelectionWhenItCloses)
{
    // `path` is what showSceneBrowser is given, `selected` what the browser must end up with. An
    // unknown last part leaves the known part selected: "Main Scene/no such entry" gives "Main
    // Scene". An empty path selects nothing.
    struct Case {
        std::string path;
        std::string selected;
    };
    const std::vector<Case> cases{
        {"Main Scene/Plugins", "Main Scene/Plugins"},
        {"Main Scene/no such entry", "Main Scene"},
        {"", ""},
    };
    for (const auto& [path, selected] : cases) {
        SCOPED_TRACE("path \"" + path + "\"");
        // A value no case expects, so the last check passes only if closing wrote the selection.
        // That includes the third case, where "stale" must give way to the empty string.
        kel::scripts::SceneBrowserSelection::set("stale");
        control()->showSceneBrowser(view, path);
        const auto browser = waitForWindow<KelMainBrowser>();
        ASSERT_TRUE(browser) << "no scene browser";
        const auto columns = browser->getColumnBrowser();
        // An empty selection is also the state before the delayed selection runs, so waiting for
        // it would succeed at once and prove nothing. A fixed pause takes the place of the wait.
        if (selected.empty())
            pumpFor(250);  // past the delayed selection: still nothing selected
        else
            ASSERT_TRUE(pumpUntil([&] { return columns->getSelectionPathString('/') == selected; }, 2000))
                << "selected \"" << columns->getSelectionPathString('/') << "\"";
        EXPECT_EQ(columns->getSelectionPathString('/'), selected);
        if (path == "Main Scene/Plugins")
            screenshot(capture::nativeWindowId(browser), "scene-browser-main-scene-plugins.png");
        browser->close();
        // The window must be gone before the next turn, since waitForWindow gives up when two
        // scene browsers are open, and the remembered selection is read after the close.
        ASSERT_TRUE(closes(browser));
        EXPECT_EQ(kel::scripts::SceneBrowserSelection::get(), selected);
    }
}

TEST_F(CircuitWindows, theSceneBrowserAddsThroughTheCircuitAndAShellModuleAsksWhichPlugin)
{
    control()->showSceneBrowser(view, "");
    const auto browser = waitForWindow<KelMainBrowser>();
    ASSERT_TRUE(browser);
    auto controller = std::dynamic_pointer_cast<kc::KelMainBrowserCtrl>(browser->getController());
    ASSERT_TRUE(controller);
    // Both calls go through the browser's own controller, the way its buttons would reach the
    // circuit, and the results are then looked for in the view.
    controller->addProcessor("internal.Volume");
    controller->addHostKnob(5);

    const auto map = kel::gui::getViewModelMapForComponent(view);
    const auto graph = kel::gui::getModelControllerForComponent(view);
    std::shared_ptr<kel::processing::IProcessor> volume;
    std::shared_ptr<kel::processing::IParameter> knob;
    // Walks the components placed in the view and asks the circuit for the model paired with each,
    // so a component drawn without its model doesn't count.
    for (const auto& child : view->getContentPanel()->getComponents()) {
        const auto component = std::dynamic_pointer_cast<kc::KelComponent>(child.get());
        if (!component)
            continue;
        const auto model = kel::gui::getBrowserCircuit()->findModel(view, component);
        if (std::dynamic_pointer_cast<kc::KelProcessorNode>(component) && !volume)
            volume = std::dynamic_pointer_cast<kel::processing::IProcessor>(model);
        // Parameters named "Gain" are passed over. Another one counts as the knob when its model
        // is the very object the graph returns for host parameter 5, not merely one with an equal
        // value.
        if (std::dynamic_pointer_cast<kc::KelParameter>(component) && component->getName() != "Gain")
            if (auto parameter = std::dynamic_pointer_cast<kel::processing::IParameter>(model);
                parameter && parameter == graph->getHostParameter(5))
                knob = parameter;
    }
    EXPECT_TRUE(volume) << "no Volume paired in the view";
    EXPECT_TRUE(knob) << "no knob of host parameter 5";
    // Looks for part of the text, since the name of what was added stands in front of it.
    EXPECT_NE(browser->getStatusBar()->getLabel()->getText().find(" added to scene."), std::string::npos);

    ::processing::PluginInfo shell;
    shell.location = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingShell.so";
    shell.plugin_type = kel::processing::kFormatVst2;
    // The shell module holds several plug-ins, so createPlugin throws instead of returning a node,
    // and the caller has to find out which one is meant.
    EXPECT_THROW(kel::gui::getBrowserCircuit()->createPlugin(view, shell), ::processing::ShellPluginException);
}

TEST_F(CircuitWindows, detailsWindowsCloseWithTheirComponentAndWhenTheViewIsDeactivated)
{
    const auto volume = addVolume(view);
    ASSERT_TRUE(volume);
    const auto other = addVolume(view);

    control()->showProcessorDetails(view, volume);
    auto details = detailsWindowOf(volume);
    ASSERT_TRUE(details) << "no details window";
    screenshot(DefaultRootWindow(display), "processor-details.png");

    // The counter-check comes first: removing a component that has no details window must leave
    // this one open. After the volume is removed there would be nothing left to compare.
    control()->removeComponent(view, other);
    pumpFor(100);
    EXPECT_TRUE(details->isOpen()) << "another component's removal closed the window";
    control()->removeComponent(view, volume);
    EXPECT_TRUE(closes(details)) << "the details window outlived its processor";
    // Drops the test's own hold on the closed window, so it doesn't keep the object alive through
    // the second half.
    details.reset();

    // A connection's details and a scene browser both close when the editor stops showing the view.
    const auto circuit = kel::gui::getBrowserCircuit();
    // Two knobs are enough to make a connection: both are placed in the view before connect()
    // joins them.
    auto first = std::dynamic_pointer_cast<kc::KelNode>(circuit->createFreeKnob(view));
    auto second = std::dynamic_pointer_cast<kc::KelNode>(circuit->createFreeKnob(view));
    circuit->placeComponent(view, first);
    circuit->placeComponent(view, second);
    const auto link = control()->connect(view, first, second);
    ASSERT_TRUE(link);
    control()->showConnectionDetails(view, link);
    const auto linkDetails = waitForWindow<kc::KelConnectionBrowser>();
    ASSERT_TRUE(linkDetails);
    EXPECT_EQ(linkDetails->getTitle(), link->getName() + " details");
    control()->showSceneBrowser(view, "");
    // Details browsers are browser windows too: the connection's and the scene browser make two.
    ASSERT_TRUE(pumpUntil([] { return openWindows<KelMainBrowser>().size() == 2; })) << "no scene browser";
    // Weak references, so the test doesn't keep the windows alive; closes() takes a window that is
    // freed as closed.
    std::vector<std::weak_ptr<tc::Window>> extra;
    for (const auto& window : openWindows<KelMainBrowser>())
        extra.push_back(window);
    ASSERT_EQ(extra.size(), 2u) << "the connection's details and the scene browser";
    // An event of another kind goes through the same channel first, which shows that the closing
    // below depends on the deactivation and not on view events in general.
    view->fireViewEvent(kc::KelCircuidViewEvent::kLoaded, nullptr);
    pumpFor(100);
    EXPECT_EQ(openWindows<KelMainBrowser>().size(), 2u) << "an event other than deactivation closed a window";
    view->notifyDeactivated();
    for (const auto& window : extra)
        EXPECT_TRUE(closes(window)) << "a browser stayed open after the view was deactivated";
}

/// The row of `column` showing `text` in a browser window, or -1.
int rowOf(const kc::KelColumnBrowser& window, int column, const std::string& text)
{
    // A missing column and a missing text both give -1, so callers can poll with this while the
    // columns are still being built. Names must match in full, and with duplicates the first row
    // wins.
    const auto list = window.getColumnBrowser()->getColumnView()->getList(column);
    if (!list)
        return -1;
    // The qualified name picks the getSize of the list's model base, which bounds the row index.
    for (int i = 0; i < list->kc::KelBrowser::ListType::Model::getSize(); ++i)
        if (list->getElementAt(i).data.name == text)
            return i;
    return -1;
}

TEST_F(CircuitWindows, aDetailsWindowListsAPluginsNamedProgramsAndAClickOnOneAppliesIt)
{
    const auto node = addPluginNode(std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingPrograms.so");
    ASSERT_TRUE(node);
    const auto circuit = kel::gui::getBrowserCircuit();
    // From the node down to the running plug-in: the node's model is the adapter, the adapter
    // holds the plug-in, and its implementation gives the effect. Asking the effect itself shows
    // that a program reached the plug-in and not just the display.
    const auto adapter = std::dynamic_pointer_cast<kel::processing::PluginAdapter>(circuit->findModel(view, node));
    ASSERT_TRUE(adapter && adapter->getPlugin());
    const auto impl = std::dynamic_pointer_cast<kel::processing::VSTPluginImpl>(adapter->getPlugin()->getImpl());
    ASSERT_TRUE(impl);
    const auto effect = impl->getEffect();

    control()->showProcessorDetails(view, node);
    const auto details = waitForWindow<kc::KelProcessorBrowser>();
    ASSERT_TRUE(details);
    pumpFor(200);
    // Real clicks: the component's tree, its "presets" folder, then "Half".
    const auto clickRow = [&](int column, const std::string& text) {
        // Clicks the row showing `text` in `column`, waiting for it first; false when it doesn't
        // appear in time. Each click fills the next column, so the calls below must go 0, 1, 2.
        const auto list = details->getColumnBrowser()->getColumnView()->getList(column);
        if (!pumpUntil([&] { return rowOf(*details, column, text) >= 0; }))
            return false;
        pumpFor(400);  // the columns slide into place
        // Looked up again after the pause, so that the cell's bounds belong to where the row is
        // now.
        const int row = rowOf(*details, column, text);
        const auto cell = list->getCellBounds(row, row);
        // 20 pixels in from the cell's left edge and at half its height: a cell at x 0, y 16 and
        // 16 high is clicked at (20, 24), turned into screen coordinates.
        clickAt(list->convertPointToScreen(Point2D(cell.getX() + 20, cell.getY() + cell.getHeight() / 2)));
        return true;
    };
    ASSERT_TRUE(clickRow(0, node->getName() + " parameters")) << "no parameters node";
    ASSERT_TRUE(clickRow(1, "presets")) << "no presets folder";
    std::vector<std::string> names;
    // The names are gathered in the order of this list, so the comparison checks that all three
    // are present, not how the column sorts them.
    for (const auto& name : {"Soft", "Half", "Loud"})
        if (rowOf(*details, 2, name) >= 0)
            names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Soft", "Half", "Loud"}));
    ASSERT_TRUE(clickRow(2, "Half"));
    // 0.25 has an exact binary form, so comparing floats with == is sound here.
    EXPECT_TRUE(pumpUntil([&] { return effect->getParameter(effect, 0) == 0.25f; })) << "the program was not applied";
    EXPECT_EQ(details->getStatusBar()->getLabel()->getText(), "set Half.");
    kel::processing::ModelObject::ParameterList parameters;
    // The adapter's own parameters must have followed the program change: the first shows the
    // value the effect holds, and its text has three decimals.
    adapter->getParameters(".", parameters);
    ASSERT_GE(parameters.size(), 2u);
    EXPECT_EQ(parameters[0]->getValue(), 0.25f);
    EXPECT_EQ(parameters[0]->getDisplay(), "0.250");
    screenshot(DefaultRootWindow(display), "details-presets.png");
}

TEST_F(CircuitWindows, aScriptPluginsNodeMenuShowsItsDetailsAndTogglesItsEditorInThePlainWindowForm)
{
    ::processing::PluginInfo info;
    info.location = CORVANE_DIST_DIR "/scripts/gain.lua";
    info.plugin_type = kel::processing::kFormatLua;
    const auto circuit = kel::gui::getBrowserCircuit();
    kc::KelProcessorNode::Ptr node;
    {
        // The node has to be created and added while `plain` lives. Its destructor puts the style
        // back at the end of this block, also when the ASSERT leaves early, so later nodes get
        // their usual look.
        const PlainNodes plain;
        node = std::dynamic_pointer_cast<kc::KelProcessorNode>(circuit->createPlugin(view, info));
        ASSERT_TRUE(node);
        circuit->addNode(view, node);
    }
    // A newly added node comes selected. The selection is hidden before the real clicks at the
    // node's centre that follow.
    view->getSelection()->setVisible(false);
    pumpFor(100);
    const auto adapter = std::dynamic_pointer_cast<kel::processing::IPluginAdapter>(circuit->findModel(view, node));
    ASSERT_TRUE(adapter && adapter->isScript());
    ASSERT_EQ(itemTexts(node->getComponentPopupMenu()),
              (std::vector<std::string>{"remove", "show details...", "open/close editor..."}));

    // An ASSERT inside a helper returns from the helper alone; this wrapper makes its failure end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(showDetailsThroughTheMenu(node));

    ASSERT_NO_FATAL_FAILURE(toggleEditorThroughTheMenu(node));
    // Allows 5 s in place of the default 3 s for the editor window.
    auto editor = waitForWindow<kc::KelPluginEditor>(5000);
    ASSERT_TRUE(editor) << "\"open/close editor...\" opened no editor";
    EXPECT_EQ(editor->getTitle(), node->getName() + " editor");
    // The script's log view is one of our components: the window paints it, no bridge window in it.
    EXPECT_FALSE(editor->doesNotPaint());
    EXPECT_EQ(editor->getParentWindow(), frame);
    const auto controller = std::dynamic_pointer_cast<kc::KelPluginEditorCtrl>(editor->getEditorCtrl());
    ASSERT_TRUE(controller);
    // The window being open and the editor in it being open are separate states, so the controller
    // is asked too.
    EXPECT_TRUE(pumpUntil([&] { return controller->isEditorOpen(); }, 3000)) << "the script's editor did not open";
    pumpFor(300);
    screenshot(DefaultRootWindow(display), "script-plugin-editor-from-menu.png");

    // The same entry closes what it opened. It is chosen again through the menu, so the node must
    // still be reachable with the editor open.
    ASSERT_NO_FATAL_FAILURE(toggleEditorThroughTheMenu(node));
    EXPECT_TRUE(closes(editor)) << "the second \"open/close editor...\" left the editor open";
}

TEST_F(CircuitWindows, aboutClosesOnAClickIntoTheCircuit)
{
    control()->showAboutWindow(view);
    const auto about = waitForWindow<kc::About>();
    ASSERT_TRUE(about) << "no About window";
    screenshot(DefaultRootWindow(display), "about-over-circuit.png");
    // About lies centred over the circuit; the click goes beside it.
    clickAt(view->convertPointToScreen(Point2D(40, 40)));
    // (40, 40) is near the corner of the 800 by 600 window, far from its middle where About lies.
    // A click that landed on About itself would not test this.
    EXPECT_TRUE(closes(about)) << "a click into the circuit left About open";
}

TEST_F(CircuitWindows, buildersAndMenuActionsDoNothingForAViewThatIsGone)
{
    // Must be in place before any action runs, so that a message box is recorded in requests() and
    // the test can check that none was asked for.
    corvane::test::ScriptedDialogs::Scope dialogs;
    auto gone = kc::KelCircuidView::create();
    const auto menu = control()->createMainMenu(gone);
    EXPECT_NE(menu, control()->createMainMenu(gone)) << "every call builds a new menu";
    // Counted before the view goes, as the fixture's own window is open and the number is not
    // zero.
    const std::size_t before = tc::Window::getOpenWindows().size();
    gone.reset();
    // The menu outlives the test's reference to its view, and firing each entry must then do
    // nothing.
    for (const auto& child : menu->getComponents())
        if (auto item = std::dynamic_pointer_cast<tc::MenuItem>(child.get()))
            item->action();
    // With null arguments the builders return an empty pointer rather than a window.
    EXPECT_FALSE(kel::gui::createSceneBrowser(nullptr, nullptr));
    EXPECT_FALSE(kel::gui::createProcessorBrowserWindow(nullptr, nullptr));
    kel::gui::createAboutWindow(nullptr, nullptr);
    control()->showSceneBrowser(nullptr, "Main Scene");
    control()->showProcessorDetails(nullptr, nullptr);
    control()->togglePluginEditor(nullptr, nullptr);
    // Leaves time for a window or box that would open with a delay, before the count and the
    // requests are checked.
    pumpFor(150);
    EXPECT_EQ(tc::Window::getOpenWindows().size(), before) << "a window opened for a view that is gone";
    // The text after << is evaluated on failure alone, so front() isn't called on an empty list.
    EXPECT_TRUE(dialogs->requests().empty()) << "a box for a view that is gone: " << dialogs->requests().front().text;
}

}  // namespace
}  // namespace circuitwindows_test
