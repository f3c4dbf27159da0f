#pragma once
// What the view state tests share: two instances of the effect build, each with its editor and a
// parent window the test plays host with, on an X server of the test's own; the test's thread is
// the window thread. Helpers read the shown picture and pass chunks the way a host does.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvaneEditor.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/UILock.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace corvane::test::viewstate {

using kel::gui::components::CorvaneEditor;
using kel::gui::components::KelCircuidView;
using kel::gui::components::KelComponent;
using vardun::tavik::Point2D;
namespace vst2 = platform::vst2;

using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;
using Chunk = std::string;

inline std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

/// Type name and place of every circuit component the view shows, in child order.
inline std::vector<std::pair<std::string, Point2D>> pictureOf(const KelCircuidView& view)
{
    std::vector<std::pair<std::string, Point2D>> picture;
    for (const auto& reference : view.getContentPanel()->getComponents())
        if (auto component = std::dynamic_pointer_cast<KelComponent>(reference.get()))
            picture.emplace_back(component->getTypeName() + "/" + component->getName(), component->getLocation());
    return picture;
}

inline std::size_t countOf(const std::string& text, const std::string& word)
{
    std::size_t count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

inline Chunk chunkOf(Instance& instance)
{
    void* data = nullptr;
    const auto size = instance.getChunk(&data, false);  // the host's call: a bank, not a program
    return size > 1 ? Chunk(static_cast<const char*>(data), static_cast<std::size_t>(size)) : Chunk();
}

/// The host's setChunk with a copy of `chunk`; what the plug-in answers.
inline std::int32_t loadInto(Instance& instance, const Chunk& chunk)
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

class ViewStateRig : public ::testing::Test {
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

}  // namespace corvane::test::viewstate
