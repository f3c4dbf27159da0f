// The script plug-in's editor: the log view with its "reload script" button in the plug-in editor
// window, on an X server of the test's own. Old lines are replayed when it opens, new ones follow
// from any thread, the button (pressed with real X input) reloads the script, and the list keeps at
// most about 500 entries.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <cairo.h>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ScriptRig.h"
#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "gui/components/editors/KelPluginEditor.h"
#include "gui/components/editors/KelPluginEditorCtrl.h"
#include "gui/components/editors/KelScriptPluginEditor.h"
#include "processing/Plugin.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/PluginAdapter.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/com/events/PropertyChanged.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/lists/List.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "widgets/XGeometrySupport.h"

namespace {

using namespace corvane::test;
using kel::gui::components::KelPluginEditor;
using kel::gui::components::KelPluginEditorCtrl;
using kel::gui::components::KelScriptPluginEditor;
namespace tc = vardun::tavik::components;

using LogModel = KelScriptPluginEditor::LogList::Model;

// The list object is itself the model, so the cast needs no lookup. It dereferences getLogList(),
// which is null for an editor made without a window, so call this only for an editor that has its
// list.
LogModel& modelOf(const KelScriptPluginEditor& editor)
{
    return static_cast<LogModel&>(*editor.getLogList());
}

// Copies the entries out, so a result taken earlier stays as it was and can be compared with the
// list after more events have run.
std::vector<std::string> entriesOf(const KelScriptPluginEditor& editor)
{
    std::vector<std::string> entries;
    const auto& model = modelOf(editor);
    for (int i = 0; i < model.getSize(); ++i)
        entries.push_back(model.getElementAt(i));
    return entries;
}

// Matches part of an entry, since a log line can carry a prefix such as "[INFO] ". An entry that
// holds the text twice still counts once.
std::size_t countContaining(const std::vector<std::string>& entries, const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [&](const std::string& entry) {
        return entry.find(text) != std::string::npos;
    }));
}

// Gives each test its own X server, a script folder named after the process, and helpers that
// build the node and open its editor window. SetUp leaves node and window empty; a test calls
// makeNode() before openWindow(), because the controller is given the adapter made there.
class ScriptEditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once, yet TearDown still runs, which is why it tests
        // window and display before using them.
        if (!server.ok())
            GTEST_SKIP() << "no private X server: " << server.error();
        // The editor's look and feel reads the module's settings and images.
        static const bool started = [] {
            // Runs once per process, from the initializer of a function-local static; later tests
            // find the module already started.
            com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
            return true;
        }();
        ASSERT_TRUE(started);
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        tc::RedrawManager::installResolver();
        tc::WindowToolkit::getDefaultToolkit()->startTimerPump();
        folder = std::filesystem::temp_directory_path() / ("corvane-script-editor-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The window goes first, and the pumping lets work still queued by the close run while the
        // adapter and node exist. The display connection is closed after them.
        if (window && window->isOpen())
            window->close();
        window.reset();
        pumpFor(80);
        adapter.reset();
        node.reset();
        if (display != nullptr)
            XCloseDisplay(display);
        std::filesystem::remove_all(folder);
    }

    /// A script plug-in node whose lcInit logs "lcInit ran", as the circuit makes one.
    void makeNode()
    {
        const auto path = folder / "logging.lua";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before createPlugin is given its path.
        std::ofstream(path) << stereoScript("function lcInit() kel.plug:log('lcInit ran') end\n"
                                            "function lcProcess(n) end\n",
                                            "logging");
        node = kel::processing::ModelFactory::instance().createPlugin<kel::processing::Plugin>(
            "kel.processing.lua.Plugin('" + path.string() + "')", hostInfo);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller has
        // to check HasFatalFailure() before it uses node.
        ASSERT_TRUE(node);
        ASSERT_TRUE(node->hasEditor());
        adapter = kel::processing::PluginAdapter::create();
        adapter->setProcessor(node);
    }
    /// The plug-in editor window as the circuit controller opens one for a script plug-in.
    void openWindow()
    {
        // May be called again once the earlier window is closed: window and controller are then
        // replaced, while adapter and node carry over. The controller gets its plug-in before the
        // window gets the controller, and the window is opened last.
        window = KelPluginEditor::create(tc::Window::Ptr(), false);
        window->setTitle("logging editor");
        window->setWindowBounds(vardun::tavik::Rectangle(20, 20, KelEditorSize.first, KelEditorSize.second));
        controller = KelPluginEditorCtrl::create();
        controller->setPlugin(adapter);
        window->setEditorCtrl(controller);
        window->open();
    }
    /// The log view the plug-in made for its open editor.
    std::shared_ptr<KelScriptPluginEditor> editorIn() const
    {
        // Gives null both when the implementation is not a LuaImpl and when it has no editor at
        // the moment, so it can be polled while a window opens or closes.
        const auto impl = std::dynamic_pointer_cast<kel::processing::LuaImpl>(node->getImpl());
        return impl ? std::dynamic_pointer_cast<KelScriptPluginEditor>(impl->getEditor()) : nullptr;
    }

    // Used for the window bounds and as the one size the "editor size" event is expected to
    // report.
    static constexpr std::pair<int, int> KelEditorSize{730, 300};
    // Must stay declared above override, which is built from its name. Members are destroyed in
    // reverse order, so the override ends before the server does.
    PrivateXServer server{"800x600x24"};
    DisplayOverride override{server.name()};
    Display* display = nullptr;
    std::filesystem::path folder;
    std::shared_ptr<FakeHostInfo> hostInfo = std::make_shared<FakeHostInfo>(44100.0f, 64);  // the plug-in holds it weakly
    std::shared_ptr<kel::processing::Plugin> node;
    std::shared_ptr<kel::processing::PluginAdapter> adapter;
    KelPluginEditor::Ptr window;
    KelPluginEditorCtrl::Ptr controller;
};

TEST_F(ScriptEditorWindow, opensWithTheOldLinesAndTheReloadButtonStartsTheScriptAgain)
{
    makeNode();
    if (HasFatalFailure())
        return;
    // Logged while no editor exists, so the line can reach the list only by being replayed.
    node->getImpl()->execute("kel.plug:log('before the editor')");
    std::vector<std::pair<int, int>> sizes;
    // The connection is scoped and declared after sizes, so it is cut before the vector its
    // handler writes to is destroyed.
    const boost::signals2::scoped_connection sizeWatch = node->getImpl()->PropertySender::addEventListener(
        [&](void*, const vardun::com::events::PropertyChanged& event) {
            // The event's value is a pair of sizes, old then new; the second is recorded.
            std::pair<std::pair<int, int>, std::pair<int, int>> change;
            if (event.getName() == "editor size" && event.getValues(change))
                sizes.push_back(change.second);
        });


    openWindow();
    ASSERT_TRUE(pumpUntil([&] { return controller->isEditorOpen() && editorIn(); }, 3000)) << "the editor did not open";
    EXPECT_FALSE(controller->getIdleTimer()) << "a script plug-in's editor needs no idle calls";
    // Comparing the whole vector also checks the count: one opening reports its size exactly once.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{KelEditorSize}));
    const auto editor = editorIn();
    // Waiting for exactly one match would time out if the replay added the line twice.
    ASSERT_TRUE(pumpUntil([&] { return countContaining(entriesOf(*editor), "before the editor") == 1; }, 3000))
        << "the old lines were not replayed";
    EXPECT_EQ(countContaining(entriesOf(*editor), "[INFO] lcInit ran"), 1u);
    EXPECT_EQ(editor->getReloadButton()->getText(), "reload script");

    // A line from another thread reaches the list through the window thread.
    std::thread([this] { node->getImpl()->execute("kel.plug:log('from elsewhere')"); }).join();
    // The thread is already joined, so execute() has returned; what is still awaited is the
    // delivery of the line, which happens while this thread pumps.
    EXPECT_TRUE(pumpUntil([&] { return countContaining(entriesOf(*editor), "from elsewhere") == 1; }, 3000));

    // The button, pressed with the server's pointer, starts the script again: lcInit logs once more.
    const auto button = editor->getReloadButton();
    ASSERT_TRUE(pumpUntil([&] { return button->isShowing() && button->getWidth() > 0; })) << "the button never showed";
    const auto native = reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle());
    // Sizing the content pane moves the frame far above the screen (the window toolkit's size
    // change, seen with other plug-in editors too): put it back where the pointer can reach it.
    const auto onScreen = [&] {
        // Checks first and moves second: after asking for new bounds it returns false, so success
        // is reported only by a later poll that reads 20, 20 from the server itself.
        int x = -1, y = -1;
        if (widgets_test::serverWindowOrigin(display, native, x, y) && x == 20 && y == 20)
            return true;
        window->setWindowBounds(vardun::tavik::Rectangle(20, 20, KelEditorSize.first, KelEditorSize.second));
        return false;
    };
    ASSERT_TRUE(pumpUntil(onScreen)) << "the editor's window did not come back on screen";
    pumpFor(300);
    // Checked a second time after a pause, because the move off the screen can arrive after the
    // first check has passed.
    ASSERT_TRUE(pumpUntil(onScreen)) << "the editor's window left the screen again";
    pumpFor(100);
    // The middle of the button in screen coordinates: for a button of 100 by 20 that is its own
    // point (50, 10), converted.
    const auto at = button->convertPointToScreen(vardun::tavik::Point2D(button->getWidth() * 0.5, button->getHeight() * 0.5));
    ASSERT_EQ(widgets_test::movePointer(display, int(at.x), int(at.y)), native) << "the pointer is not over the editor";
    pumpFor(30);
    // Press and release are separate events with pumping between them, so the toolkit handles the
    // press before the release arrives.
    widgets_test::pointerButton(display, 1, true);
    pumpFor(30);
    widgets_test::pointerButton(display, 1, false);
    // Two, not one: the reload keeps the line of the first start and adds another.
    EXPECT_TRUE(pumpUntil([&] { return countContaining(entriesOf(*editor), "[INFO] lcInit ran") == 2; }, 3000))
        << "the reload did not run lcInit again:\n" << ::testing::PrintToString(entriesOf(*editor));
    pumpFor(100);
    // Indexes start at 0, so the last entry is size - 1; seeing it there shows that the list
    // scrolled down with the new lines.
    EXPECT_EQ(editor->getLogList()->getLastVisibleIndex(), modelOf(*editor).getSize() - 1)
        << "the last line is not shown";
    // Waits until the server has handled this connection's requests before the root window, and so
    // the whole screen, is captured.
    XSync(display, False);
    const auto shot = capture::captureWindow(display, DefaultRootWindow(display));
    ASSERT_TRUE(shot);
    const std::filesystem::path shots(CORVANE_SCREENSHOT_DIR);
    std::filesystem::create_directories(shots);
    cairo_surface_write_to_png(shot->getCairoSurface(), (shots / "script_editor.png").c_str());

    // Closed, the editor hears nothing more; opened again, a new one gets every kept line.
    window->close();
    ASSERT_TRUE(pumpUntil([&] { return !controller->isEditorOpen(); })) << "the editor did not close";
    // The local editor pointer keeps the closed view alive, so its list can still be read and
    // compared after the next log line.
    const auto closedEntries = entriesOf(*editor);
    node->getImpl()->execute("kel.plug:log('while closed')");
    pumpFor(120);
    EXPECT_EQ(entriesOf(*editor), closedEntries);
    EXPECT_EQ(editorIn(), nullptr) << "the plug-in kept its editor after the close";
    window.reset();
    openWindow();
    ASSERT_TRUE(pumpUntil([&] { return controller->isEditorOpen() && editorIn(); }, 3000));
    const auto second = editorIn();
    EXPECT_TRUE(pumpUntil([&] { return countContaining(entriesOf(*second), "while closed") == 1; }, 3000));
    // Both starts are replayed, so the kept lines survive the reload as well as the closing of the
    // editor.
    EXPECT_EQ(countContaining(entriesOf(*second), "[INFO] lcInit ran"), 2u);
}

// Tests the log view alone in a plain frame, with no script, node or controller, so the lines in
// the list are just those a test appends.
class ScriptEditorLog : public ScriptEditorWindow {
protected:
    void SetUp() override
    {
        ScriptEditorWindow::SetUp();
        // A skip or fatal failure in the base SetUp returns from that call only; without this
        // check the frame would be created with no X server behind it.
        if (HasFatalFailure() || IsSkipped())
            return;
        frame = tc::FramedWindow::create(nullptr);
        frame->setWindowBounds(vardun::tavik::Rectangle(0, 0, 730, 300));
        editor = KelScriptPluginEditor::create(frame, vardun::tavik::Dimension(730, 300));
        frame->open();
        ASSERT_TRUE(pumpUntil([&] { return frame->isOpen(); })) << "the window did not open";
    }
    void TearDown() override
    {
        // The view is released before the frame it was created in, and the base TearDown comes
        // last because it pumps the remaining events and closes the display.
        editor.reset();
        if (frame)
            frame->close();
        frame.reset();
        ScriptEditorWindow::TearDown();
    }
    /// Fills the list with `count` entries "0", "1", ...
    void fill(int count)
    {
        // Builds a single text with no newline at its end, which would add an empty entry: fill(3)
        // appends "0\n1\n2" in one call.
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? "\n" : "") + std::to_string(i);
        editor->appendLines(text);
    }

    tc::FramedWindow::Ptr frame;
    std::shared_ptr<KelScriptPluginEditor> editor;
};

TEST_F(ScriptEditorLog, oneEntryPerLineAndTheOldestGoPast500)
{
    editor->appendLines("a\nb");
    EXPECT_EQ(entriesOf(*editor), (std::vector<std::string>{"a", "b"}));
    // Each append starts a new entry rather than continuing the last, and the empty text after a
    // final newline becomes an entry too.
    editor->appendLines("c\n");
    EXPECT_EQ(entriesOf(*editor), (std::vector<std::string>{"a", "b", "c", ""}));

    // One row gives the size before, the appended text, and the size and first entry expected
    // after. With 1000 entries, 251 go and 749 stay; the two new lines make 751, and "251" is now
    // first.
    struct Case {
        int before;
        const char* appended;
        int after;
        const char* first;
    };
    const Case cases[] = {
        {500, "x", 501, "0"},     // 500 is not more than 500: nothing goes
        {501, "x", 251, "251"},   // 251 go first, then the line comes
        {1000, "x\ny", 751, "251"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        modelOf(*editor).clear();
        fill(c.before);
        // Trimming looks at the size before the append. The list was just cleared, so even 1000
        // lines in one call all stay.
        ASSERT_EQ(modelOf(*editor).getSize(), c.before) << "one append adds every line, however many";
        editor->appendLines(c.appended);
        EXPECT_EQ(modelOf(*editor).getSize(), c.after);
        EXPECT_EQ(modelOf(*editor).getElementAt(0), c.first);
    }
    pumpFor(100);
    EXPECT_EQ(editor->getLogList()->getLastVisibleIndex(), modelOf(*editor).getSize() - 1)
        << "the last line is not shown";
}

TEST_F(ScriptEditorLog, linesPostedToAnEditorThatIsGoneAreDropped)
{
    // appendLog posts the lines for later, unlike appendLines, whose entries the other test reads
    // straight after the call.
    editor->appendLog("kept\nlines");
    ASSERT_TRUE(pumpUntil([&] { return modelOf(*editor).getSize() == 2; })) << "the posted lines did not come";
    std::weak_ptr<KelScriptPluginEditor> gone = editor;
    // Nothing is pumped between this post and the reset, so the work is still queued when the
    // editor goes.
    editor->appendLog("never shown");
    editor.reset();
    // Shows that the queued work does not own the editor; a strong reference in it would keep the
    // editor alive here.
    EXPECT_TRUE(gone.expired());
    pumpFor(150);  // the posted work comes due and finds no editor
    // An editor made without a window has nothing to show.
    const auto bare = KelScriptPluginEditor::create(nullptr, vardun::tavik::Dimension(730, 300));
    EXPECT_EQ(bare->getLogList(), nullptr);
    EXPECT_EQ(bare->getReloadButton(), nullptr);
}

}  // namespace
