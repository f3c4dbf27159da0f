// The view part of the state with the editor open, saved and loaded from a host thread while the
// test's thread is the window thread: the live view goes into the chunk and comes back in another
// instance's editor, the working map stays open, a box on the window thread holds nobody up, and a
// window thread that keeps the UI lock costs the chunk its live view, not the save; a host saving
// under its own lock and the window thread calling into that host do not wait for each other.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvaneEditor.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "vardun/com/dialogs/DialogBackend.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/UILock.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/geometry/Rectangle.h"
#include "viewstate/ViewStateRig.h"

namespace {

using namespace corvane::test;
using namespace corvane::test::viewstate;
using vardun::tavik::components::UILock;

using ViewStateThreads = ViewStateRig;

TEST_F(ViewStateThreads, aHostThreadSavesTheLiveViewAndAnotherInstanceShowsIt)
{
    open(0);
    open(1);
    addVolume(0, Point2D(5200, 5200));
    auto view0 = editors[0].editor->getMainView();
    const auto map0 = editors[0].instance->getViewModelMap();
    const auto pairsBefore = map0->size();
    const auto picture0 = pictureOf(*view0);
    ASSERT_GE(picture0.size(), 4u) << "entry, exit, node, its ports and knob";

    const Chunk chunk = onChunkThread([&] { return chunkOf(*editors[0].instance); });
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(countOf(chunk, "serialization::archive"), 2u) << "the chunk and the view archive inside it";
    EXPECT_FALSE(map0->isLocked()) << "a copy of the map was locked for the view archive";
    EXPECT_EQ(map0->size(), pairsBefore);
    EXPECT_EQ(editors[0].instance->getViewModelMap(), map0) << "the working map is back in its place";

    const auto answer = onChunkThread(
        [&] { return loadInto(*editors[1].instance, chunk); });
    ASSERT_EQ(answer, static_cast<std::int32_t>(chunk.size()));
    auto view1 = editors[1].editor->getMainView();
    ASSERT_TRUE(view1);
    EXPECT_NE(view1, view0);
    EXPECT_EQ(pictureOf(*view1), picture0);
    const auto map1 = editors[1].instance->getViewModelMap();
    EXPECT_FALSE(map1->isLocked()) << "the shown view paired its components again";
    EXPECT_EQ(map1->size(), pairsBefore);
    EXPECT_EQ(kel::processing::findPlugForComponent(view1),
              static_cast<kel::processing::CorvanePlug*>(editors[1].instance.get()));

    // What was read is a working circuit: the node comes out through the controller again.
    std::shared_ptr<kel::gui::components::KelProcessorNode> node;
    for (const auto& reference : view1->getContentPanel()->getComponents())
        if (auto found = std::dynamic_pointer_cast<kel::gui::components::KelProcessorNode>(reference.get()))
            node = found;
    ASSERT_TRUE(node);
    EXPECT_TRUE(map1->getModel(node)) << "the node is paired with the loaded graph's processor";
    kel::gui::getControlForComponent(view1)->removeComponent(view1, node);
    EXPECT_FALSE(map1->getModel(node));
}

TEST_F(ViewStateThreads, aViewLoadedWhileClosedIsSavedUnchangedAndShownAtTheOpening)
{
    open(0);
    addVolume(0, Point2D(5100, 5300));
    const auto picture0 = pictureOf(*editors[0].editor->getMainView());
    const Chunk chunk = onChunkThread([&] { return chunkOf(*editors[0].instance); });
    const auto viewText = chunk.substr(chunk.find("22 serialization::archive", 1));

    ASSERT_FALSE(editors[1].editor->isOpen());
    ASSERT_GT(onChunkThread([&] {
                  return loadInto(*editors[1].instance, chunk);
              }),
              0);
    const Chunk again = onChunkThread([&] { return chunkOf(*editors[1].instance); });
    EXPECT_NE(again.find(viewText.substr(0, viewText.find(" 0 0 0 0 0 "))), std::string::npos);
    EXPECT_EQ(again, chunk) << "saving before the opening writes the loaded state unchanged";

    open(1);
    auto view1 = editors[1].editor->getMainView();
    ASSERT_TRUE(view1);
    EXPECT_EQ(pictureOf(*view1), picture0);
    EXPECT_FALSE(editors[1].instance->getViewModelMap()->isLocked());
}

/// A box that stays up until the test lets it go (bounded), as a person reads it.
class HeldBox : public vardun::com::IDialogBackend {
public:
    int messageBox(const std::string&, const std::string&, int) override
    {
        std::unique_lock lock(m_mutex);
        m_up = true;
        m_changed.notify_all();
        m_released = m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_letGo; });
        m_up = false;
        return 0;
    }
    std::string selectDirectory(const std::string&, const std::string&) override { return {}; }
    std::string selectFile(const std::string&, const std::string&, bool) override { return {}; }
    bool inputText(const std::string&, std::string&) override { return false; }

    bool waitUntilUp()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_up; });
    }
    bool isUp()
    {
        std::lock_guard lock(m_mutex);
        return m_up;
    }
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }
    bool releasedByTest() const { return m_released; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_up = false;
    bool m_letGo = false;
    bool m_released = false;
};

TEST_F(ViewStateThreads, aSaveCompletesWhileAnErrorBoxIsUpOnTheWindowThread)
{
    open(0);
    addVolume(0, Point2D(5200, 5200));
    auto box = std::make_shared<HeldBox>();
    auto previous = vardun::com::setDialogBackend(box);
    std::promise<Chunk> saved;
    auto savedChunk = saved.get_future();
    std::thread host([&] {
        if (!box->waitUntilUp()) {
            saved.set_value({});
            return;
        }
        saved.set_value(chunkOf(*editors[0].instance));
        box->letGo();
    });
    {
        // A unit of UI work on the window thread (a menu action) that shows an "Error:" box.
        const UILock::Guard unit;
        int kind = 2;
        vardun::com::showMessageBox("Error:", "removing of in 1 failed: IO not removable", kind);
        EXPECT_EQ(UILock::heldLevels(), 1) << "the unit holds the lock again after the box";
    }
    host.join();
    vardun::com::setDialogBackend(previous);
    EXPECT_TRUE(box->releasedByTest()) << "the save ended while the box was up";
    const Chunk chunk = savedChunk.get();
    EXPECT_EQ(countOf(chunk, "serialization::archive"), 2u);
}

TEST_F(ViewStateThreads, aWindowThreadThatKeepsTheUILockCostsTheLiveViewNotTheSave)
{
    open(0);
    addVolume(0, Point2D(5200, 5200));
    const auto picture0 = pictureOf(*editors[0].editor->getMainView());
    // The layout the editor wrote at its last close: what the project keeps when the live view is out
    // of reach.
    editors[0].editor->close();
    open(0);
    int version = 0;
    const auto lastText = editors[0].editor->getLastViewState(version);
    ASSERT_FALSE(lastText.empty());
    const Chunk live = onChunkThread([&] { return chunkOf(*editors[0].instance); });

    open(1);
    vardun::com::LockWaits::setTestDivisor(100);  // 10 s become 0.1 s
    Chunk stuck;
    {
        const UILock::Guard stuckUnit;  // the window thread does not come back in time
        stuck = std::async(std::launch::async, [&] { return chunkOf(*editors[0].instance); }).get();
        ASSERT_FALSE(stuck.empty()) << "the save did not fail";
        EXPECT_NE(stuck.find(lastText), std::string::npos) << "the editor's last view text is in the chunk";
        const auto answer = std::async(std::launch::async, [&] {
                                return loadInto(*editors[1].instance, live);
                            }).get();
        EXPECT_EQ(answer, static_cast<std::int32_t>(live.size())) << "the circuit loaded without the window thread";
    }
    vardun::com::LockWaits::setTestDivisor(1);
    // The reader handed the view to the editor, which shows it once the window thread runs again.
    EXPECT_TRUE(pumpUntil([&] { return pictureOf(*editors[1].editor->getMainView()) == picture0; }, 5000))
        << "instance 1 did not show the loaded view";
}

// A state without its view part (a circuit built by a program or a script, never shown) loaded
// into an editor that is open: the editor shows that circuit, not the view it showed before, also
// when the window thread could not be waited for.
TEST_F(ViewStateThreads, aStateWithoutItsViewLoadedIntoAnOpenEditorShowsItsCircuit)
{
    // Instance 1's editor is never opened: its chunk holds the circuit and no view.
    const auto controller = editors[1].instance->getModelController();
    const auto volume = controller->createProcessor("kel.processing.internal.Volume", false);
    const auto pan = controller->createProcessor("kel.processing.internal.Pan", false);
    ASSERT_TRUE(volume && pan);
    ASSERT_TRUE(controller->connectNodes(controller->getEntry(0), volume->getInput(0)));
    ASSERT_TRUE(controller->connectNodes(volume->getOutput(0), pan->getInput(0)));
    ASSERT_TRUE(controller->connectNodes(pan->getOutput(0), controller->getExit(0)));
    const Chunk bare = onChunkThread([&] { return chunkOf(*editors[1].instance); });
    ASSERT_EQ(countOf(bare, "serialization::archive"), 1u) << "the chunk carries a view part";

    open(0);
    for (const bool windowThreadBusy : {false, true}) {
        SCOPED_TRACE(windowThreadBusy ? "the window thread keeps the UI lock" : "the UI lock is free");
        const auto old = addVolume(0, Point2D(5300, 5300));
        const auto before = editors[0].editor->getMainView();
        if (windowThreadBusy) {
            vardun::com::LockWaits::setTestDivisor(100);
            const UILock::Guard stuckUnit;
            const auto answer = std::async(std::launch::async, [&] { return loadInto(*editors[0].instance, bare); }).get();
            EXPECT_EQ(answer, static_cast<std::int32_t>(bare.size()));
        } else {
            EXPECT_EQ(onChunkThread([&] { return loadInto(*editors[0].instance, bare); }),
                      static_cast<std::int32_t>(bare.size()));
        }
        vardun::com::LockWaits::setTestDivisor(1);
        ASSERT_TRUE(pumpUntil([&] { return editors[0].editor->getMainView() != before; }, 5000))
            << "the editor kept showing the view of the circuit before";
        const auto view = editors[0].editor->getMainView();
        pumpFor(100);
        const auto map = editors[0].instance->getViewModelMap();
        std::vector<std::string> nodes;
        std::size_t links = 0;
        const vardun::tavik::Rectangle visible(view->getViewport()->getViewPosition(), 800, 600);
        for (const auto& reference : view->getContentPanel()->getComponents()) {
            if (auto node = std::dynamic_pointer_cast<kel::gui::components::KelProcessorNode>(reference.get())) {
                nodes.push_back(node->getName());
                EXPECT_NE(node, old) << "the node of the circuit before is still shown";
                EXPECT_TRUE(map->getModel(node)) << node->getName() << " is not paired with the loaded circuit";
                EXPECT_TRUE(visible.contains(node->getLocation())) << node->getName() << " lies out of sight";
            }
            if (std::dynamic_pointer_cast<kel::gui::components::KelConnection>(reference.get()))
                ++links;
        }
        std::sort(nodes.begin(), nodes.end());
        EXPECT_EQ(nodes, (std::vector<std::string>{"Pan", "Volume"}));
        EXPECT_GE(links, 3u) << "entry, Volume, Pan and exit are not wired as the circuit is";
        // Saved again, the shown circuit goes into the chunk with its view.
        const Chunk again = onChunkThread([&] { return chunkOf(*editors[0].instance); });
        EXPECT_EQ(countOf(again, "serialization::archive"), 2u);
    }
}

/// A host whose automation and window-size callbacks take its own lock, which its chunk thread holds
/// while it saves, as DAWs guard their project.
struct LockingHost {
    static inline std::timed_mutex projectLock;
    static inline std::atomic<int> calls{0};
    static inline std::atomic<int> served{0};

    static std::intptr_t callback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void* ptr, float)
    {
        switch (opcode) {
        case vst2::audioMasterVersion:
            return vst2::kVstVersion;
        case vst2::audioMasterCanDo:
            return ptr != nullptr && std::string(static_cast<const char*>(ptr)) == "sizeWindow";
        case vst2::audioMasterAutomate:
        case vst2::audioMasterSizeWindow:
            ++calls;
            // Bounded, so that a window thread keeping the UI lock fails the test instead of hanging it.
            if (!vardun::com::detail::acquireWithin(projectLock, 5'000'000))
                return 0;
            ++served;
            projectLock.unlock();
            return 1;
        default:
            return 0;
        }
    }
};

TEST_F(ViewStateThreads, aHostSavingUnderItsOwnLockAndTheWindowThreadCallingIntoItDoNotWaitForEachOther)
{
    // The host's chunk thread holds its lock and waits for the UI lock; the window thread, inside a
    // unit of UI work, calls the host, which waits for its lock. Only the UI lock let go of around
    // the call lets both go on.
    ::Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    auto instance = std::make_unique<Instance>(&LockingHost::callback);
    instance->open();
    auto* editor = dynamic_cast<CorvaneEditor*>(instance->getEditor());
    ASSERT_NE(editor, nullptr);
    struct Closing {
        std::unique_ptr<Instance>& instance;
        CorvaneEditor* editor;
        ~Closing()
        {
            editor->close();
            pumpFor(60);
            instance.reset();
        }
    } closing{instance, editor};
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))));
    const auto view = editor->getMainView();
    ASSERT_TRUE(view);
    const auto knob = instance->getModelController()->getHostParameter(0);
    ASSERT_TRUE(knob);

    struct Case {
        const char* call;
        std::function<void()> onWindowThread;
    };
    const Case cases[] = {
        {"automation", [&] { knob->setValue(knob->getValue() < 0.5f ? 0.75f : 0.25f); }},
        {"sizeWindow", [&] { view->setEditorSize(vardun::tavik::Dimension(820, 640)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const int callsBefore = LockingHost::calls;
        const int servedBefore = LockingHost::served;
        std::promise<void> holding;
        auto held = holding.get_future();
        auto saver = std::async(std::launch::async, [&] {
            const std::lock_guard project(LockingHost::projectLock);
            holding.set_value();
            return chunkOf(*instance);
        });
        ASSERT_EQ(held.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the host never took its lock";
        {
            const UILock::Guard unit;  // a knob's drag or the view's resize
            c.onWindowThread();
        }
        ASSERT_EQ(saver.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the host's save never ended";
        const Chunk chunk = saver.get();
        EXPECT_EQ(countOf(chunk, "serialization::archive"), 2u);
        EXPECT_GT(LockingHost::calls - callsBefore, 0) << "the window thread did not call the host";
        EXPECT_EQ(LockingHost::calls - callsBefore, LockingHost::served - servedBefore)
            << "a call into the host waited in vain for the host's lock";
    }
}

TEST(UILock, isRecursivePerThreadAndLetsOthersInOnlyWhenReleased)
{
    {
        const UILock::Guard outer;
        const UILock::Guard inner;
        EXPECT_EQ(UILock::heldLevels(), 2);
        EXPECT_FALSE(std::async(std::launch::async, [] { return UILock::tryLockFor(20'000); }).get())
            << "another thread waits while a unit of work holds it";
        {
            const UILock::Release release;
            EXPECT_EQ(UILock::heldLevels(), 0);
            EXPECT_TRUE(std::async(std::launch::async, [] {
                            const bool taken = UILock::tryLockFor(1'000'000);
                            if (taken)
                                UILock::unlock();
                            return taken;
                        }).get())
                << "a Release lets another thread in";
        }
        EXPECT_EQ(UILock::heldLevels(), 2) << "both levels are back";
    }
    EXPECT_EQ(UILock::heldLevels(), 0);
    const UILock::Release nothingHeld;  // on a thread holding nothing it takes nothing
    EXPECT_EQ(UILock::heldLevels(), 0);
}

TEST(UILock, aWaitingThreadIsServedBeforeUnitsOfWorkThatFollowEachOtherWithoutAPause)
{
    // A window thread repainting slower than its frame rate never pauses between units of work; a
    // host thread saving the state meanwhile must still get in after the unit under way.
    std::atomic<bool> stop{false};
    std::atomic<long> units{0};
    std::thread window([&] {
        while (!stop.load()) {
            const UILock::Guard unit;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++units;
        }
    });
    for (int i = 0; i < 400 && units.load() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    long most = 0;
    bool started = units.load() >= 3;
    for (int i = 0; started && i < 20; ++i) {
        const long before = units.load();
        {
            const UILock::Guard host(UILock::kStateWait);
            most = std::max(most, units.load() - before);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    stop = true;
    window.join();
    ASSERT_TRUE(started) << "the window thread's units never ran";
    EXPECT_LE(most, 3) << "a host thread waited for " << most << " units of UI work";
}

}  // namespace
