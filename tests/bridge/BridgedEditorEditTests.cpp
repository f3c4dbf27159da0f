// Bridged plug-ins with their editors open from our circuit on an X server of the test's own, sent to
// the real Corvane.bridge:
// - an edit made in a bridged plug-in's own editor is the plug-in's state: Debian's 3BandEQ, its
//   Master slider dragged with real pointer input (XTest) inside the editor's window. The knob on
//   the node's Master parameter follows, and the chunk the host then saves plays the new level in a
//   new host process;
// - a bridge that ends while its plug-in runs (a crash in a block or as its editor opens, SIGKILL)
//   is named on its node at once, in the default style, and once in the log;
// - a bridge that is stopped (SIGSTOP) never holds the window thread, and the windows the user
//   closed meanwhile are gone when it goes on;
// - a knob of a bridged plug-in turned with the wheel never holds the window thread, also while the
//   plug-in hangs as it takes the value: the knob shows the plug-in's own text once it answers, the
//   chunk saved then holds the value, and closing while it still hangs takes a second or so.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

// Before Xlib, whose macros (None) would spoil the session headers.
#include "support/SessionRegions.h"

#include <X11/Xlib.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "XWindowTree.h"
#include "bridge/BridgeTestSupport.h"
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
#include "processing/base/HandOver.h"
#include "processing/graph/Graph.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/model/INode.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/parameter/Parameter.h"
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
using corvane::test::windowExists;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;

using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;
using Clock = std::chrono::steady_clock;
const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";
const std::string kCrash = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingCrash.so";
const std::string kGain = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingTest.so";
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
            bridged.emplace(kEq + ":" + kCrash + ":" + kGain);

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
        corvane::test::closeOpenPluginEditors();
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
            corvane::test::RegionsLeft left(regionsBefore);
            EXPECT_TRUE(pumpUntil([&left] { return left.gone(); }, 5000))
                << "regions left in /dev/shm: " << left.names();
        }
    }

    /// The equaliser runs in the bridge program; in this process where a fixture says no.
    virtual bool bridges() const { return true; }
    /// Raises the equaliser's Low slider a few dB in its own editor (real pointer input), closes the
    /// editor and saves: the chunk plays in a new host what the equaliser alone plays at the value the
    /// plug-in holds, and a module that reads the chunk shows the text the knob showed.
    void raiseLowInItsOwnEditorAndSave(int depth);
    /// The plug-in's node, placed in the editor's circuit between the host's input and output.
    gc::KelProcessorNode::Ptr addPlugin(const std::string& location)
    {
        ::processing::PluginInfo info;
        info.location = location;
        info.plugin_type = kel::processing::kFormatVst2;
        return corvane::test::addPluginBetweenEntryAndExit(*instance, *editor, info, vardun::tavik::Point2D(300, 250));
    }
    gc::KelProcessorNode::Ptr addEqualiser() { return addPlugin(kEq); }
    /// The host's set-up before its first block.
    void startAudio()
    {
        instance->setSampleRate(44100.0f);
        instance->setBlockSize(512);
        instance->resume();
    }
    /// One block of a ramp through the instance, as the host's audio thread sends it; the left
    /// output's peak.
    float processBlock()
    {
        return corvane::test::rampBlockPeak(
            [this](float** in, float** out, int frames) { instance->processReplacing(in, out, frames); });
    }
    /// Opens the node's editor as its (e) button does and waits for the plug-in's own window in the
    /// bridge's window in our frame; the frame's and the plug-in's window ids.
    std::pair<::Window, ::Window> openPluginEditor(const gc::KelProcessorNode::Ptr& node)
    {
        const auto view = editor->getMainView();
        kel::gui::getControlForComponent(view)->togglePluginEditor(view, node);
        gc::KelPluginEditor::Ptr window;
        pumpUntil([&] {
            for (const auto& weak : tc::Window::getOpenWindows())
                if (auto open = std::dynamic_pointer_cast<gc::KelPluginEditor>(weak.lock()); open && open->isOpen())
                    window = open;
            return window != nullptr;
        }, 5000);
        if (!window)
            return {0, 0};
        const auto frame = reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle());
        ::Window own = 0;
        pumpUntil([&] {
            const auto nested = childrenOf(display, frame);
            const auto inside = nested.size() == 1 ? childrenOf(display, nested[0]) : std::vector<::Window>();
            own = inside.size() == 1 ? inside[0] : 0;
            XWindowAttributes attributes{};
            return own != 0 && XGetWindowAttributes(display, own, &attributes) != 0 && attributes.map_state == IsViewable;
        }, 8000);
        return {frame, own};
    }
    /// The module log of the suite's settings folder.
    static std::string moduleLog()
    {
        return corvane::test::readFile((corvane::test::suiteSettings("corvane_bridge") / "corvane.log").string());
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
    /// The first hosted plug-in's parameter 0 as another instance of the module has it after taking
    /// the chunk in the file `path`; nothing when the chunk was refused or holds no plug-in.
    struct Reopened {
        float value;
        std::string display;
    };
    std::optional<Reopened> reopen(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Instance other(&hostCallback);
        other.open();
        std::optional<Reopened> reopened;
        if (other.kel::processing::CorvanePlug::setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), 3) ==
            static_cast<std::int32_t>(chunk.size()))
            for (const auto& object : other.getGraph()->getOwnedObjects())
                if (auto plugin = std::dynamic_pointer_cast<kel::processing::Plugin>(object); plugin && !reopened)
                    if (const auto parameter = plugin->getParameter(0))
                        reopened = Reopened{parameter->getValue(), parameter->getDisplay()};
        other.close();
        return reopened;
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
    // The Ardour check (tools/ardour/edit-reopen-check.sh) takes this chunk and what the knob showed.
    if (const char* keep = std::getenv("CORVANE_KEEP_EDITED_CHUNK")) {
        fs::copy_file(saved, keep, fs::copy_options::overwrite_existing);
        std::ofstream(std::string(keep) + ".txt") << std::setprecision(9) << value << "\n" << shown << "\n";
    }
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
    const auto reopened = reopen(saved);
    ASSERT_TRUE(reopened) << "the chunk did not load into another instance with its plug-in";
    EXPECT_EQ(reopened->display, shown) << "the reopened project shows another value";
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
#if defined(__SANITIZE_ADDRESS__)
    // The equaliser's OpenGL driver keeps strings it never frees and goes with the module, so the leak
    // checker can neither name nor suppress them; the bridged case above runs there.
    GTEST_SKIP() << "the equaliser's OpenGL driver leaks when it is unloaded from this process";
#endif
    raiseLowInItsOwnEditorAndSave(1);
}

// ---- A bridge that ends while its plug-in runs --------------------------------------------------

struct BridgeEnd {
    const char* name;
    const std::string* module;
    const char* crashIn;  // CORVANE_TEST_CRASH_IN of the crash module, or null
    enum How { kBlocks, kEditor, kKill } how;
    const char* text;  // what the node then says
};

void PrintTo(const BridgeEnd& end, std::ostream* out) { *out << end.name; }

class BridgeEndOnNode : public BridgedEditorEdit, public ::testing::WithParamInterface<BridgeEnd> {
protected:
    void TearDown() override
    {
        ::unsetenv("CORVANE_TEST_CRASH_IN");
        BridgedEditorEdit::TearDown();
    }
};

TEST_P(BridgeEndOnNode, theNodeSaysAtOnceThatItsBridgeEndedAndWhyAndTheLogSaysItOnce)
{
    const auto& end = GetParam();
    if (end.crashIn != nullptr)
        ::setenv("CORVANE_TEST_CRASH_IN", end.crashIn, 1);  // the bridge inherits it as it starts
    const auto node = addPlugin(*end.module);
    ASSERT_TRUE(node) << "the plug-in did not go into the circuit";
    ASSERT_EQ(node->getLowerFlagText(), "");
    using Manager = kel::processing::interprocess::BridgeSessionManager;
    const int bridge = Manager::Instance().getBridgePid();
    ASSERT_GT(bridge, 0);
    startAudio();
    for (int b = 0; b < 10; ++b)
        ASSERT_GT(processBlock(), 0.01f) << "block " << b << " did not sound";
    const std::string logBefore = moduleLog();

    switch (end.how) {
    case BridgeEnd::kBlocks:  // the module dies in its 50th block
        for (int b = 10; b < 60; ++b)
            processBlock();
        break;
    case BridgeEnd::kEditor: {
        const auto view = editor->getMainView();
        kel::gui::getControlForComponent(view)->togglePluginEditor(view, node);
        break;
    }
    case BridgeEnd::kKill: ::kill(bridge, SIGKILL); break;
    }
    ASSERT_TRUE(pumpUntil([&] { return Manager::Instance().getBridgePid() == 0; }, 5000)) << "the bridge's end was not seen";
    // Told on the window thread at once: within the second (a pump is 10 ms or so, the rest is slack
    // for a loaded machine).
    const auto seen = Clock::now();
    EXPECT_TRUE(pumpUntil([&] { return node->getLowerFlagText() == end.text; }, 1000))
        << "the node says \"" << node->getLowerFlagText() << "\"";
    std::printf("[ measured ] %s: the node's text %.3f s after the bridge's end was seen\n", end.name,
                std::chrono::duration<double>(Clock::now() - seen).count());
    // Blocks go on for two seconds, all silent at once.
    for (int b = 0; b < 20; ++b) {
        EXPECT_EQ(processBlock(), 0.0f) << "block " << b << " after the end sounded";
        pumpFor(100);
    }
    pumpFor(300);
    ASSERT_NO_FATAL_FAILURE(screenshot(parent, std::string("bridge-ended-") + end.name + ".png"));

    // One line names the node; the silent blocks come in the summary of every node, at most once a second.
    const auto lines = corvane::test::linesOf(moduleLog().substr(logBefore.size()));
    const auto naming = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(*end.module) != std::string::npos;
    });
    const auto summaries = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("bridged plug-ins: ", 0) == 0;
    });
    EXPECT_EQ(naming, 1) << "log lines naming the node:\n" << moduleLog().substr(logBefore.size());
    EXPECT_LE(summaries, 4) << "summaries in about three seconds:\n" << moduleLog().substr(logBefore.size());
    EXPECT_GE(summaries, 1) << "the silent blocks were never summed up";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BridgeEndOnNode,
    ::testing::Values(BridgeEnd{"CrashInABlock", &kCrash, nullptr, BridgeEnd::kBlocks, "bridge program ended: signal 11"},
                      BridgeEnd{"CrashAsItsEditorOpens", &kCrash, "editor", BridgeEnd::kEditor,
                                "bridge program ended: signal 11"},
                      BridgeEnd{"Killed", &kGain, nullptr, BridgeEnd::kKill, "bridge program ended: signal 9"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A bridge that is stopped ---------------------------------------------------------------------

TEST_F(BridgedEditorEdit, aStoppedBridgeHoldsNoWindowThreadCallAndTheEditorClosedMeanwhileIsGoneWhenItGoesOn)
{
    const auto node = addPlugin(kGain);
    ASSERT_TRUE(node) << "the plug-in did not go into the circuit";
    const std::string name = node->getName();
    const auto [frame, own] = openPluginEditor(node);
    ASSERT_NE(own, 0u) << "the plug-in's editor did not show in the bridge's window";
    startAudio();
    ASSERT_GT(processBlock(), 0.01f);
    // The host's audio thread goes on at its pace throughout, as a DAW's does.
    std::atomic<bool> playing{true};
    std::thread audio([&] {
        while (playing.load()) {
            processBlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(11));
        }
    });
    using Manager = kel::processing::interprocess::BridgeSessionManager;
    const int bridge = Manager::Instance().getBridgePid();
    ASSERT_GT(bridge, 0);
    const std::string logBefore = moduleLog();
    ASSERT_TRUE(corvane::test::stopProcess(bridge)) << "Corvane.bridge " << bridge << " did not stop within 5 s";
    pumpFor(200);

    // Every call of the window thread returns within the second: the (e) button closing the
    // plug-in's editor, then our own editor closing.
    const auto view = editor->getMainView();
    auto began = Clock::now();
    kel::gui::getControlForComponent(view)->togglePluginEditor(view, node);
    const auto toggled = Clock::now() - began;
    pumpFor(200);
    began = Clock::now();
    editor->close();
    const auto closed = Clock::now() - began;
    pumpFor(200);
    EXPECT_LT(toggled, std::chrono::seconds(1)) << std::chrono::duration<double>(toggled).count() << " s";
    EXPECT_LT(closed, std::chrono::seconds(1)) << std::chrono::duration<double>(closed).count() << " s";
    std::printf("[ measured ] with the bridge stopped: (e) %.3f s, closing the editor %.3f s\n",
                std::chrono::duration<double>(toggled).count(), std::chrono::duration<double>(closed).count());

    // Going on, the bridge finds the windows as the user left them: gone.
    ::kill(bridge, SIGCONT);
    EXPECT_TRUE(pumpUntil([&] { return !windowExists(display, frame) && !windowExists(display, own); }, 5000))
        << "after SIGCONT the frame " << (windowExists(display, frame) ? "is" : "is not") << " there, the plug-in's window "
        << (windowExists(display, own) ? "is" : "is not");
    pumpFor(500);
    playing.store(false);
    audio.join();
    // The plug-in plays on in the bridge that went on, and its editor opens again.
    EXPECT_EQ(Manager::Instance().getBridgePid(), bridge)
        << "the bridge that went on no longer runs the plug-in; the log since it was stopped:\n"
        << moduleLog().substr(logBefore.size());
    EXPECT_TRUE(pumpUntil([&] { return processBlock() > 0.01f; }, 3000)) << "the plug-in no longer sounds";
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))));
    pumpFor(200);
    gc::KelProcessorNode::Ptr again;
    for (const auto& child : editor->getMainView()->getContentPanel()->getComponents())
        if (auto typed = std::dynamic_pointer_cast<gc::KelProcessorNode>(child.get()); typed && typed->getName() == name)
            again = typed;
    ASSERT_TRUE(again) << "the node " << name << " is not in the editor opened again";
    const auto [frameAgain, ownAgain] = openPluginEditor(again);
    EXPECT_NE(ownAgain, 0u) << "the plug-in's editor did not open again";
    pumpFor(300);
    ASSERT_NO_FATAL_FAILURE(screenshot(parent, "bridge-stopped-editor-again.png"));
}

// ---- A state saved while the bridge is busy ---------------------------------------------------------

// The window thread gives up on the bridge after a short wait; a state saved right after must still
// hold the plug-in: its request waits for the late answer within its own bound.
class SlowEditorClose : public BridgedEditorEdit {
protected:
    void SetUp() override
    {
        ::setenv("CORVANE_TEST_SLOW_EDITOR_CLOSE", "1500", 1);  // the bridge inherits it as it starts
        BridgedEditorEdit::SetUp();
    }
    void TearDown() override
    {
        ::unsetenv("CORVANE_TEST_SLOW_EDITOR_CLOSE");
        BridgedEditorEdit::TearDown();
    }
};

TEST_F(SlowEditorClose, aStateSavedRightAfterTheEditorClosedOnABusyBridgeHoldsThePluginAndItsValue)
{
    const auto node = addPlugin(kGain);
    ASSERT_TRUE(node) << "the plug-in did not go into the circuit";
    const auto gain = parameterOf(node, "Gain");
    ASSERT_TRUE(gain) << "the plug-in has no Gain parameter";
    gain->setValue(0.25f);
    const auto [frame, own] = openPluginEditor(node);
    ASSERT_NE(own, 0u) << "the plug-in's editor did not show in the bridge's window";

    // The (e) button closes the editor: the window thread is back long before the bridge is done.
    const auto view = editor->getMainView();
    const auto began = Clock::now();
    kel::gui::getControlForComponent(view)->togglePluginEditor(view, node);
    const auto toggled = Clock::now() - began;
    EXPECT_LT(toggled, std::chrono::seconds(1)) << std::chrono::duration<double>(toggled).count() << " s";
    const auto saved = saveChunk("busy.bin");
    const auto took = Clock::now() - began;
    EXPECT_GT(took, std::chrono::milliseconds(1000)) << "the save did not wait for the bridge to close the editor";
    const auto reopened = reopen(saved);
    ASSERT_TRUE(reopened) << "the chunk saved while the bridge closed the editor holds no plug-in";
    EXPECT_FLOAT_EQ(reopened->value, 0.25f);
}

// ---- A knob turned on the window thread ---------------------------------------------------------

struct KnobTurn {
    const char* name;
    enum Then { kAnswers, kHangsThenAnswers, kHangsUntilClosed } then;
    int notches;  // turned while the plug-in hangs: 1 (its text comes late), 2 (the second value goes late)
};

void PrintTo(const KnobTurn& turn, std::ostream* out) { *out << turn.name; }

/// What the test plug-in says of its value.
std::string pluginText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(value));
    return text;
}

class KnobOfBridgedPlugin : public BridgedEditorEdit, public ::testing::WithParamInterface<KnobTurn> {
protected:
    void SetUp() override
    {
        BridgedEditorEdit::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        hangFile = folder / "sets-hang";
        ::setenv("CORVANE_TEST_HANG_SET", hangFile.c_str(), 1);  // the bridge inherits it as it starts
    }
    void TearDown() override
    {
        playing.store(false);
        if (audio.joinable())
            audio.join();
        if (!hangFile.empty()) {
            std::error_code ignored;
            fs::remove(hangFile, ignored);
        }
        ::unsetenv("CORVANE_TEST_HANG_SET");
        BridgedEditorEdit::TearDown();
    }
    /// The host's audio thread at its pace, as a DAW's goes on whatever the window thread does.
    void startPlaying()
    {
        startAudio();
        playing.store(true);
        audio = std::thread([this] {
            while (playing.load()) {
                processBlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(11));
            }
        });
    }
    void stopPlaying()
    {
        playing.store(false);
        if (audio.joinable())
            audio.join();
    }
    /// The knob `parameter` has on the circuit: one of the node's own, else one made beside it.
    gc::KelParameter::Ptr knobOf(const gc::KelProcessorNode::Ptr& node,
                                 const std::shared_ptr<kel::processing::IParameter>& parameter)
    {
        const auto view = editor->getMainView();
        for (const auto& child : view->getContentPanel()->getComponents())
            if (auto shown = std::dynamic_pointer_cast<gc::KelParameter>(child.get());
                shown && kel::gui::getModelObject<kel::processing::IParameter>(view, shown) == parameter)
                return shown;
        return std::dynamic_pointer_cast<gc::KelParameter>(
            kel::gui::getControlForComponent(view)->createParameterComponent(view, node, parameter));
    }
    /// One notch of the wheel over the knob (real X input), then `milliseconds` of the window
    /// thread's passes; the longest pass.
    Clock::duration turnOneNotch(const gc::KelParameter::Ptr& knob, int milliseconds)
    {
        // The knob is drawn in the middle of its node.
        const auto at = knob->convertPointToScreen(vardun::tavik::Point2D(knob->getWidth() * 0.5, knob->getHeight() * 0.5));
        const corvane::test::XTestPointer pointer(display);
        pointer.moveTo(int(at.x), int(at.y));
        pumpFor(100);
        pointer.button(true, 4);
        pointer.button(false, 4);
        auto* toolkit = tc::WindowToolkit::getDefaultToolkit();
        Clock::duration longest{};
        const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (Clock::now() < end) {
            const auto began = Clock::now();
            toolkit->pump();
            longest = std::max(longest, Clock::now() - began);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return longest;
    }
    static double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

    fs::path hangFile;
    std::atomic<bool> playing{false};
    std::thread audio;
};

TEST_P(KnobOfBridgedPlugin, aTurnedKnobNeverHoldsTheWindowThreadAndShowsAndSavesWhatThePluginHolds)
{
    const auto then = GetParam().then;
    const auto node = addPlugin(kGain);
    ASSERT_TRUE(node) << "the plug-in did not go into the circuit";
    const auto gain = parameterOf(node, "Gain");
    ASSERT_TRUE(gain) << "the plug-in has no Gain parameter";
    const auto knob = knobOf(node, gain);
    ASSERT_TRUE(knob && knob->getRangeModel()) << "no knob on the Gain parameter";
    ASSERT_TRUE(pumpUntil([&] { return knob->getLowerFlagText() == "0.500"; }, 3000))
        << "the knob says \"" << knob->getLowerFlagText() << "\"";
    startPlaying();
    pumpFor(200);
    if (then != KnobTurn::kAnswers)
        std::ofstream(hangFile).put('\n');  // from now on the plug-in hangs in every setParameter

    // A notch of the wheel: the window thread goes on at once, whatever the plug-in does with it.
    const auto first = turnOneNotch(knob, 300);
    const float turned = gain->getValue();
    EXPECT_NEAR(std::abs(turned - 0.5f), 0.01f, 1e-4f) << "one notch made the Gain " << turned;
    EXPECT_LT(first, std::chrono::seconds(1)) << "a pass of the window thread took " << seconds(first) << " s";
    std::printf("[ measured ] %s: the longest pass of the window thread after the knob's turn %.3f s\n",
                GetParam().name, seconds(first));
    float value = turned;

    if (then == KnobTurn::kAnswers) {
        EXPECT_TRUE(pumpUntil([&] { return knob->getLowerFlagText() == pluginText(value); }, 2000))
            << "the knob says \"" << knob->getLowerFlagText() << "\" for " << value;
    } else {
        // The plug-in still hangs: the hand-over thread, which serves every plug-in of the process,
        // has let go of it within its bound, and a second notch does not wait either.
        EXPECT_TRUE(::processing::HandOver::waitIdle(std::chrono::seconds(3)))
            << "the hand-over thread still waits for the hanging plug-in";
        if (GetParam().notches == 2) {
            const auto second = turnOneNotch(knob, 300);
            value = gain->getValue();
            EXPECT_NEAR(std::abs(value - turned), 0.01f, 1e-4f) << "the second notch made the Gain " << value;
            EXPECT_LT(second, std::chrono::seconds(1)) << "a pass of the window thread took " << seconds(second) << " s";
        }
        EXPECT_EQ(knob->getLowerFlagText(), "0.500") << "a text the hanging plug-in never gave";
        ASSERT_NO_FATAL_FAILURE(screenshot(parent, std::string("bridged-knob-hanging-") + GetParam().name + ".png"));
    }
    if (then == KnobTurn::kHangsUntilClosed) {
        // Closed while the plug-in still hangs: the host's close takes a second or so, and the
        // bridge stuck in the plug-in goes with it.
        stopPlaying();
        using Manager = kel::processing::interprocess::BridgeSessionManager;
        editor->close();
        editor = nullptr;
        const auto began = Clock::now();
        instance.reset();
        const auto closed = Clock::now() - began;
        EXPECT_LT(closed, std::chrono::seconds(2)) << "closing took " << seconds(closed) << " s";
        std::printf("[ measured ] closing while the plug-in hangs in setParameter %.3f s\n", seconds(closed));
        EXPECT_TRUE(pumpUntil([] { return Manager::Instance().getBridgePid() == 0; }, 3000))
            << "the bridge stuck in the plug-in outlived it";
        EXPECT_TRUE(::processing::HandOver::waitIdle(std::chrono::seconds(1))) << "a sending is left waiting";
        return;
    }
    if (then == KnobTurn::kHangsThenAnswers) {
        // The plug-in goes on: the first value's late answer frees the bridge, then its text is read
        // or the second value goes, and the knob shows the plug-in's own text for the last.
        fs::remove(hangFile);
        EXPECT_TRUE(pumpUntil([&] { return knob->getLowerFlagText() == pluginText(value); }, 5000))
            << "the knob says \"" << knob->getLowerFlagText() << "\" for " << value;
    }
    EXPECT_EQ(gain->getDisplay(), pluginText(value));
    pumpFor(300);
    ASSERT_NO_FATAL_FAILURE(screenshot(parent, std::string("bridged-knob-") + GetParam().name + ".png"));
    stopPlaying();
    EXPECT_TRUE(pumpUntil([&] { return processBlock() > 0.01f; }, 3000)) << "the plug-in no longer sounds";

    // Saved, the values are read back from the plug-in: it holds the knob's value. Another instance
    // reading the chunk shows the knob's value and text.
    const std::string saved = saveChunk("knob.bin");
    EXPECT_FLOAT_EQ(gain->getValue(), value) << "the plug-in holds another value than the knob";
    EXPECT_EQ(knob->getLowerFlagText(), pluginText(value));
    const auto reopened = reopen(saved);
    ASSERT_TRUE(reopened) << "the chunk did not load into another instance with its plug-in";
    EXPECT_FLOAT_EQ(reopened->value, value);
    EXPECT_EQ(reopened->display, pluginText(value));
}

INSTANTIATE_TEST_SUITE_P(
    Turns, KnobOfBridgedPlugin,
    ::testing::Values(KnobTurn{"PluginAnswers", KnobTurn::kAnswers, 1},
                      KnobTurn{"PluginHangsThenAnswersItsText", KnobTurn::kHangsThenAnswers, 1},
                      KnobTurn{"PluginHangsThenTakesTheNextValue", KnobTurn::kHangsThenAnswers, 2},
                      KnobTurn{"PluginHangsUntilClosed", KnobTurn::kHangsUntilClosed, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
