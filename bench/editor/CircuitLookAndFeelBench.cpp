// A circuit drawn by the circuit look and feel: 200 processor nodes (half with an image, half the
// black disc) and 300 connections between them, repainted whole into an image of the visible part
// (CORVANE_REPAINT_PNG names a file to write the picture to);
// the same circuit in a window of its own (a 1600 x 800 viewport), painted as the window paints it:
// the whole window from scratch, one frame of a node being dragged (the frames after a drag's first, with the slowest of them), the two frames in which a node
// that lay still starts moving again (its picture settled into the rest first), and one frame in
// which a node only asks to be redrawn (its corona fading or its value changing) while nothing moves,
// and one frame in which the port marks of 67 switch nodes all move at once (CORVANE_MARKS_PNG and
// CORVANE_MARKS_FULL_PNG name files for its last frame and the same state painted whole)
// (CORVANE_WINDOW_PNG and CORVANE_DRAG_PNG name files for the window's picture as first painted and
// after the drag, with the node 30 x 15 from where it started; CORVANE_DRAG_FULL_PNG for the same
// state painted whole; CORVANE_DRAG_START_PNG and CORVANE_DRAG_START_FULL_PNG the same for a node
// that settled and moved again);
// and the search for the node under the pointer that every step of a connection drag makes.
// Every row needs the build's style (its bg.svg): without it a view draws its fallback document,
// so a row fails rather than time something else.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/support/StyleInputs.h"
#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/com/threads/Stopwatch.h"
#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"

using namespace kel::gui::components;
using vardun::tavik::Point2D;

namespace {

constexpr int kNodes = 200;
constexpr int kConnections = 300;
constexpr int kColumns = 20;
constexpr double kSpacing = 80;

struct Circuit {
    KelCircuidView::Ptr view;
    std::vector<std::shared_ptr<KelProcessorNode>> nodes;
    std::shared_ptr<ui::KelLookAndFeel> lookAndFeel;
};

void startModule()
{
    static const bool started = [] {
        setenv("CORVANE_NO_DIALOGS", "1", 0);
        com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
        return true;
    }();
    (void)started;
}

/// False (the row skipped with the reason) when the style is missing.
bool haveInputs(benchmark::State& state)
{
    startModule();
    return corvane::bench::haveStyle(state);
}

Circuit makeCircuit()
{
    startModule();
    Circuit circuit;
    circuit.lookAndFeel = ui::KelLookAndFeel::create();
    circuit.view = KelCircuidView::create();
    for (int i = 0; i < kNodes; ++i) {
        std::shared_ptr<KelProcessorNode> node;
        if (i % 2 == 0)
            node = KelConcreteProcessor<processorTypes::Volume>::create();
        else
            node = KelConcreteProcessor<processorTypes::DCTester>::create();
        node->setLocation(Point2D((i % kColumns) * kSpacing, (i / kColumns) * kSpacing));
        circuit.view->addAtZOrder(node, 4.0f, true);
        circuit.nodes.push_back(node);
    }
    for (int i = 0; i < kConnections; ++i) {
        auto connection = KelConcreteConnection<connectionTypes::IO>::create();
        connection->setSource(circuit.nodes[i % kNodes]);
        connection->setTarget(circuit.nodes[(i * 7 + 1) % kNodes]);
        circuit.view->addAtZOrder(connection, 5.0f);
    }
    // Every child gets its delegate from the look and feel, as in a window.
    circuit.view->getContentPanel()->installUI(circuit.lookAndFeel);
    return circuit;
}

void BM_repaintCircuit(benchmark::State& state)
{
    if (!haveInputs(state))
        return;
    auto circuit = makeCircuit();
    const int width = int(kColumns * kSpacing);
    const int height = int(kNodes / kColumns * kSpacing);
    auto surface = vardun::tavik::createCairoImageSurface(width, height);
    auto context = std::make_shared<vardun::tavik::CairoDrawContext>(surface);
    const auto panel = circuit.view->getContentPanel();
    const auto paint = [&] {
        context->save();
        context->translate(Point2D(-KelCircuidView::kStartPosition, -KelCircuidView::kStartPosition));
        for (const auto& child : panel->getComponents()) {
            const auto component = child.get();
            context->save();
            context->translate(component->getLocation());
            // What a window's redraw manager runs for each child: the component's delegate.
            component->drawComponent(context);
            context->restore();
        }
        context->restore();
    };
    for (auto _ : state)
        paint();
    state.counters["children"] = panel->getComponentCount();
    // One paint into a clear image: how much of it the circuit covers (a check that the delegates
    // really drew), and the picture.
    cairo_t* cr = cairo_create(surface->getCairoSurface());
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    paint();
    cairo_surface_flush(surface->getCairoSurface());
    const unsigned char* data = cairo_image_surface_get_data(surface->getCairoSurface());
    const int stride = cairo_image_surface_get_stride(surface->getCairoSurface());
    long inked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            inked += data[y * stride + 4 * x + 3] != 0;
    state.counters["inkedPercent"] = 100.0 * double(inked) / double(width * height);
    if (const char* png = std::getenv("CORVANE_REPAINT_PNG"))
        cairo_surface_write_to_png(surface->getCairoSurface(), png);
}
BENCHMARK(BM_repaintCircuit)->Unit(benchmark::kMillisecond);

/// The circuit in a window without a native one, laid out so that its viewport is 1600 x 800.
struct WindowedCircuit {
    Circuit circuit;
    vardun::tavik::components::Window::Ptr window;
    vardun::tavik::components::X11BufferedDraw buffer;
};

std::unique_ptr<WindowedCircuit> makeWindowedCircuit()
{
    namespace tc = vardun::tavik::components;
    auto windowed = std::make_unique<WindowedCircuit>();
    windowed->circuit = makeCircuit();
    tc::RedrawManager::installResolver();
    auto window = tc::Window::create(tc::Window::Ptr(), 0);
    tc::ui::UIManager::instance().installLookAndFeel(window->getRootPane(), windowed->circuit.lookAndFeel);
    window->getContentPane()->setLayout(tc::BorderLayout::create());
    window->getContentPane()->add(windowed->circuit.view, tc::BorderLayout::CENTER);
    const double width = kColumns * kSpacing;
    double height = kNodes / kColumns * kSpacing;
    for (int pass = 0; pass < 2; ++pass) {
        window->setWindowBounds(vardun::tavik::Rectangle(0, 0, width, height));
        window->getRootPane()->setBounds(vardun::tavik::Rectangle(0, 0, width, height));
        window->validate();
        // The status bar takes its height below the viewport: the window grows by it.
        height += kNodes / kColumns * kSpacing - windowed->circuit.view->getViewport()->getHeight();
    }
    windowed->window = window;
    windowed->buffer.attachRoot(window->getRootPane());
    windowed->buffer.update();
    return windowed;
}

/// The window's image to the file the environment variable names, if it names one.
void writeWindowPicture(WindowedCircuit& windowed, const char* variable)
{
    if (const char* png = std::getenv(variable)) {
        auto image = std::dynamic_pointer_cast<vardun::tavik::CairoSurface>(windowed.buffer.getBuffer());
        if (image)
            cairo_surface_write_to_png(image->getCairoSurface(), png);
    }
}

void BM_paintCircuitWindow(benchmark::State& state)
{
    if (!haveInputs(state))
        return;
    auto windowed = makeWindowedCircuit();
    for (auto _ : state) {
        // What the first open or a resize costs: a new image, the whole window drawn into it.
        windowed->buffer.attachRoot(windowed->window->getRootPane());
        windowed->buffer.update();
    }
    state.counters["viewportHeight"] = double(windowed->circuit.view->getViewport()->getHeight());
    writeWindowPicture(*windowed, "CORVANE_WINDOW_PNG");
}
BENCHMARK(BM_paintCircuitWindow)->Unit(benchmark::kMillisecond);

/// A node in the middle of the grid with three connections (two of them across the circuit).
constexpr int kDraggedNode = 105;

void BM_dragFrame(benchmark::State& state)
{
    if (!haveInputs(state))
        return;
    auto windowed = makeWindowedCircuit();
    const auto& node = windowed->circuit.nodes[kDraggedNode];
    const Point2D start = node->getLocation();
    std::int64_t frame = 0;
    double slowest = 0, first = 0;
    std::int64_t slowestAt = 0;
    for (auto _ : state) {
        // Back and forth along 40 steps of 3 pixels, as a hand drags it; each step is one frame.
        const std::int64_t phase = frame++ % 40;
        const double offset = 3.0 * double(phase < 20 ? phase : 40 - phase);
        const auto began = std::chrono::steady_clock::now();
        node->setLocation(Point2D(start.x + offset, start.y + offset / 2));
        windowed->buffer.update();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (frame == 2)
            first = took;  // the first frame that moves the node: it leaves the picture of the rest
        if (took > slowest) {
            slowest = took;
            slowestAt = frame - 1;
        }
    }
    // The goal is for every frame of a drag: the slowest one beside the mean, which frame it was
    // (0 is the first, in which the node has not moved yet), and the first frame that moved it.
    state.counters["slowest_frame_ms"] = 1e3 * slowest;
    state.counters["slowest_frame_at"] = double(slowestAt);
    state.counters["first_move_ms"] = 1e3 * first;
    node->setLocation(Point2D(start.x + 30, start.y + 15));
    windowed->buffer.update();
    writeWindowPicture(*windowed, "CORVANE_DRAG_PNG");
    // The same state painted whole, to hold the drag's last frame against.
    windowed->buffer.attachRoot(windowed->window->getRootPane());
    windowed->buffer.update();
    writeWindowPicture(*windowed, "CORVANE_DRAG_FULL_PNG");
}
BENCHMARK(BM_dragFrame)->Unit(benchmark::kMillisecond);

// The steady clock plus the jumps BM_dragStartFrame makes.
std::atomic<std::int64_t> s_clockJump{0};

std::int64_t jumpingClock()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           s_clockJump.load();
}

void BM_dragStartFrame(benchmark::State& state)
{
    if (!haveInputs(state))
        return;
    auto windowed = makeWindowedCircuit();
    vardun::com::Stopwatch::setTestClock(&jumpingClock);
    const auto& node = windowed->circuit.nodes[kDraggedNode];
    const auto& other = windowed->circuit.nodes.front();  // far from the dragged one
    const Point2D start = node->getLocation();
    const auto pane = windowed->circuit.view->getContentPanel();
    std::int64_t frame = 0;
    std::int64_t settled = 0;
    double settleSeconds = 0, moveSeconds = 0, settleCpu = 0, moveCpu = 0;
    const auto seconds = [](auto since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    };
    // The thread's own time as well: on a loaded machine a frame's wall time includes other work.
    const auto cpuNow = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
    };
    for (auto _ : state) {
        // The node lay still for longer than the view waits: the next paint (another node asking
        // for a redraw) puts it and its links back into the picture of the rest, and the next move
        // takes them out again. Both frames.
        s_clockJump.fetch_add(std::int64_t(BgPane::kSettleMilliseconds + 1) * 1'000'000);
        other->redraw();
        const auto settling = std::chrono::steady_clock::now();
        const double settlingCpu = cpuNow();
        windowed->buffer.update();
        settleSeconds += seconds(settling);
        settleCpu += cpuNow() - settlingCpu;
        settled += !pane->isLive(*node);
        const double offset = (frame++ % 2) == 0 ? 3.0 : 0.0;
        node->setLocation(Point2D(start.x + offset, start.y + offset / 2));
        const auto moving = std::chrono::steady_clock::now();
        const double movingCpu = cpuNow();
        windowed->buffer.update();
        moveSeconds += seconds(moving);
        moveCpu += cpuNow() - movingCpu;
    }
    // Settled once more and moved away: what the last frame shows, and the same state painted whole.
    s_clockJump.fetch_add(std::int64_t(BgPane::kSettleMilliseconds + 1) * 1'000'000);
    other->redraw();
    windowed->buffer.update();
    node->setLocation(Point2D(start.x + 30, start.y + 15));
    windowed->buffer.update();
    writeWindowPicture(*windowed, "CORVANE_DRAG_START_PNG");
    windowed->buffer.attachRoot(windowed->window->getRootPane());
    windowed->buffer.update();
    writeWindowPicture(*windowed, "CORVANE_DRAG_START_FULL_PNG");
    vardun::com::Stopwatch::setTestClock(nullptr);
    // The share of the iterations in which the node really went back into the picture (1 when right).
    state.counters["settled"] = double(settled) / double(std::max<std::int64_t>(frame, 1));
    // Each of the two frames on its own (milliseconds, mean over the iterations): the goal is for
    // every frame, not for their sum.
    state.counters["settle_frame_ms"] = 1e3 * settleSeconds / double(std::max<std::int64_t>(frame, 1));
    state.counters["move_frame_ms"] = 1e3 * moveSeconds / double(std::max<std::int64_t>(frame, 1));
    state.counters["settle_cpu_ms"] = 1e3 * settleCpu / double(std::max<std::int64_t>(frame, 1));
    state.counters["move_cpu_ms"] = 1e3 * moveCpu / double(std::max<std::int64_t>(frame, 1));
}
BENCHMARK(BM_dragStartFrame)->Unit(benchmark::kMillisecond);

void BM_idleRepaint(benchmark::State& state)
{
    if (!haveInputs(state))
        return;
    auto windowed = makeWindowedCircuit();
    const auto& node = windowed->circuit.nodes[kDraggedNode];
    for (auto _ : state) {
        node->redraw();
        windowed->buffer.update();
    }
}
BENCHMARK(BM_idleRepaint)->Unit(benchmark::kMillisecond);

void BM_portMarksRepaint(benchmark::State& state)
{
    if (!haveInputs(state))
        return;
    auto windowed = makeWindowedCircuit();
    // Every third node a switch with two ports on each side, 67 in all, spread over the whole view.
    std::vector<std::shared_ptr<KelProcessorNode>> switches;
    for (std::size_t i = 0; i < windowed->circuit.nodes.size(); i += 3) {
        const auto& node = windowed->circuit.nodes[i];
        node->createPorts(2, 2);
        node->layoutPorts();
        switches.push_back(node);
    }
    windowed->circuit.view->getContentPanel()->installUI(windowed->circuit.lookAndFeel);
    windowed->buffer.attachRoot(windowed->window->getRootPane());
    windowed->buffer.update();
    // The ports moved to their places: they are drawn over the picture of the rest until they lay
    // still for the settle time. A marks frame is one of a circuit long placed, so they settle first.
    // Twice: the first frame still takes the ports' own requests from their placing.
    vardun::com::Stopwatch::setTestClock(&jumpingClock);
    for (int still = 0; still < 2; ++still) {
        s_clockJump.fetch_add(std::int64_t(BgPane::kSettleMilliseconds + 1) * 1'000'000);
        windowed->circuit.nodes[1]->redraw();  // not a switch
        windowed->buffer.update();
    }
    const auto pane = windowed->circuit.view->getContentPanel();
    const auto& firstPort = switches.front()->getInputPorts().front();
    state.counters["settled"] = pane->isLive(*firstPort) ? 0 : 1;
    int active = 0;
    for (auto _ : state) {
        // All of them step at once: on each side the mark moves to the other port.
        active = 1 - active;
        for (const auto& node : switches)
            for (const auto* ports : {&node->getInputPorts(), &node->getOutputPorts()})
                for (std::size_t i = 0; i < ports->size(); ++i)
                    (*ports)[i]->setFlag(1, int(i) == active);
        windowed->buffer.update();
    }
    state.counters["switches"] = double(switches.size());
    vardun::com::Stopwatch::setTestClock(nullptr);
    writeWindowPicture(*windowed, "CORVANE_MARKS_PNG");
    windowed->buffer.attachRoot(windowed->window->getRootPane());
    windowed->buffer.update();
    writeWindowPicture(*windowed, "CORVANE_MARKS_FULL_PNG");
}
BENCHMARK(BM_portMarksRepaint)->Unit(benchmark::kMillisecond);

void BM_connectionTargetSearch(benchmark::State& state)
{
    if (!haveInputs(state))
        return;
    auto circuit = makeCircuit();
    // The last node of the grid: the search walks the whole band before it.
    const auto& last = circuit.nodes.back();
    const Point2D point = last->getLocation() + Point2D(last->getWidth() / 2, last->getHeight() / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(circuit.view->getComponentAt(point, connectionTargetMinLayer, connectionTargetMaxLayer));
    state.counters["found"] =
        circuit.view->getComponentAt(point, connectionTargetMinLayer, connectionTargetMaxLayer) == last ? 1 : 0;
}
BENCHMARK(BM_connectionTargetSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
