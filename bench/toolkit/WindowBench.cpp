// Window toolkit: a full repaint of a 1000 x 700 window with 500 components (time per frame, drawn
// into the window's off-screen image and, with a display, copied to the native window); a partial
// repaint through the redraw manager; the timer service pumping 100 running timers.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "vardun/com/threads/Stopwatch.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"
#include "vardun/tavik/components/windows/x11/X11WindowToolkit.h"

using namespace vardun::tavik;
using namespace vardun::tavik::components;

namespace {

class Tile : public AComponent {
public:
    static std::shared_ptr<Tile> create() { return createComponent<Tile>(); }
    void drawComponent(const ContextPtr& context) override
    {
        context->setFillColor(ColorRGBA(0.3, 0.5, 0.7, 1.0));
        context->rect(Rectangle(1, 1, getWidth() - 2, getHeight() - 2));
        context->fill();
    }
};

/// A 1000 x 700 window whose content pane holds 500 tiles of 40 x 28 in a 25 x 20 grid.
Window::Ptr buildWindow(std::vector<std::shared_ptr<Tile>>* tiles = nullptr)
{
    RedrawManager::installResolver();
    auto window = Window::create(Window::Ptr(), 0);
    window->setWindowBounds(Rectangle(0, 0, 1000, 700));
    window->getRootPane()->setBounds(Rectangle(0, 0, 1000, 700));
    auto content = window->getContentPane();
    content->setLayout(nullptr);
    content->setBounds(Rectangle(0, 0, 1000, 700));
    for (int i = 0; i < 500; ++i) {
        auto tile = Tile::create();
        tile->setBounds(Rectangle((i % 25) * 40, (i / 25) * 28, 40, 28));
        content->add(ComponentRef(std::static_pointer_cast<AComponent>(tile)));
        if (tiles != nullptr)
            tiles->push_back(tile);
    }
    return window;
}

/// What a resize or the first open costs: a new image and the whole tree drawn into it.
void BM_FullRepaint1000x700With500Components(benchmark::State& state)
{
    auto window = buildWindow();
    X11BufferedDraw buffer;
    for (auto _ : state) {
        buffer.attachRoot(window->getRootPane());
        buffer.update();
        benchmark::DoNotOptimize(buffer.getBuffer().get());
    }
    state.SetLabel("per frame");
}
BENCHMARK(BM_FullRepaint1000x700With500Components)->Unit(benchmark::kMillisecond);

/// A framed window on the display, every frame fully redrawn and copied to the screen by the pump.
void BM_FullRepaintOnTheDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    auto* toolkit = WindowToolkit::getDefaultToolkit();
    toolkit->startTimerPump();
    auto window = FramedWindow::create(Window::Ptr());
    window->setWindowBounds(Rectangle(0, 0, 1000, 700));
    window->getContentPane()->setLayout(nullptr);
    for (int i = 0; i < 500; ++i) {
        auto tile = Tile::create();
        tile->setBounds(Rectangle((i % 25) * 40, (i / 25) * 28, 40, 28));
        window->getContentPane()->add(ComponentRef(std::static_pointer_cast<AComponent>(tile)));
    }
    window->open();
    vardun::com::Stopwatch waited;
    while (!window->isOpen() && waited.elapsedNanoseconds() < 2'000'000'000)
        toolkit->pump();
    for (auto _ : state) {
        // The whole root dirty and the whole window to be painted: every tile drawn, every pixel copied.
        window->getRootPane()->redraw();
        window->getWindowImpl()->invalidate(Rectangle());
        toolkit->pump();
    }
    window->close();
}
BENCHMARK(BM_FullRepaintOnTheDisplay)->Unit(benchmark::kMillisecond);

/// Ten tiles asking for a redraw, then one paint pass of the redraw manager.
void BM_DirtyRegionsOfTenComponents(benchmark::State& state)
{
    std::vector<std::shared_ptr<Tile>> tiles;
    auto window = buildWindow(&tiles);
    X11BufferedDraw buffer;
    buffer.attachRoot(window->getRootPane());
    buffer.update();
    auto manager = RedrawManager::currentManager(window);
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            tiles[i * 37]->redraw();
        manager->drawDirtyRegions();
    }
}
BENCHMARK(BM_DirtyRegionsOfTenComponents)->Unit(benchmark::kMicrosecond);

std::atomic<std::int64_t> s_now{1'000'000'000};
std::int64_t steppedNow()
{
    return s_now.load();
}

/// One pump of the timer service with 100 running timers, all due (each tick re-arms its timer).
void BM_TimerServicePump100Timers(benchmark::State& state)
{
    vardun::com::Stopwatch::setTestClock(&steppedNow);
    X11WindowToolkit toolkit;
    WindowToolkit::setDefaultToolkit(&toolkit);
    toolkit.startTimerPump();
    std::vector<std::shared_ptr<ToolkitTimerType>> timers;
    std::int64_t ticks = 0;
    for (int i = 0; i < 100; ++i) {
        auto timer = ToolkitTimerType::create(10);
        timer->setRepetitions(-1);
        timer->addEventListener([&ticks](void*, const TimerEvent&) { ++ticks; });
        timer->start();
        timers.push_back(timer);
    }
    toolkit.pump();
    for (auto _ : state) {
        s_now.fetch_add(10'000'000);
        toolkit.pump();
    }
    state.counters["ticks/pump"] = benchmark::Counter(double(ticks) / double(state.iterations()));
    for (auto& timer : timers)
        timer->stop();
    toolkit.pump();
    WindowToolkit::setDefaultToolkit(nullptr);
    vardun::com::Stopwatch::setTestClock(nullptr);
}
BENCHMARK(BM_TimerServicePump100Timers)->Unit(benchmark::kMicrosecond);

}  // namespace
