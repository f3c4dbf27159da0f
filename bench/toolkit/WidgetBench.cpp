// Widgets: preferred sizes of 1,000 labels and 1,000 buttons (each measures its text on a scratch
// context, nothing cached), a full repaint of a window with 200 buttons in their gradient styles,
// and a UI property read through a cached reader against a lookup in the UI store.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/CachedUIProperty.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"

using namespace vardun::tavik;
using namespace vardun::tavik::components;

namespace {

// Hands back the installed look and feel for callers that pass it on to installUI(); the two
// property benchmarks call this for the installation alone and drop the result.
std::shared_ptr<ui::basic::BasicLookAndFeel> basicLookAndFeel()
{
    auto lookAndFeel = std::make_shared<ui::basic::BasicLookAndFeel>();
    lookAndFeel->install();
    return lookAndFeel;
}

template <class Widget>
std::vector<std::shared_ptr<Widget>> makeWidgets(int count)
{
    const auto lookAndFeel = basicLookAndFeel();
    std::vector<std::shared_ptr<Widget>> widgets;
    for (int i = 0; i < count; ++i) {
        auto widget = Widget::create("Output " + std::to_string(i));
        // These widgets have no parent or window, so each is given its look and feel directly
        // before it is measured.
        widget->installUI(lookAndFeel);
        widgets.push_back(widget);
    }
    return widgets;
}

template <class Widget>
void preferredSizes(benchmark::State& state)
{
    // Building the widgets stays outside the timed loop; the loop holds nothing but the measuring.
    const auto widgets = makeWidgets<Widget>(1000);
    for (auto _ : state) {
        double total = 0;
        for (const auto& widget : widgets)
            total += widget->getPreferredSize().width;
        benchmark::DoNotOptimize(total);
    }
    // The 1000 must match the count passed to makeWidgets() above, or the reported rate per widget
    // is wrong.
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_PreferredSizeOf1000Labels(benchmark::State& state)
{
    preferredSizes<Label>(state);
}
BENCHMARK(BM_PreferredSizeOf1000Labels)->Unit(benchmark::kMillisecond);

void BM_PreferredSizeOf1000Buttons(benchmark::State& state)
{
    preferredSizes<Button>(state);
}
BENCHMARK(BM_PreferredSizeOf1000Buttons)->Unit(benchmark::kMillisecond);

/// A 1000 x 600 window with 200 buttons of 100 x 30 (every fourth in rollover, every seventh
/// disabled), drawn whole into the window's off-screen image each frame.
void BM_RepaintOf200Buttons(benchmark::State& state)
{
    RedrawManager::installResolver();
    auto window = Window::create(Window::Ptr(), 0);
    window->setWindowBounds(Rectangle(0, 0, 1000, 600));
    window->getRootPane()->setBounds(Rectangle(0, 0, 1000, 600));
    auto content = window->getContentPane();
    // Without a layout manager the bounds set by hand on each button below stay in force.
    content->setLayout(nullptr);
    content->setBounds(Rectangle(0, 0, 1000, 600));
    for (int i = 0; i < 200; ++i) {
        auto button = Button::create("Button " + std::to_string(i));
        content->add(ComponentRef(std::static_pointer_cast<AComponent>(button)));
        // Ten buttons to a row: button 37 sits at x = 700, y = 90, and the last one, 199, at x =
        // 900, y = 570, so the grid ends exactly at the window's 1000 x 600.
        button->setBounds(Rectangle((i % 10) * 100, (i / 10) * 30, 100, 30));
        // The two states overlap: a button whose number is a multiple of 28, such as 0 or 28, is
        // in rollover and disabled at once.
        button->setRollover(i % 4 == 0);
        button->setEnabled(i % 7 != 0);
    }
    X11BufferedDraw buffer;
    for (auto _ : state) {
        // The root is attached again ahead of every update(), because a frame here means a whole
        // repaint and not just what changed since the last one.
        buffer.attachRoot(window->getRootPane());
        buffer.update();
        benchmark::DoNotOptimize(buffer.getBuffer().get());
    }
    state.SetLabel("per frame");
}
BENCHMARK(BM_RepaintOf200Buttons)->Unit(benchmark::kMillisecond);

void BM_CachedReaderRead(benchmark::State& state)
{
    basicLookAndFeel();
    // The reader is made once, outside the loop, so that only get() is timed. The key and the 200
    // are the same as in BM_StoreLookupRead, which keeps the two results comparable.
    ui::CachedUIProperty<Coordinate> range("Knob.range");
    for (auto _ : state)
        benchmark::DoNotOptimize(range.get(200));
}
BENCHMARK(BM_CachedReaderRead);

void BM_StoreLookupRead(benchmark::State& state)
{
    basicLookAndFeel();
    auto& manager = ui::UIManager::instance();
    for (auto _ : state) {
        // Set anew on each pass, so a lookup that leaves the variable untouched yields 200 and not
        // a value from an earlier pass.
        Coordinate range = 200;
        manager.getProperty("Knob.range", range);
        benchmark::DoNotOptimize(range);
    }
}
BENCHMARK(BM_StoreLookupRead);

}  // namespace
