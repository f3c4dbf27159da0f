// The demonstration circuit in the default style, built by the controller in a window on an X
// server of the test's own and driven with real input (XTest): every node is drawn by its SVG
// delegate (a hosted plug-in node of a real module by the plug-in one); a corona fades in over a
// core; Pan's output port dragged onto the exit and the Volume knob dragged to the right change
// what the saved state renders in corvane-host; a switch's mark follows the audio thread on the
// next tick of its updater.

#include <cairo.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DemoOnScreen.h"
#include "drawing/DrawingSupport.h"
#include "gui/KelControl.h"
#include "gui/KelUpdaters.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/KelProcessorNodeUI.h"
#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "gui/components/circuit/ui/svg/KelDualUI.h"
#include "gui/components/circuit/ui/svg/KelSvgIOUI.h"
#include "gui/components/circuit/ui/svg/KelSvgKnobUI.h"
#include "gui/components/circuit/ui/svg/KelSvgNodeUI.h"
#include "gui/components/circuit/ui/svg/KelSvgPacketUI.h"
#include "gui/components/circuit/ui/svg/KelSvgPluginUI.h"
#include "gui/components/circuit/ui/svg/KelSvgProcessorUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/base/HandOver.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ProcessorAdapter.h"
#include "support/HeldClock.h"
#include "support/ProgramRun.h"
#include "support/Pump.h"
#include "support/ScriptedDialogs.h"
#include "tools/circuit/DemoCircuit.h"
#include "vardun/com/threads/Stopwatch.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace {

using corvane::test::HeldClock;

namespace kc = kel::gui::components;
namespace kui = kel::gui::components::ui;
using vardun::tavik::Point2D;
using vardun::tavik::components::AComponent;

using corvane::test::activeUI;
using corvane::test::DemoOnScreen;
using corvane::test::difference;
using corvane::test::Rgb;

/// The tick within which a switch mark follows the audio thread.
constexpr int kSwitchTickMs = kel::gui::SwitchUpdater::kInterval;


TEST_F(DemoOnScreen, everyNodeIsDrawnFromItsDocumentWithCoresLinksAndFlagsOnScreen)
{
    // Beside the demo, a hosted plug-in node of a real module, as the plug-in browser adds one.
    if (!std::filesystem::exists(corvane::test::kEqualizerModule))
        GTEST_SKIP() << corvane::test::kEqualizerModule << " is not installed (dpf-plugins-vst)";
    const auto equalizer = addEqualizer();
    ASSERT_NE(equalizer, nullptr);
    equalizer->setLocation(view->getViewport()->getViewPosition() + Point2D(390, 390));
    equalizer->layoutPorts();
    // Its default knobs in a row beside it.
    int equalizerKnobs = 0;
    for (const auto& knob : knobsOf(equalizer))
        knob->setLocation(equalizer->getLocation() + Point2D(100 + 70 * equalizerKnobs++, 10));
    corvane::test::pumpFor(150);

    // Every node of the circuit is served by an SVG delegate, the plug-in by the plug-in one.
    int nodes = 0;
    for (const auto& child : view->getContentPanel()->getComponents())
        if (auto node = std::dynamic_pointer_cast<kc::KelNode>(child.get())) {
            ++nodes;
            EXPECT_NE(std::dynamic_pointer_cast<kui::KelSvgNodeUI>(activeUI(node)), nullptr) << node->getName();
        }
    const int equalizerNodes =
        1 + static_cast<int>(equalizer->getInputPorts().size() + equalizer->getOutputPorts().size()) + equalizerKnobs;
    EXPECT_EQ(nodes, 10 + equalizerNodes)
        << "entry, exit, two processors with two ports each, two knobs, the plug-in with its ports and knobs";
    EXPECT_NE(std::dynamic_pointer_cast<kui::KelSvgPluginUI>(activeUI(equalizer)), nullptr);
    auto flag = kc::KelFlag::create();
    flag->setTarget(demo.volume);
    view->addAtZOrder(flag, 1.0f, false);
    corvane::test::pumpFor(150);

    const auto shot = settledCapture();
    keep(shot, "demo");
    const Rgb background = rgbAt(shot, demo.volume, Point2D(-45, 45));
    // Cores in their colours from the style's sheet (where the pictures leave them uncovered).
    const Rgb volumeCore = rgbAt(shot, demo.volume, Point2D(0, 16));
    EXPECT_LT(difference(volumeCore, {0x3d, 0x7a, 0xb8}), 30) << volumeCore.r << "," << volumeCore.g << "," << volumeCore.b;
    const Rgb exitCore = rgbAt(shot, demo.exits.front(), Point2D(0, 13));
    EXPECT_LT(difference(exitCore, {0xe0, 0x50, 0x3c}), 30) << exitCore.r << "," << exitCore.g << "," << exitCore.b;
    const Rgb entryCore = rgbAt(shot, demo.entries.front(), Point2D(0, 13));
    EXPECT_LT(difference(entryCore, {0x4c, 0xaf, 0x50}), 30);
    const Rgb inputCore = rgbAt(shot, demo.volume->getInputPorts().front(), Point2D(0, 4));
    EXPECT_LT(difference(inputCore, {0xd8, 0xdd, 0xe3}), 30);
    // The plug-in's core left of its picture and above its editor button.
    const Rgb pluginCore = rgbAt(shot, equalizer, Point2D(-14, 0));
    EXPECT_LT(difference(pluginCore, {0x5a, 0x64, 0x70}), 30)
        << pluginCore.r << "," << pluginCore.g << "," << pluginCore.b;
    // At rest no corona shows: just beyond the core lies the background.
    EXPECT_LT(difference(rgbAt(shot, demo.volume, Point2D(-24, 0)), rgbAt(shot, demo.volume, Point2D(-45, 0))), 30);
    // The link from the Volume's output to the Pan's input: grey over the background half way.
    const auto from = demo.volume->getOutputPorts().front();
    const auto to = demo.pan->getInputPorts().front();
    const Point2D half = (to->getLocation() - from->getLocation()) * 0.5;
    const Rgb link = rgbAt(shot, from, half);
    EXPECT_GT(difference(link, rgbAt(shot, from, half + Point2D(0, 25))), 30) << "the link shows";
    // The flag's pole rises from the node's centre above the core.
    EXPECT_GT(difference(rgbAt(shot, demo.volume, Point2D(0, -30)), background), 30) << "the flag shows";
}

TEST_F(DemoOnScreen, aCoronaFadesInOverTheCoreAndOutAgain)
{
    const auto ui = std::dynamic_pointer_cast<kui::KelSvgNodeUI>(activeUI(demo.volume));
    ASSERT_NE(ui, nullptr);
    const auto corona = ui->getCorona();
    EXPECT_FALSE(corona->isVisible());
    const auto before = settledCapture();

    moveTo(onScreen(demo.volume));
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return ui->getCoronaAlpha() >= ui->getCoronaOpacity(); }))
        << "the corona never reached its opacity, at " << ui->getCoronaAlpha();
    EXPECT_DOUBLE_EQ(ui->getCoronaOpacity(), 0.5) << "the style sheet's fill-opacity";
    EXPECT_TRUE(corona->isVisible());
    EXPECT_TRUE(demo.volume->contains(Point2D(30 + 26, 30))) << "the corona widens the hit area";
    const auto lit = settledCapture();
    keep(lit, "corona");
    const Rgb ring = rgbAt(lit, demo.volume, Point2D(-25, 0));
    EXPECT_GT(difference(ring, rgbAt(before, demo.volume, Point2D(-25, 0))), 60) << "the ring shows";
    EXPECT_GT(ring.r, rgbAt(before, demo.volume, Point2D(-25, 0)).r + 60) << "yellow over the blue background";

    moveTo(onScreen(demo.volume) + Point2D(0, 120));
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return !corona->isVisible(); })) << "the corona never faded out";
    EXPECT_TRUE(demo.volume->contains(Point2D(30 + 26, 30))) << "the faded ring is still the node's to grab";
    EXPECT_FALSE(demo.volume->contains(Point2D(30 + 31, 30))) << "beyond the ring";
}

TEST_F(DemoOnScreen, panWiredToTheExitAndTheVolumeKnobTurnedChangeWhatTheStateRenders)
{
    EXPECT_EQ(renderedPeak("unwired"), "0");

    // Pan's output port dragged onto the exit connects them.
    drag(onScreen(demo.pan->getOutputPorts().front()), onScreen(demo.exits.front()), 10);
    corvane::test::pumpFor(100);
    EXPECT_EQ(renderedPeak("wired"), "0.225");

    // The Volume's SVG knob dragged 50 px to the right: a quarter of its range more.
    const auto knobUI = std::dynamic_pointer_cast<kui::KelSvgKnobUI>(activeUI(demo.volumeKnob));
    ASSERT_NE(knobUI, nullptr);
    const Point2D knob = onScreen(knobUI->getKnob());
    drag(knob, knob + Point2D(50, 0), 10);
    corvane::test::pumpFor(100);
    EXPECT_NEAR(demo.volumeKnob->getRangeModel()->getValue(), 0.85, 1e-6);
    keep(settledCapture(), "wired-and-turned");
    EXPECT_NEAR(std::stod(renderedPeak("turned")), 0.319, 5e-4);
}

TEST_F(DemoOnScreen, aProcessorsCoreDrawsNoConnectionWhileAPortsCoreDoes)
{
    auto connections = [this] {
        int count = 0;
        for (const auto& child : view->getContentPanel()->getComponents())
            count += std::dynamic_pointer_cast<kc::KelConnection>(child.get()) != nullptr;
        return count;
    };
    const int before = connections();
    moveTo(onScreen(demo.volume));
    button(1, true);
    moveTo(onScreen(demo.volume) + Point2D(40, 40));
    moveTo(onScreen(demo.pan->getInputPorts().front()));
    EXPECT_EQ(view->getStatusMessage().find("connecting"), std::string::npos)
        << "a connecting text from a processor: " << view->getStatusMessage();
    button(1, false);
    corvane::test::pumpFor(100);
    EXPECT_EQ(connections(), before);

    // The same gesture from an output port's core connects and says so on the way.
    const auto output = demo.volume->getOutputPorts().front();
    const auto exit = demo.exits.front();
    moveTo(onScreen(output));
    button(1, true);
    moveTo(onScreen(output) + Point2D(20, 20));
    moveTo(onScreen(exit));
    EXPECT_EQ(view->getStatusMessage(), "connecting to..." + exit->getName());
    button(1, false);
    corvane::test::pumpFor(100);
    EXPECT_EQ(connections(), before + 1);
    EXPECT_EQ(view->getStatusMessage(), "");
}

TEST_F(DemoOnScreen, aKnobsOwnCoronaDrawsTheConnectionToAnotherKnob)
{
    const auto ui = std::dynamic_pointer_cast<kui::KelSvgKnobUI>(activeUI(demo.volumeKnob));
    ASSERT_NE(ui, nullptr);
    auto connectionsBetweenKnobs = [this] {
        int count = 0;
        for (const auto& child : view->getContentPanel()->getComponents())
            if (auto connection = std::dynamic_pointer_cast<kc::KelConnection>(child.get()))
                count += connection->getSource() == demo.volumeKnob || connection->getTarget() == demo.volumeKnob
                             ? (connection->getSource() == demo.panKnob || connection->getTarget() == demo.panKnob)
                             : 0;
        return count;
    };
    // Over the knob both coronas fade in; the left half, the knob's own, is where a connection starts.
    moveTo(onScreen(ui->getKnob()));
    ASSERT_TRUE(corvane::test::pumpUntil([&] { return ui->getCore()->isVisible() && ui->getCorona()->isVisible(); }))
        << "the coronas never showed";
    keep(settledCapture(), "knob-coronas");
    const Point2D start = onScreen(demo.volumeKnob) + Point2D(-17, 0);
    moveTo(start);
    button(1, true);
    moveTo(start + Point2D(20, 30));
    moveTo(onScreen(demo.panKnob));
    EXPECT_EQ(view->getStatusMessage(), "connecting to..." + demo.panKnob->getName());
    button(1, false);
    corvane::test::pumpFor(100);
    EXPECT_EQ(connectionsBetweenKnobs(), 1);
}

TEST_F(DemoOnScreen, aPacketsMenuRenamesKeepsTheNameWhenCancelledAndUnpacks)
{
    corvane::test::ScriptedDialogs::Scope dialogs;
    auto packet = kc::KelPacket::create();
    packet->setName("Packet");
    packet->setLocation(view->getViewport()->getViewPosition() + Point2D(560, 380));
    view->addAtZOrder(packet, 4.0f, false);
    // The drawn packet delegate comes with its own work; a drawn processor stands in as the fallback.
    using PacketDual =
        kui::KelDualUI<kui::KelSvgPacketUI, kui::KelProcessorNodeUI<kc::KelConcreteProcessor<kc::processorTypes::Pan>>>;
    packet->setUI(PacketDual::create());
    packet->add(demo.pan);
    packet->pack();
    corvane::test::pumpFor(100);
    ASSERT_NE(std::dynamic_pointer_cast<kui::KelSvgPacketUI>(activeUI(packet)), nullptr);
    EXPECT_FALSE(demo.pan->isVisible());

    auto chooseEntry = [&](const std::string& text) {
        const auto menu = openMenuAt(onScreen(packet));
        ASSERT_NE(menu, nullptr) << "no menu for " << text;
        for (const auto& child : menu->getComponents())
            if (auto item = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(child.get()))
                if (item->getText() == text) {
                    choose(item);
                    corvane::test::pumpFor(100);
                    return;
                }
        ADD_FAILURE() << "no entry " << text;
    };
    dialogs->answer("Drums");
    chooseEntry("rename...");
    EXPECT_EQ(packet->getName(), "Drums");
    chooseEntry("rename...");  // no answer queued: the dialog is cancelled
    EXPECT_EQ(packet->getName(), "Drums");
    ASSERT_EQ(dialogs->requests().size(), 2u);
    EXPECT_EQ(dialogs->requests().front().caption, "Name");

    const Point2D packedAt = packet->getLocation() + packet->getPackedComponents().front().second;
    chooseEntry("unpack");
    EXPECT_TRUE(demo.pan->isVisible());
    EXPECT_EQ(demo.pan->getLocation(), packedAt) << "at its place in the group";
    EXPECT_EQ(packet->getParent(), nullptr) << "the packet left the view";
}

TEST_F(DemoOnScreen, aSwitchSelectedOnTheAudioThreadShowsItsActiveMarkOnTheUpdatersNextTick)
{
    auto* control = kel::gui::getControlForComponent(view);
    auto node = kc::getComponentFactory(view).getProcessorCreator("internal.InputSwitch")(view);
    control->addNode(view, node);
    node->setLocation(view->getViewport()->getViewPosition() + Point2D(360, 380));
    node->layoutPorts();
    ASSERT_GE(node->getInputPorts().size(), 2u);
    // Only what reaches an exit runs on the audio thread.
    ASSERT_NE(control->connect(view, node->getOutputPorts().at(0), demo.exits.front()), nullptr);
    std::vector<std::shared_ptr<vardun::tavik::IDrawable>> marks;
    std::vector<std::shared_ptr<vardun::tavik::components::SyncedSceneGraph>> graphs;
    for (const auto& port : node->getInputPorts()) {
        const auto ui = std::dynamic_pointer_cast<kui::KelSvgIOUI>(activeUI(port));
        ASSERT_NE(ui, nullptr);
        graphs.push_back(ui->getImageComponent()->getSceneGraph());
        marks.push_back(graphs.back()->getElementById(kui::KelSvgIOUI::kActiveId));
        ASSERT_NE(marks.back(), nullptr);
    }
    const auto model = std::dynamic_pointer_cast<kel::processing::ProcessorAdapter>(
        kel::gui::getModelObject<kel::processing::IProcessor>(view, node));
    ASSERT_NE(model, nullptr);
    auto inputSwitch = std::dynamic_pointer_cast<::processing::InputSwitch>(model->getProcessor());
    ASSERT_NE(inputSwitch, nullptr);

    // The host's audio thread: the selection is taken at the start of its next block, and the
    // switch's announcement leaves through the hand-over thread. The clock is held meanwhile, so the
    // mark can only come with a tick of the switch updater that the test lets fall due.
    kel::processing::CorvanePlug& host = *plug;
    host.setSampleRate(48000.0f);
    host.setBlockSize(64);
    auto* toolkit = vardun::tavik::components::WindowToolkit::getDefaultToolkit();
    {
        HeldClock clock;
        toolkit->pump();  // whatever was due has run: the updater's next tick lies at most one interval ahead
        ASSERT_FALSE(graphs[1]->isVisible(marks[1]));
        std::thread audio([&] {
            std::vector<float> in(64, 0.0f), left(64), right(64);
            float* inputs[2] = {in.data(), in.data()};
            float* outputs[2] = {left.data(), right.data()};
            inputSwitch->setState(1);
            for (int i = 0; i < 4; ++i)
                host.processReplacing(inputs, outputs, 64);
        });
        audio.join();
        ASSERT_TRUE(::processing::HandOver::waitIdle(std::chrono::milliseconds(2000)))
            << "the switch's announcement never left the hand-over thread";
        toolkit->pump();
        EXPECT_FALSE(graphs[1]->isVisible(marks[1])) << "the mark showed before the updater's tick";
        clock.advanceMs(kSwitchTickMs);
        toolkit->pump();
        EXPECT_TRUE(graphs[1]->isVisible(marks[1]))
            << "the second input's mark did not show on the next " << kSwitchTickMs << " ms tick; its flag "
            << node->getInputPorts()[1]->testFlag(1);
    }
    EXPECT_FALSE(graphs[0]->isVisible(marks[0])) << "the first input's mark went";
    EXPECT_TRUE(node->getInputPorts()[1]->testFlag(1));
    keep(settledCapture(), "switch");
}

}  // namespace
