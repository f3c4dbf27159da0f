// The editor object of a real plug-in instance (the effect build's wrapper) in a parent window that
// the test plays host with, on an X server of the test's own: the nested window, the shown view and
// its layout kept across a close, failed openings, the window thread, a parent the host destroyed,
// size requests and stored views that cannot be read.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "editor/Screen.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "gui/components/circuit/ui/svg/KelSvgComponentUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "gui/components/circuit/view/KelStatusBar.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvaneEditor.h"
#include "scripts/IScriptEditor.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "support/ScriptedDialogs.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace {

using namespace corvane::test;
using kel::gui::components::CorvaneEditor;
using kel::gui::components::KelCircuidView;
using kel::gui::components::KelComponent;
using kel::gui::components::ViewIsReadyEvent;
using vardun::tavik::Point2D;
namespace vst2 = platform::vst2;

using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

/// What the host was asked: the size requests, and whether it says it can do "sizeWindow".
struct HostAnswers {
    // False by default, so a test that leaves it alone plays a host that answers 0 to the
    // "sizeWindow" question. Only the size-request test sets it, and it does so while the editor
    // is closed.
    bool canSizeWindow = false;
    std::vector<std::pair<int, int>> sizeRequests;
};
// The callback is a plain function with no place for a test's own data, so the running test hands
// its answers over through this pointer. SetUp points it at the fixture's member and TearDown
// clears it; while it is null the callback answers 0 to everything but the version question.
HostAnswers* g_answers = nullptr;

// All instances in these tests share this callback, and it ignores which effect is calling, so
// requests from two instances would end up in the same list.
std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float)
{
    switch (opcode) {
    case vst2::audioMasterVersion: return vst2::kVstVersion;
    case vst2::audioMasterCanDo:
        // The null checks have to come before the comparison, because building a std::string from
        // a null pointer is undefined. Any capability other than "sizeWindow" gets 0.
        return g_answers != nullptr && g_answers->canSizeWindow && ptr != nullptr &&
               std::string(static_cast<const char*>(ptr)) == "sizeWindow";
    case vst2::audioMasterSizeWindow:
        if (g_answers == nullptr)
            return 0;
        // The width travels in index and the height in value, so a request for 640 by 480 is
        // stored as the pair (640, 480). The 1 returned afterwards tells the plug-in that the host
        // took the request.
        g_answers->sizeRequests.emplace_back(index, int(value));
        return 1;
    default: return 0;
    }
}

/// A circuit component of a class that no view state knows.
class UnknownComponent : public KelComponent {
public:
    static std::shared_ptr<UnknownComponent> create() { return createComponent<UnknownComponent>(); }

protected:
    // The constructor is protected, so this friendship is what lets the base class's creation code
    // call it; objects are meant to come from create().
    friend class vardun::tavik::components::AComponent;
    UnknownComponent() = default;
};

int g_hostXErrors = 0;
// Matches Xlib's handler signature. It only counts and returns, whereas Xlib's default handler
// would end the whole test program on the first error. Xlib ignores the return value.
int countHostXError(Display*, XErrorEvent*)
{
    ++g_hostXErrors;
    return 0;
}

/// The circuit components of the shown view with their places on the content panel.
std::vector<std::pair<std::string, Point2D>> layoutOf(const KelCircuidView& view)
{
    // The places keep the panel's order, and tests compare whole vectors, so a reopened view must
    // match in order as well as in names and locations.
    std::vector<std::pair<std::string, Point2D>> places;
    // Children that are not circuit components fail the cast and are passed over. The selection is
    // itself a child of the panel but no part of the circuit, so it is left out by comparing
    // object addresses.
    for (const auto& reference : view.getContentPanel()->getComponents())
        if (auto component = std::dynamic_pointer_cast<KelComponent>(reference.get()))
            if (static_cast<const void*>(component.get()) != static_cast<const void*>(view.getSelection().get()))
                places.emplace_back(component->getName(), component->getLocation());
    return places;
}

// Each test gets a new X server, a host window and an opened plug-in instance, but the editor is
// still closed when the test body starts. Module start-up and the settings are shared by the whole
// process, so whatever a test changes there lasts until something sets it again.
class EditorObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp at once, and GoogleTest still calls TearDown. That is why
        // TearDown checks the editor and the display for null before using them.
        if (!server.ok())
            GTEST_SKIP() << "no private X server: " << server.error();
        // A function-local static runs its initialiser once per process, so the module is started
        // by the first test that has a server and not again for later ones.
        static const bool started = [] {
            com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
            return true;
        }();
        (void)started;
        vardun::tavik::components::RedrawManager::installResolver();
        toolkit()->startTimerPump();
        // Other tests in this program change these two values, so they are put back to 800 by 600
        // here; the window sizes and entry positions expected below depend on them.
        com::Settings::instance().setInt("editorWidth", 800);
        com::Settings::instance().setInt("editorHeight", 600);
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        parent = makeParent(0, 0, 800, 600);
        // Set before the instance is made, so that a question asked during construction or open()
        // already finds the answers.
        g_answers = &answers;
        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        editor = dynamic_cast<CorvaneEditor*>(instance->getEditor());
        ASSERT_NE(editor, nullptr);
        readyConnection = editor->addEventListener([this](void*, const ViewIsReadyEvent&) { ++readyEvents; });
    }
    // The order matters: the editor closes while its instance, the host's answers and the parent
    // window still exist. The listener is cut off next, then the pump runs whatever the close left
    // pending, and only then does the instance go. The answers are cleared after it, so calls
    // during its destruction still find them. Closing the display comes last and makes the X
    // server destroy the parent windows created through it.
    void TearDown() override
    {
        if (editor != nullptr)
            editor->close();
        readyConnection.disconnect();
        pumpFor(60);
        instance.reset();
        g_answers = nullptr;
        if (display != nullptr)
            XCloseDisplay(display);
    }
    static vardun::tavik::components::WindowToolkit* toolkit()
    {
        return vardun::tavik::components::WindowToolkit::getDefaultToolkit();
    }
    ::Window makeParent(int x, int y, int width, int height)
    {
        const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, unsigned(width),
                                                    unsigned(height), 0, 0, 0);
        XMapWindow(display, window);
        // Xlib buffers requests. Waiting for the server here makes sure the window exists before
        // its id is used through any other connection.
        XSync(display, False);
        return window;
    }
    // The handle is the X window's id carried in a pointer-sized value, not an address, so nothing
    // may dereference it.
    void* parentHandle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)); }

    // Members are built in this order and destroyed in reverse: the override needs the server's
    // name, and it has to be gone before the server is. Both exist before SetUp runs, so the
    // toolkit calls there already see the private display.
    PrivateXServer server{"1024x768x24"};
    DisplayOverride override{server.name()};
    Display* display = nullptr;
    ::Window parent = 0;
    HostAnswers answers;
    std::unique_ptr<Instance> instance;
    CorvaneEditor* editor = nullptr;
    int readyEvents = 0;
    boost::signals2::connection readyConnection;
};

TEST_F(EditorObject, theRectangleFollowsTheSettingsWithinTheirLimits)
{
    struct Case {
        int width, height, right, bottom;
    };
    // The first two sizes pass unchanged. The others are held to 100 at the low end and 8192 at
    // the high end, each side on its own: 50 by -3 becomes 100 by 100, and 9000 by 20000 becomes
    // 8192 by 8192. The editor stays closed throughout, so the rectangle must be available before
    // any window is.
    const Case cases[] = {{800, 600, 800, 600}, {1024, 700, 1024, 700}, {50, -3, 100, 100}, {9000, 20000, 8192, 8192}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        com::Settings::instance().setInt("editorWidth", c.width);
        com::Settings::instance().setInt("editorHeight", c.height);
        vst2::ERect* rect = nullptr;
        ASSERT_TRUE(editor->getRect(&rect));
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->right, c.right);
        EXPECT_EQ(rect->bottom, c.bottom);
    }
}

TEST_F(EditorObject, opensNestedInTheHostsWindowAndShowsTheSameCircuitAfterAClose)
{
    ASSERT_TRUE(editor->open(parentHandle()));
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(readyEvents, 1);
    auto children = childrenOf(display, parent);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(sizeOf(display, children[0]).width, 800);
    EXPECT_EQ(sizeOf(display, children[0]).height, 600);
    EXPECT_TRUE(editor->open(parentHandle())) << "a second open answers true";
    EXPECT_EQ(readyEvents, 1) << "and does nothing";
    EXPECT_EQ(childrenOf(display, parent).size(), 1u);

    auto view = editor->getMainView();
    ASSERT_TRUE(view);
    EXPECT_EQ(kel::processing::findPlugForComponent(view), static_cast<kel::processing::CorvanePlug*>(instance.get()));
    // One entry and one exit for the effect's one pair each: the rows of an 800 x 600 editor with
    // entries of radius 20, from the view position (5000, 5000).
    auto layout = layoutOf(*view);
    ASSERT_EQ(layout.size(), 2u);
    EXPECT_EQ(layout[0].first, "in 1");
    // One entry in a row 800 wide starts at 800/2 - 80/2 = 360, which gives x = 5000 + 360. The
    // exit below has the same x, and its y is 5000 + (600 - 40 - 60) = 5500.
    EXPECT_EQ(layout[0].second, Point2D(5360, 5000));
    EXPECT_EQ(layout[1].first, "out 1");
    EXPECT_EQ(layout[1].second, Point2D(5360, 5500));
    pumpFor(200);

    // The person moves the entry; the layout survives the close.
    for (const auto& reference : view->getContentPanel()->getComponents())
        if (auto component = std::dynamic_pointer_cast<KelComponent>(reference.get()); component && component->getName() == "in 1")
            component->setLocation(Point2D(5100, 5200));
    // Taken again after the move, so the comparison with the reopened view expects "in 1" at
    // (5100, 5200) and would fail if the default layout came back.
    layout = layoutOf(*view);
    editor->close();
    EXPECT_FALSE(editor->isOpen());
    EXPECT_FALSE(editor->getMainView());
    // The test still holds the view here, so the lookup is made with a live object and shows that
    // the close itself removed the registration, not the view's destruction.
    EXPECT_EQ(kel::processing::findPlugForComponent(view), nullptr) << "the closed view is still registered";
    view.reset();
    EXPECT_TRUE(childrenOf(display, parent).empty()) << "our window outlives the close";
    EXPECT_FALSE(editor->getStoredViewState().empty());
    editor->close();  // closing a closed editor does nothing

    ASSERT_TRUE(editor->open(parentHandle()));
    EXPECT_EQ(readyEvents, 2);
    EXPECT_TRUE(editor->getStoredViewState().empty()) << "the stored state is used once";
    ASSERT_TRUE(editor->getMainView());
    EXPECT_EQ(layoutOf(*editor->getMainView()), layout);
    EXPECT_EQ(childrenOf(display, parent).size(), 1u);
}

// The switch's position lives in its ports' flags, kept with the view at a close: the reopened
// editor builds the ports with it, and nothing tells them again until the switch moves.
TEST_F(EditorObject, aSwitchOnItsSecondPortShowsThatPortMarkedWhenTheEditorOpensAgain)
{
    namespace gc = kel::gui::components;
    ASSERT_TRUE(editor->open(parentHandle()));
    auto view = editor->getMainView();
    ASSERT_TRUE(view);
    auto node = gc::getComponentFactory(view).getProcessorCreator("internal.OutputSwitch")(view);
    ASSERT_TRUE(node);
    kel::gui::getControlForComponent(view)->addNode(view, node);
    // The offset is added to the view position because locations are in content panel coordinates;
    // from a view position of (5000, 5000) the node lands at (5200, 5250).
    node->setLocation(view->getViewport()->getViewPosition() + Point2D(200, 250));
    node->layoutPorts();
    ASSERT_GE(node->getOutputPorts().size(), 2u);
    // Copied because the node is released before the close. The name is the only thing that links
    // the old node to the one found in the reopened view.
    const std::string name = node->getName();
    // What the switch's updater does when the switch routes through the second output.
    for (std::size_t i = 0; i < node->getOutputPorts().size(); ++i)
        node->getOutputPorts()[i]->setFlag(gc::KelIO::kActiveBit, i == 1);
    pumpFor(100);
    // Both references are dropped so that the test does not keep the old node and view alive
    // across the close; what is examined later must come from the stored state.
    node.reset();
    view.reset();
    editor->close();

    ASSERT_TRUE(editor->open(parentHandle()));
    view = editor->getMainView();
    ASSERT_TRUE(view);
    gc::KelProcessorNode::Ptr reopened;
    for (const auto& reference : view->getContentPanel()->getComponents())
        if (auto found = std::dynamic_pointer_cast<gc::KelProcessorNode>(reference.get()); found && found->getName() == name)
            reopened = found;
    ASSERT_TRUE(reopened) << "the reopened view has no " << name;
    const auto& ports = reopened->getOutputPorts();
    ASSERT_GE(ports.size(), 2u);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE("output " + std::to_string(i + 1));
        EXPECT_EQ(ports[i]->testFlag(gc::KelIO::kActiveBit), i == 1) << "the stored position was lost";
        // Checking the flag alone would not prove that the port is drawn correctly. From here the
        // test goes from the port's dual look to the look in use, then to its SVG scene graph, and
        // asks whether the mark is visible; that must hold for index 1 and for no other output.
        const auto dual = std::dynamic_pointer_cast<gc::ui::AKelDualUI>(ports[i]->getUI());
        ASSERT_TRUE(dual);
        const auto look =
            std::dynamic_pointer_cast<gc::ui::KelSvgComponentUI>(dual->getActiveUI());
        ASSERT_TRUE(look) << "the port is not drawn from the style's document";
        const auto graph = look->getImageComponent()->getSceneGraph();
        // The IO's SVG look shows the active state by this element (its header can't come in
        // beside Xlib's macros).
        const auto mark = graph->getElementById("#kel-io-active");
        ASSERT_TRUE(mark) << "the port's document has no active mark";
        EXPECT_EQ(graph->isVisible(mark), i == 1) << "the mark does not show the switch's position";
    }
}

TEST_F(EditorObject, aFailedOpeningShowsOneBoxLeavesNothingOpenAndTheNextOpeningWorks)
{
    // While this scope lives, message boxes are recorded and answered, so the failing open below
    // does not wait for a click.
    ScriptedDialogs::Scope dialogs;
    // An id the server never gave out: the nested window cannot be made.
    void* bogus = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x3fffff0));
    EXPECT_FALSE(editor->open(bogus));
    EXPECT_FALSE(editor->isOpen());
    EXPECT_FALSE(editor->getMainView());
    EXPECT_EQ(readyEvents, 0);
    const auto boxes = dialogs->requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    // rfind with position 0 tests for a prefix. Only the fixed start of the message is compared,
    // character by character, since the rest carries the cause of the failure.
    EXPECT_EQ(boxes[0].text.rfind("Could'nt create main view: ", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].kind, 2);

    EXPECT_TRUE(editor->open(parentHandle()));
    EXPECT_EQ(readyEvents, 1);
    EXPECT_EQ(childrenOf(display, parent).size(), 1u);
    // The count is still the one from the failed attempt, so the successful opening added no box
    // of its own.
    EXPECT_EQ(dialogs->requests().size(), 1u);
}

TEST_F(EditorObject, theWindowThreadIsTheOpeningThreadAndASecondThreadIsRefusedWhileWindowsExist)
{
    // No window of ours exists: another thread may open, and then it pumps.
    std::atomic<int> result{-1};
    std::thread other([&] {
        const bool opened = editor->open(parentHandle());
        for (int i = 0; i < 20; ++i)
            editor->idle();
        // Closed on the thread that opened it, which is the window thread for as long as the
        // windows exist. With them gone, the role is free and the test's thread can take it below.
        editor->close();
        result = opened ? 1 : 0;
    });
    other.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_TRUE(childrenOf(display, parent).empty());

    // Back on this thread (nothing is open again), then a second instance tries from another thread.
    ASSERT_TRUE(editor->open(parentHandle()));
    Instance second(&hostCallback);
    second.open();
    auto* secondEditor = dynamic_cast<CorvaneEditor*>(second.getEditor());
    ASSERT_NE(secondEditor, nullptr);
    const ::Window secondParent = makeParent(100, 100, 800, 600);
    // Here 1 stands for the expected refusal and 0 for an open that went through. The second
    // editor has its own instance and its own parent, so the refusal shows that the window thread
    // is one for the whole process and not one per editor.
    std::atomic<int> refused{-1};
    std::thread intruder([&] {
        refused = secondEditor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(secondParent))) ? 0 : 1;
    });
    intruder.join();
    EXPECT_EQ(refused.load(), 1);
    EXPECT_FALSE(secondEditor->isOpen());
    EXPECT_TRUE(childrenOf(display, secondParent).empty());
    second.close();
}

TEST_F(EditorObject, closingAfterTheHostDestroyedItsWindowKeepsTheHostsErrorHandlerQuiet)
{
    ASSERT_TRUE(editor->open(parentHandle()));
    pumpFor(100);
    g_hostXErrors = 0;
    // Xlib has one error handler per process, shared by all connections. The counting handler
    // therefore plays the host's, and would also see errors caused by the editor's requests unless
    // the editor keeps them away from it.
    auto* previous = XSetErrorHandler(&countHostXError);
    // Destroying a window destroys its children too, so the editor's nested window is already gone
    // when close() runs. The sync makes sure the server has done this first.
    XDestroyWindow(display, parent);
    XSync(display, False);
    EXPECT_NO_THROW(editor->close());
    pumpFor(100);
    XSync(display, False);
    EXPECT_EQ(g_hostXErrors, 0) << "our X errors reached the host's handler";
    XSetErrorHandler(previous);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_FALSE(editor->getEditorWindow());
    EXPECT_FALSE(editor->getStoredViewState().empty()) << "the state is kept even so";
}

TEST_F(EditorObject, aSizeRequestGoesToTheHostWhenItCanElseOurWindowAndItsParentTakeIt)
{
    // The host can: it gets the size, our windows are left to it.
    answers.canSizeWindow = true;
    ASSERT_TRUE(editor->open(parentHandle()));
    editor->getMainView()->setEditorSize(vardun::tavik::Dimension(640.6, 480.2));
    ASSERT_EQ(answers.sizeRequests.size(), 1u);
    // Fractions are cut off, not rounded: 640.6 arrives as 640, where rounding would give 641.
    EXPECT_EQ(answers.sizeRequests[0], std::make_pair(640, 480));
    XSync(display, False);
    // This host records the request without acting on it, so an unchanged width of 800 shows that
    // the plug-in did not resize the parent itself.
    EXPECT_EQ(sizeOf(display, parent).width, 800);
    editor->close();

    // The host cannot: our nested window and the host's window are resized.
    answers.canSizeWindow = false;
    ASSERT_TRUE(editor->open(parentHandle()));
    editor->getMainView()->setEditorSize(vardun::tavik::Dimension(500, 400));
    // Still the one request from the first half: a host that cannot size its window is not sent
    // another.
    EXPECT_EQ(answers.sizeRequests.size(), 1u);
    pumpFor(50);
    XSync(display, False);
    EXPECT_EQ(sizeOf(display, parent).width, 500);
    EXPECT_EQ(sizeOf(display, parent).height, 400);
    const auto children = childrenOf(display, parent);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(sizeOf(display, children[0]).width, 500);
    EXPECT_EQ(sizeOf(display, children[0]).height, 400);
}

TEST_F(EditorObject, storedViewsThatCannotBeReadOrWrittenGiveANewViewAndNeverLoseTheWindow)
{
    // Text that is no view state: a new view with its entries laid out and a warning in the status bar.
    editor->setStoredViewState("22 serialization::archive 19 0 0 garbage", 3);
    ASSERT_TRUE(editor->open(parentHandle()));
    auto view = editor->getMainView();
    ASSERT_TRUE(view);
    EXPECT_EQ(layoutOf(*view).size(), 2u);
    // The rejected text is reported in the view's status line and does not make the opening fail.
    // The stored state is empty afterwards, so the same bad text is not tried again.
    EXPECT_NE(view->getStatusMessage().find("could not be read"), std::string::npos) << view->getStatusMessage();
    EXPECT_TRUE(editor->getStoredViewState().empty());

    // A component whose class no view state knows: the close says so once, the windows still go and
    // the next opening starts with a new view.
    ScriptedDialogs::Scope dialogs;
    // The component is added to a view that is showing, so the trouble appears only when close()
    // tries to write the view's state.
    view->addAtZOrder(UnknownComponent::create(), 3.5f);
    view.reset();
    editor->close();
    const auto boxes = dialogs->requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("closing main view failed: ", 0), 0u) << boxes[0].text;
    EXPECT_FALSE(editor->isOpen());
    EXPECT_TRUE(childrenOf(display, parent).empty());
    ASSERT_TRUE(editor->open(parentHandle()));
    // Two places mean a new view with the effect's one entry and one exit; the unknown component
    // did not come back.
    EXPECT_EQ(layoutOf(*editor->getMainView()).size(), 2u);
}

TEST_F(EditorObject, theEditorsOwnFramedWindowHoldsItAndIsReused)
{
    editor->createMainWindow();
    // The editor need not be open when createMainWindow() returns, so the test pumps until it is,
    // within a bound.
    ASSERT_TRUE(pumpUntil([&] { return editor->isOpen(); }, 3000)) << "the framed window did not open the editor";
    auto mainWindow = editor->getMainWindow();
    ASSERT_TRUE(mainWindow);
    EXPECT_EQ(readyEvents, 1);
    // The frame takes the part of the host's window here: its native handle is an X window id, and
    // the editor must be its single child.
    const auto frame = reinterpret_cast<::Window>(mainWindow->getWindowImpl()->getNativeHandle());
    EXPECT_EQ(childrenOf(display, frame).size(), 1u);
    editor->close();
    EXPECT_TRUE(pumpUntil([&] { return !mainWindow->isOpen(); }, 2000)) << "closing the editor closes its framed window";
    editor->createMainWindow();
    ASSERT_TRUE(pumpUntil([&] { return editor->isOpen(); }, 3000));
    // The test has kept its pointer to the first framed window, so equality means that the same
    // object was opened again and not replaced.
    EXPECT_EQ(editor->getMainWindow(), mainWindow);
    EXPECT_EQ(readyEvents, 2);
}

TEST_F(EditorObject, theScriptFunctionsOpenAndCloseTheOwnWindowFromAnotherThreadThroughTheWindowThread)
{
    kel::scripts::IScriptEditor* scripted = dynamic_cast<kel::scripts::IScriptEditor*>(instance->getEditor());
    ASSERT_NE(scripted, nullptr) << "the script controller would not find the editor";
    // The thread is joined before the check, so the script's call has fully returned, yet the
    // editor is still closed because this thread has not pumped since. Only the pumping below
    // carries out the request; the close further down works the same way.
    std::thread([scripted] { scripted->openMainWindow(); }).join();
    EXPECT_FALSE(scripted->isOpen()) << "opened off the window thread";
    ASSERT_TRUE(pumpUntil([&] { return scripted->isMainWindowOpen() && scripted->isOpen(); }, 3000))
        << "the own window did not open";
    EXPECT_EQ(scripted->getMainView(), std::static_pointer_cast<vardun::tavik::components::AComponent>(editor->getMainView()));
    std::thread([scripted] { scripted->close(); }).join();
    EXPECT_TRUE(scripted->isOpen()) << "closed off the window thread";
    ASSERT_TRUE(pumpUntil([&] { return !scripted->isMainWindowOpen() && !scripted->isOpen(); }, 3000))
        << "the close did not reach the window thread";
    EXPECT_FALSE(scripted->getMainView());
}

TEST_F(EditorObject, theStartUpScriptRunsAfterAViewIsShownAndNeverAfterTheEditorClosed)
{
    const auto folder = std::filesystem::temp_directory_path() / ("corvane-editor-init-" + std::to_string(::getpid()));
    // Process ids are used again, so a folder left by an earlier run is cleared first; an old
    // runs.txt would spoil the count.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "scripts");
    // The install's styles, as a user's base folder has them: the editor opens in the default style
    // and shows no box. Should one come all the same, it is answered instead of waiting for a click.
    std::filesystem::create_directory_symlink(std::filesystem::path(CORVANE_DIST_DIR) / "styles", folder / "styles");
    ScriptedDialogs::Scope dialogs;
    const auto out = folder / "runs.txt";
    // Each run appends one "x", so the file's length is the number of runs. The path stands in
    // Lua's long brackets, where backslashes and quotes need no escaping.
    std::ofstream(folder / "scripts" / "corvane-init.lua")
        << "local f = assert(io.open([[" << out.string() << "]], 'a')) f:write('x') f:close()\n";
    struct Restore {
        std::filesystem::path folder;
        // A destructor is used because a failed ASSERT returns from the test early. The settings
        // go back to the install folder before the temporary one is deleted. The error-code
        // overload does not throw for file system errors, and remove_all deletes the styles link
        // itself without following it into the install.
        ~Restore()
        {
            com::Settings::instance().init(CORVANE_DIST_DIR);
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        }
    } restore{folder};
    com::Settings::instance().init(folder.string());
    const auto runs = [&out] {
        // If the script has not run there is no file; reading then fails quietly and the text
        // stays empty, which counts as no runs.
        std::ifstream in(out);
        std::string text;
        std::getline(in, text);
        return text;
    };

    // Closed before its time came: the posted script is dropped.
    ASSERT_TRUE(editor->open(parentHandle()));
    editor->close();
    pumpFor(300);
    EXPECT_EQ(runs(), "") << "the start-up script ran after the close";
    ASSERT_TRUE(editor->open(parentHandle()));
    EXPECT_TRUE(pumpUntil([&] { return runs() == "x"; }, 3000)) << "the start-up script did not run";
    // The wait above ends at the first "x", so pumping on gives a second run time to show up as
    // "xx".
    pumpFor(200);
    EXPECT_EQ(runs(), "x") << "one view shown, one run";
    for (const auto& box : dialogs->requests())
        ADD_FAILURE() << "a box: " << box.caption << " " << box.text;
}

TEST_F(EditorObject, twoInstancesOpenAndCloseTwentyTimesAndUnloadLeavingNoWindow)
{
    auto second = std::make_unique<Instance>(&hostCallback);
    second->open();
    auto* secondEditor = dynamic_cast<CorvaneEditor*>(second->getEditor());
    ASSERT_NE(secondEditor, nullptr);
    const ::Window secondParent = makeParent(100, 100, 800, 600);
    void* secondHandle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(secondParent));
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(editor->open(parentHandle()));
        ASSERT_TRUE(secondEditor->open(secondHandle));
        for (int i = 0; i < 3; ++i) {
            editor->idle();
            secondEditor->idle();
        }
        secondEditor->close();
        editor->close();
    }
    // The listener sits on the first editor only, so the count is 20 for 20 cycles, although 40
    // views were opened in all.
    EXPECT_EQ(readyEvents, 20);
    // The second instance goes with its editor open, as a host that skips the close does.
    ASSERT_TRUE(secondEditor->open(secondHandle));
    // The second editor is not closed by the test, so closing and destroying the instance must
    // remove its window. secondEditor came from that instance and is not used after this.
    second->close();
    second.reset();
    XSync(display, False);
    EXPECT_TRUE(childrenOf(display, secondParent).empty()) << "an unloaded instance left its window";
    EXPECT_TRUE(childrenOf(display, parent).empty());
}

// A plain test without the fixture: the layout is a static function that sets locations, so no
// display, window or plug-in instance is needed.
TEST(EditorLayout, entriesAndExitsFormCentredRowsSignedForSmallEditors)
{
    auto make = [](std::size_t n) {
        CorvaneEditor::ComponentList list;
        for (std::size_t i = 0; i < n; ++i) {
            // Entries stand in for the exits too, since only the number and the resulting
            // locations matter here.
            auto component = kel::gui::components::KelConcreteIO<kel::gui::components::ioTypes::Entry>::create();
            list.push_back(component);
        }
        return list;
    };
    struct Case {
        std::size_t inputs, outputs;
        double width, height;
        // Expected places are relative to the origin passed to layoutIOs, here (1000, 2000), which
        // the checks add back.
        std::vector<double> inputX, outputX;
        double outputY;
    };
    // step = 20 + 60 = 80; rows start at W/2 - 80 n / 2; outputs at H - 40 - 60.
    const Case cases[] = {
        {1, 1, 800, 600, {360}, {360}, 500},
        {0, 2, 800, 600, {}, {320, 400}, 500},
        {3, 0, 800, 600, {280, 360, 440}, {}, 500},
        {3, 1, 100, 100, {-70, 10, 90}, {10}, 0},
    };
    for (const auto& c : cases) {
        const auto inputs = make(c.inputs);
        const auto outputs = make(c.outputs);
        // With three inputs at width 800 the row starts at 400 - 120 = 280 and goes on to 360 and
        // 440. At width 100 it starts at 50 - 120 = -70, so a row wider than the editor runs past
        // both sides and is not clamped to 0. At height 100 the exits get 100 - 40 - 60 = 0, the
        // same row as the entries. An empty list on either side leaves the other row unaffected.
        CorvaneEditor::layoutIOs(inputs, outputs, 1000, 2000, c.width, c.height, 20);
        for (std::size_t i = 0; i < c.inputs; ++i) {
            EXPECT_EQ(inputs[i]->getLocation().x, 1000 + c.inputX[i]);
            EXPECT_EQ(inputs[i]->getLocation().y, 2000);
        }
        for (std::size_t j = 0; j < c.outputs; ++j) {
            EXPECT_EQ(outputs[j]->getLocation().x, 1000 + c.outputX[j]);
            EXPECT_EQ(outputs[j]->getLocation().y, 2000 + c.outputY);
        }
    }
}

}  // namespace
