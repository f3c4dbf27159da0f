// The editor of a real plug-in instance in a parent window of the bench's own (needs a display,
// e.g. xvfb-run): an opening up to ViewIsReadyEvent, a close that writes a view of 100 components
// into the stored text, one idle pump with nothing to redraw, and one knob's turn drawn.
//
// Then what an open editor costs while its circuit plays: 64 nodes of one kind (or of the eight
// kinds with audio pins, mixed), each fed from the input, their outputs to the output, the audio
// at its real pace (512 frames at 44.1 kHz, a 440 Hz sine) on a thread of its own, the editor idled
// at 60 Hz as a host does; and the same while the host stands still, feeding silence.
// editor_core_percent is the CPU time of everything but the audio thread over the wall time (the
// window thread, the timers, the hand-over); host_loop_core_percent the part of it that the bench's
// own frame loop takes on the window thread outside the editor's idle (its sleeps and clock reads,
// what a host's loop costs with or without us); closed_core_percent the same as editor_core_percent
// over a span as long with the editor closed and the circuit playing on, and
// editor_added_core_percent the difference, what the open editor adds; audio_core_percent the audio
// thread's own; audio_allocs the heap allocations of the audio thread over the whole run.
// CORVANE_PLAYING_PNG names where each row's picture of the window goes, after its measured span.

#include <benchmark/benchmark.h>

#include <X11/Xutil.h>
#include <cairo.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/ThreadMallocCount.h"

#include "bench/support/EditorHost.h"
#include "bench/support/StyleInputs.h"
#include "gui/KelControl.h"
#include "vardun/tavik/drawing/DevicePicture.h"
#include "gui/PlacementFinder.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "plugin/instance/CorvaneEditor.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

namespace {

using kel::gui::components::CorvaneEditor;

struct Rig : corvane::bench::EditorHost {
    void pump(int times)
    {
        for (int i = 0; i < times; ++i)
            editor->idle();
    }
};

void BM_openToViewIsReady(benchmark::State& state)
{
    Rig rig;
    if (rig.editor == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    if (!corvane::bench::haveStyle(state))
        return;
    int ready = 0;
    auto connection = rig.editor->addEventListener([&](void*, const kel::gui::components::ViewIsReadyEvent&) { ++ready; });
    for (auto _ : state) {
        rig.editor->open(rig.handle());
        state.PauseTiming();
        rig.editor->close();
        rig.pump(2);
        state.ResumeTiming();
    }
    connection.disconnect();
    state.counters["ready"] = double(ready);
}
BENCHMARK(BM_openToViewIsReady)->Unit(benchmark::kMillisecond);

void BM_closeToStoredText100(benchmark::State& state)
{
    Rig rig;
    if (rig.editor == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    if (!corvane::bench::haveStyle(state))
        return;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.editor->open(rig.handle());
        auto view = rig.editor->getMainView();
        for (int i = 0; i < 98; ++i) {
            auto component = kel::gui::components::KelConcreteIO<kel::gui::components::ioTypes::Entry>::create();
            component->setName("in " + std::to_string(i));
            component->setBounds(vardun::tavik::Rectangle(5000 + (i % 10) * 50, 5000 + (i / 10) * 50, 40, 40));
            view->addAtZOrder(component, 4.0f);
        }
        view.reset();
        state.ResumeTiming();
        rig.editor->close();
        state.PauseTiming();
        bytes = rig.editor->getStoredViewState().size();
        rig.editor->setStoredViewState({}, CorvaneEditor::kViewStateVersion);
        rig.pump(2);
        state.ResumeTiming();
    }
    state.counters["text_bytes"] = double(bytes);
}
BENCHMARK(BM_closeToStoredText100)->Unit(benchmark::kMillisecond);

void BM_idlePumpNothingToRedraw(benchmark::State& state)
{
    Rig rig;
    if (rig.editor == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    if (!corvane::bench::haveStyle(state))
        return;
    rig.editor->open(rig.handle());
    rig.pump(200);  // first paints done
    for (auto _ : state)
        rig.editor->idle();
}
BENCHMARK(BM_idlePumpNothingToRedraw)->Unit(benchmark::kMicrosecond);

/// The SVG component that draws a knob node; empty before its delegate is installed.
vardun::tavik::components::SvgComponent::Ptr knobImage(const kel::gui::components::KelStdKnobParameter& knob)
{
    for (const auto& child : knob.getComponents())
        if (auto image = std::dynamic_pointer_cast<vardun::tavik::components::SvgComponent>(child.get()))
            return image;
    return nullptr;
}

/// One turn and its draw, out of line so that a profiler can count it alone.
[[gnu::noinline]] void turnAndDraw(kel::gui::components::KelStdKnobParameter& knob,
                                   vardun::tavik::components::SvgComponent& image,
                                   const vardun::tavik::IDrawContext::Ptr& context, double value)
{
    using namespace vardun::tavik;
    knob.getRangeModel()->setValue(value);
    context->save();
    context->clip(Rectangle(8, 8, 25, 25));
    context->translate(Point2D(0.25, 0.5));
    context->clip(Rectangle(0, 0, image.getWidth(), image.getHeight()));
    image.drawComponent(context);
    context->restore();
}

/// A knob node of the open editor turned a little and its SVG drawn clipped to the handle's box, as
/// the circuit's layer draws it at each turn, into an image of the bench's own: /0 the document drawn
/// whole at every draw, /1 the parts below the handle painted from the picture the knob keeps.
void BM_knobTurnRepaint(benchmark::State& state)
{
    using namespace vardun::tavik;
    Rig rig;
    if (rig.editor == nullptr || !rig.openEditor()) {
        state.SkipWithError("no display");
        return;
    }
    if (!corvane::bench::haveStyle(state))
        return;
    auto view = std::dynamic_pointer_cast<kel::gui::components::KelCircuidView>(rig.editor->getMainView());
    auto knob = kel::gui::components::KelStdKnobParameter::create();
    if (view)
        view->addAtZOrder(knob, 3.0f, true);
    rig.pump(10);
    const auto image = knobImage(*knob);
    if (!image) {
        state.SkipWithError("the knob has no SVG component");
        return;
    }
    if (state.range(0) == 0)
        image->setPictureBelow({});
    const auto target = getTavikFactory()->createImageSurface(64, 64);
    const auto context = getTavikFactory()->createContext(target);
    double value = 0.5;
    for (auto _ : state) {
        value = value < 0.9 ? value + 0.013 : 0.1;
        turnAndDraw(*knob, *image, context, value);
    }
}
BENCHMARK(BM_knobTurnRepaint)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// ---- an open editor while its circuit plays ---------------------------------------------------

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

constexpr const char* kLiveKinds[] = {
    "internal.Volume",     "internal.Pan",       "internal.InputSwitch", "internal.OutputSwitch",
    "internal.ADSRTrigger", "internal.InputStep", "internal.OutputStep",  "internal.PeakTracker",
};

/// 64 nodes of `kinds` (taken in turn) added in the open editor through its control, each with what
/// the control adds along (its ports, its default knobs) moved as one group, as a user lays a circuit
/// out: in rows as wide as the window from its top left corner, so that what does not fit in the
/// window lies below it, as in any circuit larger than its window.
bool placeNodes(const kel::gui::components::KelCircuidView::Ptr& view, const std::vector<const char*>& kinds)
{
    using namespace kel::gui::components;
    using kel::gui::PlacementFinder;
    auto* control = kel::gui::getControlForComponent(view);
    std::shared_ptr<KelNode> entry, exit;
    for (const auto& child : view->getContentPanel()->getComponents()) {
        if (auto io = std::dynamic_pointer_cast<KelConcreteIO<ioTypes::Entry>>(child.get()); io && !entry)
            entry = io;
        if (auto io = std::dynamic_pointer_cast<KelConcreteIO<ioTypes::Exit>>(child.get()); io && !exit)
            exit = io;
    }
    if (control == nullptr || !entry || !exit)
        return false;
    std::vector<PlacementFinder::Components> groups;
    for (int i = 0; i < 64; ++i) {
        auto node = getComponentFactory(view).getProcessorCreator(kinds[std::size_t(i) % kinds.size()])(view);
        control->addNode(view, node);
        PlacementFinder::Components group;
        for (const auto& member : view->getSelection()->getMembers())
            if (auto component = member.lock())
                group.push_back(component);
        groups.push_back(std::move(group));
        if (node->getInputPorts().empty() || !control->connect(view, entry, node->getInputPorts().front()))
            return false;
        if (!node->getOutputPorts().empty() && !control->connect(view, node->getOutputPorts().front(), exit))
            return false;
    }
    view->getSelection()->clear();
    // Rows as wide as the window, the groups in the order they were added, each row as high as its
    // highest group.
    const auto visible = PlacementFinder::visibleArea(*view);
    constexpr double kGap = 16.0;
    double x = visible.getX() + kGap, y = visible.getY() + kGap, rowHeight = 0.0;
    for (const auto& group : groups) {
        const auto bounds = PlacementFinder::groupBounds(*view, group);
        if (x > visible.getX() + kGap && x + bounds.getWidth() > visible.getFarCorner().x - kGap) {
            x = visible.getX() + kGap;
            y += rowHeight + kGap;
            rowHeight = 0.0;
        }
        PlacementFinder::moveGroup(*view, group, vardun::tavik::Point2D(x, y));
        x += bounds.getWidth() + kGap;
        rowHeight = std::max(rowHeight, double(bounds.getHeight()));
    }
    return true;
}

/// The parent window as the X server shows it, to CORVANE_PLAYING_PNG with the row's number and
/// ".png" added, when the variable is set.
void writeParentPicture(const Rig& rig, std::int64_t row)
{
    const char* prefix = std::getenv("CORVANE_PLAYING_PNG");
    if (prefix == nullptr)
        return;
    XSync(rig.display, False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(rig.display, rig.parent, &attributes);
    XImage* image = XGetImage(rig.display, rig.parent, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image->width, image->height);
    auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = std::uint32_t(XGetPixel(image, x, y)) & 0xffffffu;
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, (std::string(prefix) + std::to_string(row) + ".png").c_str());
    cairo_surface_destroy(surface);
    XDestroyImage(image);
}

/// Frames of 60 Hz in a measured span: three seconds.
constexpr int kFramesMeasured = 180;

void openEditorPlaying(benchmark::State& state, const std::vector<const char*>& kinds, bool sounding)
{
    Rig rig;
    if (rig.editor == nullptr || !rig.openEditor()) {
        state.SkipWithError("no display");
        return;
    }
    if (!corvane::bench::haveStyle(state))
        return;
    auto view = std::dynamic_pointer_cast<kel::gui::components::KelCircuidView>(rig.editor->getMainView());
    if (!view || !placeNodes(view, kinds)) {
        state.SkipWithError("the circuit was not built in the editor");
        return;
    }
    constexpr int kBlock = 512;
    auto* effect = rig.instance->getAeffect();
    effect->dispatcher(effect, platform::vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, platform::vst2::effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    effect->dispatcher(effect, platform::vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
    rig.pump(60);  // the first paints

    std::atomic<bool> playing{true};
    long audioAllocs = 0;
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        const auto period = std::chrono::nanoseconds(std::int64_t(1e9 * kBlock / 44100.0));
        auto next = std::chrono::steady_clock::now();
        long frame = 0;
        while (playing.load()) {
            for (int i = 0; i < kBlock; ++i, ++frame)
                left[std::size_t(i)] = right[std::size_t(i)] =
                    sounding ? float(0.5 * std::sin(2.0 * M_PI * 440.0 * double(frame % 44100) / 44100.0)) : 0.0f;
            t_mallocs = 0;
            t_countMallocs = true;
            effect->processReplacing(effect, inputs, outputs, kBlock);
            t_countMallocs = false;
            audioAllocs += t_mallocs;
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
    clockid_t audioClock{};
    pthread_getcpuclockid(audio.native_handle(), &audioClock);
    // Half a second for the circuit to settle (fades, first events), then the measured span.
    const auto frame = std::chrono::nanoseconds(16'666'667);
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) {
        rig.editor->idle();
        std::this_thread::sleep_until(next += frame);
    }
    double wall = 0.0;
    double processCpu = 0.0;
    double audioCpu = 0.0;
    double idleCpu = 0.0;        // the host's thread inside the editor's idle
    double hostThreadCpu = 0.0;  // the host's thread in all
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double audioStart = cpuSeconds(audioClock);
        const double hostStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < kFramesMeasured; ++i) {
            const double idleStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            rig.editor->idle();
            idleCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - idleStart;
            std::this_thread::sleep_until(next += frame);
        }
        hostThreadCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - hostStart;
        audioCpu += cpuSeconds(audioClock) - audioStart;
        processCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    writeParentPicture(rig, state.range(0));
    // What the pictures of the looks drawn keep, against their budget.
    state.counters["picture_kib"] = double(vardun::tavik::PictureBudget::used()) / 1024.0;
    // The same span with the editor closed: the host's loop goes on without idling it, the circuit
    // plays as before. What opening the editor adds is the difference.
    rig.editor->close();
    // Half a second for what the close itself left (its teardown is not what an open editor costs).
    for (int i = 0; i < 30; ++i)
        std::this_thread::sleep_until(next += frame);
    double closedWall = 0.0;
    double closedCpu = 0.0;
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double audioStart = cpuSeconds(audioClock);
        for (int i = 0; i < kFramesMeasured * int(state.iterations()); ++i) {
            (void)cpuSeconds(CLOCK_THREAD_CPUTIME_ID);  // the open span's frames read these too
            (void)cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            std::this_thread::sleep_until(next += frame);
        }
        closedCpu = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) - (cpuSeconds(audioClock) - audioStart);
        closedWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    playing.store(false);
    audio.join();
    state.counters["editor_core_percent"] = 100.0 * (processCpu - audioCpu) / wall;
    state.counters["host_loop_core_percent"] = 100.0 * (hostThreadCpu - idleCpu) / wall;
    state.counters["closed_core_percent"] = 100.0 * closedCpu / closedWall;
    state.counters["editor_added_core_percent"] =
        state.counters["editor_core_percent"] - state.counters["closed_core_percent"];
    state.counters["audio_core_percent"] = 100.0 * audioCpu / wall;
    state.counters["audio_allocs"] = double(audioAllocs);
}

void openEditorOfKind(benchmark::State& state, bool sounding)
{
    const auto kind = std::size_t(state.range(0));
    if (kind < std::size(kLiveKinds)) {
        state.SetLabel(kLiveKinds[kind]);
        openEditorPlaying(state, {kLiveKinds[kind]}, sounding);
    } else {
        state.SetLabel("mixed");
        openEditorPlaying(state, std::vector<const char*>(std::begin(kLiveKinds), std::end(kLiveKinds)), sounding);
    }
}

void BM_openEditorPlaying(benchmark::State& state)
{
    openEditorOfKind(state, true);
}
BENCHMARK(BM_openEditorPlaying)->DenseRange(0, 8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// One step of an input step node: the mark moves from one input to the next, as the step updater
/// moves it, and the editor's idle pump paints it. Out of line so that a profiler can count it alone.
[[gnu::noinline]] void stepAndPaint(Rig& rig, const kel::gui::components::KelProcessorNode& node, std::size_t& active)
{
    const auto& ports = node.getInputPorts();
    ports[active]->setFlag(kel::gui::components::KelIO::kActiveBit, false);
    active = (active + 1) % ports.size();
    ports[active]->setFlag(kel::gui::components::KelIO::kActiveBit, true);
    rig.editor->idle();
}

/// The 64 input step nodes of BM_openEditorIdle/5, the circuit not running: one node's step mark
/// moves at each iteration and the window is painted (each one after the redraw manager's throttle).
void BM_stepMarkRepaint(benchmark::State& state)
{
    Rig rig;
    if (rig.editor == nullptr || !rig.openEditor()) {
        state.SkipWithError("no display");
        return;
    }
    if (!corvane::bench::haveStyle(state))
        return;
    auto view = std::dynamic_pointer_cast<kel::gui::components::KelCircuidView>(rig.editor->getMainView());
    if (!view || !placeNodes(view, {"internal.InputStep"})) {
        state.SkipWithError("the circuit was not built in the editor");
        return;
    }
    rig.pump(60);  // the first paints
    // The first node placed, in the window's top left corner.
    std::shared_ptr<kel::gui::components::KelProcessorNode> node;
    for (const auto& child : view->getContentPanel()->getComponents())
        if (auto found = std::dynamic_pointer_cast<kel::gui::components::KelProcessorNode>(child.get());
            found && found->getInputPorts().size() > 1 &&
            (!node || found->getY() < node->getY() || (found->getY() == node->getY() && found->getX() < node->getX())))
            node = found;
    if (!node) {
        state.SkipWithError("no step node with two inputs");
        return;
    }
    std::size_t active = 0;
    for (const auto& port : node->getInputPorts())
        port->setFlag(kel::gui::components::KelIO::kActiveBit, false);
    rig.pump(2);
    for (auto _ : state) {
        // Past the redraw manager's throttle, so that the step is painted at once.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(vardun::tavik::components::RedrawManager::kThrottleMs + 2));
        rig.pump(1);
        state.ResumeTiming();
        stepAndPaint(rig, *node, active);
    }
}
BENCHMARK(BM_stepMarkRepaint)->Iterations(120)->Unit(benchmark::kMicrosecond);

/// The same circuits while the host stands still: it goes on calling the plug-in, with silence, as
/// hosts do when their transport is stopped.
void BM_openEditorIdle(benchmark::State& state)
{
    openEditorOfKind(state, false);
}
BENCHMARK(BM_openEditorIdle)->DenseRange(0, 8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
