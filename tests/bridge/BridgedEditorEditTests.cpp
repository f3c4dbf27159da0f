// An edit made in a bridged plug-in's own editor is the plug-in's state: Debian's 3BandEQ, sent to the
// real Corvane.bridge, with its editor open from our circuit on an X server of the test's own; its
// Master slider dragged with real pointer input (XTest) inside the editor's window. The knob on the
// node's Master parameter follows, and the chunk the host then saves plays the new level in a new
// host process.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

// Before Xlib, whose macros (None) would spoil the session headers.
#include "support/SessionRegions.h"

#include <X11/Xlib.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "XWindowTree.h"
#include "com/Settings.h"
#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelNode.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "gui/components/editors/KelPluginEditor.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvaneEditor.h"
#include "processing/Plugin.h"
#include "processing/graph/Graph.h"
#include "processing/parameter/Parameter.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/model/INode.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"
#include "support/BridgedModules.h"
#include "support/EditorCircuit.h"
#include "support/PrivateXServer.h"
#include "support/ProgramRun.h"
#include "support/Pump.h"
#include "support/SuiteSettings.h"
#include "support/XTestPointer.h"
#include "tools/capture/WindowCapture.h"
#include "tools/host/AudioFiles.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace {

namespace fs = std::filesystem;
namespace gc = kel::gui::components;
namespace tc = vardun::tavik::components;
namespace vst2 = platform::vst2;
using corvane::test::childrenOf;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;

using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;
const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";
const std::string kCorvane = std::string(CORVANE_DIST_DIR) + "/corvane.so";

std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

/// `window`'s origin on the screen.
std::pair<int, int> screenOrigin(Display* display, ::Window window)
{
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

/// Root mean square of the second half of the first channel (past the filters' start).
double levelOf(const corvane::host::AudioBuffer& audio)
{
    if (audio.channels.empty() || audio.channels[0].size() < 2)
        return 0.0;
    const auto& samples = audio.channels[0];
    double sum = 0.0;
    for (std::size_t i = samples.size() / 2; i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(samples.size() - samples.size() / 2));
}

class BridgedEditorEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access(kEq.c_str(), R_OK) != 0)
            GTEST_SKIP() << kEq << " is not installed (dpf-plugins-vst)";
        ASSERT_TRUE(server.ok()) << server.error();
        corvane::test::suiteSettings("corvane_bridge");
        tc::RedrawManager::installResolver();
        tc::WindowToolkit::getDefaultToolkit()->startTimerPump();
        com::Settings::instance().setInt("editorWidth", 800);
        com::Settings::instance().setInt("editorHeight", 600);
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        folder = fs::temp_directory_path() / ("corvane-bridged-edit-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        regionsBefore = corvane::test::sessionRegions();
        if (bridges())
            bridged.emplace(kEq);

        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        editor = dynamic_cast<gc::CorvaneEditor*>(instance->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))));
        pumpFor(200);
    }
    void TearDown() override
    {
        for (const auto& weak : std::vector<std::weak_ptr<tc::Window>>(tc::Window::getOpenWindows().begin(),
                                                                         tc::Window::getOpenWindows().end()))
            if (auto window = weak.lock(); window && std::dynamic_pointer_cast<gc::KelPluginEditor>(window))
                window->close();
        pumpFor(100);
        if (editor != nullptr)
            editor->close();
        pumpFor(60);
        instance.reset();
        bridged.reset();
        if (display != nullptr)
            XCloseDisplay(display);
        if (!folder.empty()) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            EXPECT_TRUE(pumpUntil([this] { return corvane::test::regionsLeftSince(regionsBefore).empty(); }, 5000))
                << "regions left in /dev/shm";
        }
    }

    /// The equaliser runs in the bridge program; in this process where a fixture says no.
    virtual bool bridges() const { return true; }
    /// Raises the equaliser's Low slider a few dB in its own editor (real pointer input), closes the
    /// editor and saves: the chunk plays in a new host what the equaliser alone plays at the value the
    /// plug-in holds, and a module that reads the chunk shows the text the knob showed.
    void raiseLowInItsOwnEditorAndSave(int depth);

    /// The equaliser's node, placed in the editor's circuit between the host's input and output.
    gc::KelProcessorNode::Ptr addEqualiser()
    {
        ::processing::PluginInfo info;
        info.location = kEq;
        info.plugin_type = kel::processing::kFormatVst2;
        return corvane::test::addPluginBetweenEntryAndExit(*instance, *editor, info, vardun::tavik::Point2D(300, 250));
    }
    /// The parameter of the processor behind `node` named `name`.
    std::shared_ptr<kel::processing::IParameter> parameterOf(const gc::KelProcessorNode::Ptr& node, const std::string& name)
    {
        return corvane::test::parameterNamed(*instance, node, name);
    }
    std::string saveChunk(const std::string& name)
    {
        void* data = nullptr;
        const auto size = instance->getChunk(&data, false);
        const std::string path = (folder / name).string();
        std::ofstream out(path, std::ios::binary);
        if (size > 0 && data != nullptr)
            out.write(static_cast<const char*>(data), size);
        return path;
    }
    /// A sine through the circuit of `chunk`, rendered by corvane.so in a new corvane-host process.
    corvane::host::AudioBuffer renderChunk(const std::string& chunk)
    {
        return render(kCorvane + " --load " + chunk, chunk + ".wav");
    }
    /// The same sine through the equaliser alone, in a host process of its own, with parameter
    /// `index` (3: Master) at `value`.
    corvane::host::AudioBuffer renderEqualiser(float value, int index = 3, const std::string& signal = "sine:1000")
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", double(value));
        return render(kEq + " --param " + std::to_string(index) + "=" + text, (folder / "alone.wav").string(), signal);
    }
    corvane::host::AudioBuffer render(const std::string& module, const std::string& wav,
                                      const std::string& signal = "sine:1000")
    {
        const auto run = corvane::test::runCommand(std::string(CORVANE_HOST_PROGRAM) + " process " + module +
                                                   " --signal " + signal + " --seconds 0.5 --out " + wav);
        EXPECT_EQ(run.status, 0) << run.output;
        return corvane::host::readAudioFile(wav);
    }
    /// Opens `node`'s editor as its (e) button does and waits until the equaliser's own window
    /// (392 x 372) shows in it, alone at `depth` below our window: 2 when bridged (in the bridge's
    /// window inside our frame), 1 in process.
    void openEditorOf(const gc::KelProcessorNode::Ptr& node, gc::KelPluginEditor::Ptr& window, ::Window& equaliser,
                      int depth = 2)
    {
        const auto view = editor->getMainView();
        kel::gui::getControlForComponent(view)->togglePluginEditor(view, node);
        ASSERT_TRUE(pumpUntil([&] {
            for (const auto& weak : tc::Window::getOpenWindows())
                if (auto open = std::dynamic_pointer_cast<gc::KelPluginEditor>(weak.lock()); open && open->isOpen())
                    window = open;
            return window != nullptr;
        }, 5000)) << "no editor window opened";
        const auto frameId = reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle());
        ASSERT_TRUE(pumpUntil([&] {
            std::vector<::Window> level{frameId};
            for (int i = 0; i < depth && level.size() == 1; ++i)
                level = childrenOf(display, level[0]);
            equaliser = level.size() == 1 && level[0] != frameId ? level[0] : 0;
            XWindowAttributes attributes{};
            return equaliser != 0 && XGetWindowAttributes(display, equaliser, &attributes) != 0 &&
                   attributes.width == 392 && attributes.height == 372 && attributes.map_state == IsViewable;
        }, 8000)) << "the equaliser's editor did not show in the editor window";
        pumpFor(600);
    }

    void screenshot(unsigned long window, const std::string& name)
    {
        corvane::test::saveSettledScreenshot(display, window, CORVANE_SCREENSHOT_DIR, name);
    }

    corvane::test::PrivateXServer server{"1024x768x24"};
    corvane::test::DisplayOverride useServer{server.name()};
    Display* display = nullptr;
    ::Window parent = 0;
    fs::path folder;
    std::set<std::string> regionsBefore;
    std::optional<corvane::test::BridgedModules> bridged;
    std::unique_ptr<Instance> instance;
    gc::CorvaneEditor* editor = nullptr;
};

TEST_F(BridgedEditorEdit, aSliderDraggedInTheBridgedEditorMovesTheKnobAndIsSaved)
{
    const auto node = addEqualiser();
    ASSERT_TRUE(node) << "the equaliser did not go into the circuit";
    const auto master = parameterOf(node, "Master");
    ASSERT_TRUE(master) << "the equaliser has no Master parameter";
    const auto view = editor->getMainView();
    auto* control = kel::gui::getControlForComponent(view);
    const auto knob = std::dynamic_pointer_cast<gc::KelParameter>(control->createParameterComponent(view, node, master));
    ASSERT_TRUE(knob && knob->getRangeModel()) << "no knob on the Master parameter";
    ASSERT_FLOAT_EQ(master->getValue(), 0.5f);
    const std::string labelBefore = knob->getLowerFlagText();
    ASSERT_EQ(labelBefore, master->getDisplay());
    const std::string before = saveChunk("before.bin");
    pumpFor(300);
    ASSERT_NO_FATAL_FAILURE(screenshot(parent, "bridged-eq-knob-before.png"));

    // The node's editor, as its (e) button opens it: the bridge's window in our frame, the
    // equaliser's own window (392 x 372) in that.
    gc::KelPluginEditor::Ptr window;
    ::Window equaliser = 0;
    ASSERT_NO_FATAL_FAILURE(openEditorOf(node, window, equaliser));
    const auto frameId = reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle());
    ASSERT_NO_FATAL_FAILURE(screenshot(frameId, "bridged-eq-before-drag.png"));

    // The Master slider's handle sits at (313, 136) of the equaliser's window at 0 dB; dragged
    // down by 70 pixels in steps, as a hand does.
    const auto [x, y] = screenOrigin(display, equaliser);
    const corvane::test::XTestPointer pointer(display);
    ASSERT_EQ(pointer.windowUnder(x + 313, y + 136), frameId) << "the slider is not in sight";
    pumpFor(100);
    pointer.button(true);
    for (int step = 1; step <= 14; ++step) {
        pumpFor(30);
        pointer.moveTo(x + 313, y + 136 + 5 * step);
    }
    pumpFor(100);
    pointer.button(false);

    // The plug-in's own change reaches the node's parameter and the knob on it.
    EXPECT_TRUE(pumpUntil([&] { return master->getValue() < 0.3f; }, 5000)) << "Master stayed at " << master->getValue();
    EXPECT_TRUE(pumpUntil([&] { return std::abs(knob->getRangeModel()->getValue() - master->getValue()) < 1e-6; }, 3000))
        << "the knob shows " << knob->getRangeModel()->getValue() << " for " << master->getValue();
    // Its label says what the plug-in says of the new value.
    EXPECT_TRUE(pumpUntil([&] { return knob->getLowerFlagText() != labelBefore && knob->getLowerFlagText() == master->getDisplay(); }, 3000))
        << "the knob's label says \"" << knob->getLowerFlagText() << "\" (before the drag \"" << labelBefore
        << "\"), the parameter \"" << master->getDisplay() << "\"";
    pumpFor(300);
    ASSERT_NO_FATAL_FAILURE(screenshot(frameId, "bridged-eq-after-drag.png"));
    // The editor closed again (the (e) button's second press), the circuit shows the knob turned.
    control->togglePluginEditor(view, node);
    EXPECT_TRUE(pumpUntil([&] { return !window->isOpen(); }, 3000)) << "the editor stayed open";
    pumpFor(300);
    ASSERT_NO_FATAL_FAILURE(screenshot(parent, "bridged-eq-knob-after.png"));

    // Saved now, the chunk plays the new level in a new host: sample for sample what the equaliser
    // alone plays with Master at the value the knob shows, well below the level saved before.
    const std::string after = saveChunk("after.bin");
    const auto flat = renderChunk(before);
    const auto lowered = renderChunk(after);
    const auto alone = renderEqualiser(master->getValue());
    ASSERT_GT(levelOf(flat), 0.1) << "the circuit did not pass the sine";
    ASSERT_EQ(lowered.channels.size(), 2u);
    EXPECT_EQ(lowered.channels, alone.channels) << "the saved chunk plays " << levelOf(lowered)
                                                << ", the equaliser alone at that Master " << levelOf(alone);
    EXPECT_LT(levelOf(lowered), 0.5 * levelOf(flat)) << "the lowered Master did not lower the level";
}

void BridgedEditorEdit::raiseLowInItsOwnEditorAndSave(int depth)
{
    const auto node = addEqualiser();
    ASSERT_TRUE(node) << "the equaliser did not go into the circuit";
    const auto low = parameterOf(node, "Low");
    ASSERT_TRUE(low) << "the equaliser has no Low parameter";
    const auto view = editor->getMainView();
    auto* control = kel::gui::getControlForComponent(view);
    // Low is one of the node's default knobs.
    gc::KelParameter::Ptr knob;
    for (const auto& child : view->getContentPanel()->getComponents())
        if (auto shown = std::dynamic_pointer_cast<gc::KelParameter>(child.get());
            shown && kel::gui::getModelObject<kel::processing::IParameter>(view, shown) == low)
            knob = shown;
    ASSERT_TRUE(knob && knob->getRangeModel()) << "no knob on the Low parameter";
    ASSERT_FLOAT_EQ(low->getValue(), 0.5f);
    gc::KelPluginEditor::Ptr window;
    ::Window equaliser = 0;
    ASSERT_NO_FATAL_FAILURE(openEditorOf(node, window, equaliser, depth));

    // The Low slider's handle sits at (81, 137) of the equaliser's window at 0 dB; raised by 15
    // pixels in steps (a few dB), as a hand does.
    const auto [x, y] = screenOrigin(display, equaliser);
    const corvane::test::XTestPointer pointer(display);
    ASSERT_NE(pointer.windowUnder(x + 81, y + 137), 0u) << "the slider is not in sight";
    pumpFor(100);
    pointer.button(true);
    for (int step = 1; step <= 5; ++step) {
        pumpFor(30);
        pointer.moveTo(x + 81, y + 137 - 3 * step);
    }
    pumpFor(100);
    pointer.button(false);
    EXPECT_TRUE(pumpUntil([&] { return low->getValue() > 0.52f; }, 5000)) << "Low stayed at " << low->getValue();
    pumpFor(300);
    ASSERT_NO_FATAL_FAILURE(screenshot(reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle()),
                                       std::string(bridges() ? "bridged" : "inside") + "-eq-low-raised.png"));
    control->togglePluginEditor(view, node);
    EXPECT_TRUE(pumpUntil([&] { return !window->isOpen(); }, 3000)) << "the editor stayed open";

    const std::string saved = saveChunk("low.bin");
    const float value = low->getValue();
    const std::string shown = low->getDisplay();
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1.0f) << "a VST 2 value outside 0..1 was kept";
    EXPECT_TRUE(pumpUntil([&] { return knob->getLowerFlagText() == shown; }, 3000))
        << "the knob says \"" << knob->getLowerFlagText() << "\", the parameter \"" << shown << "\"";

    // Played in a new host: sample for sample what the equaliser alone plays at that Low value, a
    // few dB above its flat 60 Hz level, not the slider's end.
    const auto raised = render(kCorvane + " --load " + saved, saved + ".wav", "sine:60");
    const auto alone = renderEqualiser(value, 0, "sine:60");
    const auto flat = renderEqualiser(0.5f, 0, "sine:60");
    ASSERT_GT(levelOf(flat), 0.1) << "the equaliser did not pass the sine";
    ASSERT_EQ(raised.channels.size(), 2u);
    EXPECT_EQ(raised.channels, alone.channels) << "the saved chunk plays " << levelOf(raised)
                                               << ", the equaliser alone at that Low " << levelOf(alone);
    const double gain = levelOf(raised) / levelOf(flat);
    RecordProperty("low_60hz_gain_db", std::to_string(20.0 * std::log10(gain)));
    RecordProperty("low_value", std::to_string(value));
    RecordProperty("low_text", shown);
    EXPECT_GT(gain, 1.05) << "the raised Low did not raise the level";
    EXPECT_LT(gain, 3.0) << "the saved Low plays " << 20.0 * std::log10(gain) << " dB";

    // Read by another instance of the module, the parameter shows what the knob showed at the save.
    std::ifstream in(saved, std::ios::binary);
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Instance other(&hostCallback);
    other.open();
    ASSERT_EQ(other.kel::processing::CorvanePlug::setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), 3),
              static_cast<std::int32_t>(chunk.size()));
    std::string reopened;
    for (const auto& object : other.getGraph()->getOwnedObjects())
        if (auto plugin = std::dynamic_pointer_cast<kel::processing::Plugin>(object))
            reopened = plugin->getParameter(0)->getDisplay();
    EXPECT_EQ(reopened, shown) << "the reopened project shows another value";
    other.close();
}

TEST_F(BridgedEditorEdit, theLowSliderRaisedInTheBridgedEditorIsSavedAsTheEqualiserHoldsIt)
{
    raiseLowInItsOwnEditorAndSave(2);
}

// The same equaliser in this process.
class InProcessEditorEdit : public BridgedEditorEdit {
protected:
    bool bridges() const override { return false; }
};

TEST_F(InProcessEditorEdit, theLowSliderRaisedInTheEditorIsSavedAsTheEqualiserHoldsIt)
{
    raiseLowInItsOwnEditorAndSave(1);
}

}  // namespace
