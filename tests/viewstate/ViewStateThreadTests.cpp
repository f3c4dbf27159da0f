// The view part of the state with the editor open, saved and loaded from a host thread while the
// test's thread is the window thread: the live view goes into the chunk and comes back in another
// instance's editor, the working map stays open, a box on the window thread holds nobody up, and a
// window thread that keeps the UI lock costs the chunk its live view, not the save.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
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
#include "gui/components/BgPane.h"
#include "gui/components/CorvaneEditor.h"
#include "gui/components/KelCircuidView.h"
#include "gui/components/KelComponent.h"
#include "gui/components/KelComponentFactory.h"
#include "gui/components/KelProcessorNode.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "vardun/com/DialogBackend.h"
#include "vardun/com/MessageBox.h"
#include "vardun/com/TimedLock.h"
#include "vardun/tavik/components/RedrawManager.h"
#include "vardun/tavik/components/UILock.h"
#include "vardun/tavik/components/WindowToolkit.h"

namespace {

using namespace corvane::test;
using kel::gui::components::CorvaneEditor;
using kel::gui::components::KelCircuidView;
using kel::gui::components::KelComponent;
using vardun::tavik::Point2D;
using vardun::tavik::components::UILock;
namespace vst2 = platform::vst2;

using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;
using Chunk = std::string;

std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

/// Type name and place of every circuit component the view shows, in child order.
std::vector<std::pair<std::string, Point2D>> pictureOf(const KelCircuidView& view)
{
    std::vector<std::pair<std::string, Point2D>> picture;
    for (const auto& reference : view.getContentPanel()->getComponents())
        if (auto component = std::dynamic_pointer_cast<KelComponent>(reference.get()))
            picture.emplace_back(component->getTypeName() + "/" + component->getName(), component->getLocation());
    return picture;
}

std::size_t countOf(const std::string& text, const std::string& word)
{
    std::size_t count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

Chunk chunkOf(Instance& instance)
{
    void* data = nullptr;
    const auto size = instance.getChunk(&data, false);  // the host's call: a bank, not a program
    return size > 1 ? Chunk(static_cast<const char*>(data), static_cast<std::size_t>(size)) : Chunk();
}

/// The host's setChunk with a copy of `chunk`; what the plug-in answers.
std::int32_t loadInto(Instance& instance, const Chunk& chunk)
{
    std::vector<char> bytes(chunk.begin(), chunk.end());
    return instance.setChunk(bytes.data(), static_cast<std::int32_t>(bytes.size()), false);
}

/// Runs `work` on a second thread (a host's chunk thread) while this thread pumps the toolkit, as a
/// host's window thread idles the editor meanwhile. Fails when it does not end within 20 s.
template <class Work>
auto onChunkThread(Work work) -> decltype(work())
{
    auto result = std::async(std::launch::async, std::move(work));
    const bool done = pumpUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000);
    EXPECT_TRUE(done) << "the chunk thread did not finish within 20 s";
    return result.get();
}

class ViewStateThreads : public ::testing::Test {
protected:
    struct Editor {
        std::unique_ptr<Instance> instance;
        CorvaneEditor* editor = nullptr;
        ::Window parent = 0;
    };

    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << "no private X server: " << server.error();
        static const bool started = [] {
            com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
            return true;
        }();
        (void)started;
        vardun::tavik::components::RedrawManager::installResolver();
        vardun::tavik::components::WindowToolkit::getDefaultToolkit()->startTimerPump();
        com::Settings::instance().setInt("editorWidth", 800);
        com::Settings::instance().setInt("editorHeight", 600);
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        for (int i = 0; i < 2; ++i) {
            Editor& e = editors[i];
            e.parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
            XMapWindow(display, e.parent);
            XSync(display, False);
            e.instance = std::make_unique<Instance>(&hostCallback);
            e.instance->open();
            e.editor = dynamic_cast<CorvaneEditor*>(e.instance->getEditor());
            ASSERT_NE(e.editor, nullptr);
        }
    }
    void TearDown() override
    {
        vardun::com::LockWaits::setTestDivisor(1);
        for (auto& e : editors)
            if (e.editor != nullptr)
                e.editor->close();
        pumpFor(60);
        for (auto& e : editors)
            e.instance.reset();
        if (display != nullptr)
            XCloseDisplay(display);
    }
    void open(int i)
    {
        ASSERT_TRUE(editors[i].editor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(editors[i].parent))));
    }
    /// A Volume node placed by the controller, as a person adds one in the editor.
    std::shared_ptr<kel::gui::components::KelProcessorNode> addVolume(int i, Point2D at)
    {
        auto view = editors[i].editor->getMainView();
        auto node = kel::gui::components::getComponentFactory(view).getProcessorCreator("internal.Volume")(view);
        kel::gui::getControlForComponent(view)->addNode(view, node);
        node->setLocation(at);
        return node;
    }

    PrivateXServer server{"1024x768x24"};
    DisplayOverride override{server.name()};
    Display* display = nullptr;
    Editor editors[2];
};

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

}  // namespace
