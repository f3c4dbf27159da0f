// The editor of a real plug-in instance in a parent window of the bench's own (needs a display,
// e.g. xvfb-run): an opening up to ViewIsReadyEvent, a close that writes a view of 100 components
// into the stored text, and one idle pump with nothing to redraw.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/EditorHost.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "plugin/instance/CorvaneEditor.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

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
    rig.editor->open(rig.handle());
    rig.pump(200);  // first paints done
    for (auto _ : state)
        rig.editor->idle();
}
BENCHMARK(BM_idlePumpNothingToRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
