// The knob label of a hosted VST 3 plug-in's parameter while it changes on the host's audio thread,
// in process and through the real bridge program: the meter bundle inside the module's own circuit,
// its editor open on an X server of the test's own. The host automates Trim through a host
// parameter (blocks and setParameter on one thread, as hosts call them) and the processor reports
// its Peak in its output changes; the plug-in's controller writes each value in decibels, and the
// knob must read the text of the value it shows, not the one before, without the audio thread
// allocating.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "com/Settings.h"
#include "gui/KelControl.h"
#include "gui/KelUpdaters.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvaneEditor.h"
#include "processing/AllocationCounter.h"
#include "processing/base/HandOver.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/model/IParameter.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"
#include "support/BridgedModules.h"
#include "support/EditorCircuit.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "support/SuiteSettings.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vst3/Vst3Rig.h"

namespace {

namespace gc = kel::gui::components;
namespace tc = vardun::tavik::components;
namespace vst2 = platform::vst2;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using kel::processing::interprocess::BridgeSessionManager;

using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;
constexpr int kBlock = 256;
constexpr int kHostParameter = 0;

std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

/// Holds the hand-over thread in an action of its own until released (bounded), so the editor's
/// tick surely comes before the plug-in's controller hears of a change made on the audio thread.
class HandOverHold {
public:
    HandOverHold()
        : m_handOver([this] {
              m_running = true;
              const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (!m_released && std::chrono::steady_clock::now() < end)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              m_running = false;
          })
    {
    }
    /// True once the hand-over thread is inside the hold.
    bool hold()
    {
        m_released = false;
        m_handOver.request();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_running && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_running;
    }
    void release() { m_released = true; }
    ~HandOverHold() { release(); }

private:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_released{true};
    ::processing::HandOver m_handOver;  // last: ended first
};

class Vst3AutomatedLabel : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << server.error();
        if (bridged())
            bridgedModules.emplace(corvane::test::testBundle("meter"));
        corvane::test::suiteSettings("corvane_vst3_labels");
        tc::RedrawManager::installResolver();
        tc::WindowToolkit::getDefaultToolkit()->startTimerPump();
        com::Settings::instance().setInt("editorWidth", 800);
        com::Settings::instance().setInt("editorHeight", 600);
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        instance->setSampleRate(44100.0f);
        instance->setBlockSize(kBlock);
        effect = instance->getAeffect();
        editor = dynamic_cast<gc::CorvaneEditor*>(instance->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))));
        pumpFor(200);
    }
    void TearDown() override
    {
        if (editor != nullptr)
            editor->close();
        pumpFor(60);
        instance.reset();
        if (display != nullptr)
            XCloseDisplay(display);
        bridgedModules.reset();
    }
    bool bridged() const { return GetParam(); }
    std::string mode() const { return bridged() ? "bridged" : "in-process"; }

    /// The meter's node, placed in the editor's circuit between the host's input and output.
    gc::KelProcessorNode::Ptr addMeter()
    {
        ::processing::PluginInfo info;
        info.location = corvane::test::testBundle("meter");
        info.plugin_type = kel::processing::kFormatVst3;
        return corvane::test::addPluginBetweenEntryAndExit(*instance, *editor, info, vardun::tavik::Point2D(300, 150));
    }
    std::shared_ptr<kel::processing::IParameter> parameterOf(const gc::KelProcessorNode::Ptr& node, const std::string& name)
    {
        return corvane::test::parameterNamed(*instance, node, name);
    }
    std::shared_ptr<gc::KelParameter> knobOf(const gc::KelProcessorNode::Ptr& node,
                                             const std::shared_ptr<kel::processing::IParameter>& parameter)
    {
        // The node's default knob where it has one, else one made as the node's menu makes it.
        if (auto shown = std::dynamic_pointer_cast<gc::KelParameter>(
                instance->getViewModelMap()->getView(std::static_pointer_cast<kel::processing::ModelObject>(parameter))))
            return shown;
        const auto view = editor->getMainView();
        auto* control = kel::gui::getControlForComponent(view);
        return std::dynamic_pointer_cast<gc::KelParameter>(control->createParameterComponent(view, node, parameter));
    }

    /// The host's audio thread: `blocks` blocks of constant `input`, then (when `automate`) the host
    /// parameter set to `value`, as a host calls them. The allocations it made.
    long hostAudioThread(int blocks, float input, bool automate, float value)
    {
        long allocations = -1;
        std::thread([&] {
            std::vector<float> in(kBlock, input), out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
            float* inputs[2] = {in.data(), in.data()};
            float* outputs[2] = {out[0].data(), out[1].data()};
            const corvane::test::AllocationScope scope;
            for (int i = 0; i < blocks; ++i)
                effect->processReplacing(effect, inputs, outputs, kBlock);
            if (automate)
                effect->setParameter(effect, kHostParameter, value);
            allocations = scope.count();
            lastOutput = out[0][kBlock - 1];
        }).join();
        return allocations;
    }

    void screenshot(const std::string& name)
    {
        corvane::test::saveSettledScreenshot(display, parent, CORVANE_SCREENSHOT_DIR, name);
    }

    corvane::test::PrivateXServer server{"1024x768x24"};
    corvane::test::DisplayOverride useServer{server.name()};
    Display* display = nullptr;
    ::Window parent = 0;
    std::optional<corvane::test::BridgedModules> bridgedModules;
    std::unique_ptr<Instance> instance;
    vst2::AEffect* effect = nullptr;
    gc::CorvaneEditor* editor = nullptr;
    float lastOutput = 0.0f;  // the first channel's last sample of the last block
};

TEST_P(Vst3AutomatedLabel, theKnobReadsThePluginsTextOfEachValueTheHostAutomates)
{
    const auto node = addMeter();
    ASSERT_TRUE(node) << "the meter did not go into the circuit";
    EXPECT_EQ(BridgeSessionManager::Instance().getBridgePid() > 0, bridged()) << "the meter is not " << mode();
    const auto trim = parameterOf(node, "Trim");
    ASSERT_TRUE(trim) << "the meter has no Trim parameter";
    const auto host = instance->getModelController()->getHostParameter(kHostParameter);
    ASSERT_TRUE(host);
    const auto link = instance->getModelController()->connectParameters(host, trim);  // held by its maker
    ASSERT_TRUE(link) << "the host parameter was not linked";
    const auto knob = knobOf(node, trim);
    ASSERT_TRUE(knob && knob->getRangeModel()) << "no knob on Trim";
    hostAudioThread(4, 0.5f, false, 0.0f);  // the first blocks claim what they keep

    struct Change {
        float value;
        const char* text;  // the bundle's text: 20·log10(2·value), two decimals
    };
    const Change changes[] = {{0.45f, "-0.92 dB"}, {0.7f, "2.92 dB"}, {0.2f, "-7.96 dB"}};
    HandOverHold hold;
    int step = 0;
    for (const auto& change : changes) {
        ++step;
        SCOPED_TRACE("change " + std::to_string(step) + " to " + change.text);
        // The editor's tick shows the new value while the hand-over thread is held: the controller
        // has not heard of it yet, nor given its text.
        ASSERT_TRUE(hold.hold()) << "the hand-over thread did not take the hold";
        const long allocations = hostAudioThread(1, 0.5f, true, change.value);
        EXPECT_TRUE(pumpUntil([&] { return std::abs(knob->getRangeModel()->getValue() - change.value) < 1e-6; }, 3000))
            << "the knob shows " << knob->getRangeModel()->getValue();
        const std::string labelBeforeHandOver = knob->getLowerFlagText();
        hold.release();
        ASSERT_TRUE(::processing::HandOver::waitIdle(std::chrono::seconds(5))) << "the hand-over thread did not finish";
        // One tick of the editor after the controller has the value: the label is its text.
        kel::gui::KnobUpdater::instance().onTimer();
        EXPECT_EQ(knob->getLowerFlagText(), change.text)
            << "the label (\"" << labelBeforeHandOver << "\" before the controller heard of the value)";
        EXPECT_FLOAT_EQ(trim->getValue(), change.value);
        if (corvane::test::AllocationScope::available()) {
            EXPECT_EQ(allocations, 0) << "the host's audio thread allocated";
        }
        pumpFor(100);
        ASSERT_NO_FATAL_FAILURE(screenshot("trim-label-" + mode() + "-" + std::to_string(step) + ".png"));
    }
    // The processor has the last trim: a block of 0.5 comes out at 0.2 (a bridged block the bridge
    // did not serve in time is silent by design: a few are tried).
    for (int attempt = 0; attempt < 20 && std::abs(lastOutput - 0.2f) > 1e-6f; ++attempt)
        hostAudioThread(1, 0.5f, false, 0.0f);
    EXPECT_NEAR(lastOutput, 0.2f, 1e-6f) << "the processor did not get the last trim";
}

TEST_P(Vst3AutomatedLabel, theProcessorsPeakShowsItsTextAfterEachBlock)
{
    const auto node = addMeter();
    ASSERT_TRUE(node) << "the meter did not go into the circuit";
    const auto trim = parameterOf(node, "Trim");
    const auto peak = parameterOf(node, "Peak");
    ASSERT_TRUE(trim && peak);
    trim->setValue(0.2f);  // twice 0.2: the output is 0.4 times the input
    const auto knob = knobOf(node, peak);
    ASSERT_TRUE(knob && knob->getRangeModel()) << "no knob on Peak";

    struct Block {
        float input;
        float peak;
        const char* text;  // 20·log10(peak), two decimals
    };
    const Block blocks[] = {{0.5f, 0.2f, "-13.98 dB"}, {0.25f, 0.1f, "-20.00 dB"}, {0.125f, 0.05f, "-26.02 dB"}};
    int step = 0;
    for (const auto& block : blocks) {
        ++step;
        SCOPED_TRACE("block " + std::to_string(step) + " of input " + std::to_string(block.input));
        // A bridged block the bridge did not serve in time is silent by design: a few are tried.
        long allocations = 0;
        for (int attempt = 0; attempt < 20 && std::abs(peak->getValue() - block.peak) > 1e-6f; ++attempt) {
            allocations += hostAudioThread(1, block.input, false, 0.0f);
            if (bridged())
                pumpUntil([&] { return std::abs(peak->getValue() - block.peak) < 1e-6f; }, 200);
        }
        ASSERT_NEAR(peak->getValue(), block.peak, 1e-6f) << "the processor's peak did not reach its parameter";
        if (corvane::test::AllocationScope::available() && !bridged()) {
            EXPECT_EQ(allocations, 0) << "the host's audio thread allocated";
        }
        EXPECT_TRUE(pumpUntil([&] { return knob->getLowerFlagText() == block.text; }, 3000))
            << "the label says \"" << knob->getLowerFlagText() << "\"";
        EXPECT_NEAR(knob->getRangeModel()->getValue(), block.peak, 1e-6);
        ASSERT_NO_FATAL_FAILURE(screenshot("peak-label-" + mode() + "-" + std::to_string(step) + ".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(InProcessAndBridged, Vst3AutomatedLabel, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "bridged" : "inProcess"; });

}  // namespace
