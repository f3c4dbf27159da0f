// The scene browser: building its tree for a plug-in's circuit view (512 host parameters, the
// built-in kinds), filling "Add Plugin" from a collection of 10,000 plug-ins, and one parameter value
// change as the audio thread makes it with the browser listening (allocations counted). Needs a
// display (xvfb-run): the browser is a real window, never opened.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "gui/components/browsers/KelMainBrowser.h"
#include "gui/components/browsers/KelMainBrowserCtrl.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/AllocationCounter.h"
#include "processing/collection/PluginCollection.h"
#include "processing/model/IParameter.h"
#include "processing/model/ModelController.h"
#include "vardun/cpsqlite/DataBase.h"

namespace {

namespace fs = std::filesystem;
namespace gc = kel::gui::components;
using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

// Reports the VST version when asked for it and answers 0 to every other opcode.
std::intptr_t hostCallback(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == platform::vst2::audioMasterVersion ? platform::vst2::kVstVersion : 0;
}

// A plug-in instance with one registered view. The constructor starts the module before it creates
// either, and the destructor undoes the steps in reverse: unregister the view, drop this reference
// to it, then close the instance.
struct Circuit {
    Circuit()
    {
        static const bool started = [] {
            setenv("CORVANE_NO_DIALOGS", "1", 0);
            // The process id in the name gives benchmark processes running at the same time
            // separate base directories. Only the styles are linked in from the build's directory.
            const fs::path base = fs::temp_directory_path() / ("corvane_browser_bench_" + std::to_string(::getpid()));
            fs::create_directories(base);
            // Creating a link that already exists would throw, so one left in a directory of the
            // same name is kept.
            if (!fs::exists(base / "styles"))
                fs::create_directory_symlink(fs::path(CORVANE_DIST_DIR) / "styles", base / "styles");
            ::com::initiateModule(::com::getModuleHandle(), base.string());
            return true;
        }();
        (void)started;
        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        view = gc::KelCircuidView::create();
        instance->registerView(view);
    }
    ~Circuit()
    {
        kel::processing::CorvanePlug::unregisterView(view);
        view.reset();
        instance->close();
    }
    std::unique_ptr<Instance> instance;
    gc::KelCircuidView::Ptr view;
};

// A browser window with its controller but no subject yet. Callers call setSubject themselves,
// which lets BM_SceneTreeFirstBuild time that call and the other benchmarks keep it out of their
// measurement.
struct Browser {
    explicit Browser(const Circuit& circuit)
    {
        window = gc::KelMainBrowser::create(nullptr);
        controller = gc::KelMainBrowserCtrl::create();
        window->setController(controller);
        (void)circuit;
    }
    gc::KelMainBrowser::Ptr window;
    gc::KelMainBrowserCtrl::Ptr controller;
};

// Times setSubject alone. Every iteration gets a new browser, since a second call on the same one
// would no longer be a first build; creating and destroying it happen with the clock stopped.
void BM_SceneTreeFirstBuild(benchmark::State& state)
{
    Circuit circuit;
    for (auto _ : state) {
        state.PauseTiming();
        auto browser = std::make_unique<Browser>(circuit);
        state.ResumeTiming();
        browser->window->setSubject(circuit.view);
        state.PauseTiming();
        browser.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SceneTreeFirstBuild)->Unit(benchmark::kMillisecond);

void BM_AddPluginFrom10000Rows(benchmark::State& state)
{
    Circuit circuit;
    auto collection = ::com::PluginCollection::instance();
    auto sql = collection->getDataBase()->getExecuter();
    // The library may call this function several times while it settles on an iteration count, and
    // the collection is reached through a shared instance. The static flag keeps the rows from
    // being inserted again on each call.
    static bool filled = false;
    if (!filled) {
        // One transaction around all the inserts; otherwise SQLite would commit each of the 10,000
        // rows separately.
        sql->exec("BEGIN;");
        // Every seventh row is marked as a synth: 0, 7, 14 up to 9996, which makes 1429 of the
        // 10,000.
        for (int i = 0; i < 10000; ++i)
            sql->exec("INSERT INTO plugins(location, name, folderID, access, timestamp, scanstamp, uidX, plugin_type, "
                      "is_synth, uid) VALUES('/bench/plugin" + std::to_string(i) + ".so', 'plugin" + std::to_string(i) +
                      "', 1, 1, 0, 0, '', 1, " + std::to_string(i % 7 == 0 ? 1 : 0) + ", 0);");
        sql->exec("COMMIT;");
        filled = true;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto browser = std::make_unique<Browser>(circuit);
        browser->window->setSubject(circuit.view);
        const auto tree = browser->window->getColumnBrowser();
        // The section's node is looked up before the clock starts, so the timed part is the action
        // that fills it.
        const auto addPlugin = browser->controller->getSections().addPlugin;
        state.ResumeTiming();
        tree->getNode(addPlugin).runAction();
        state.PauseTiming();
        // Checked right after the action returns, so the rows must be listed by then. More than
        // 10,000 children are accepted, as the section may hold other entries too.
        if (tree->getNumChildren(addPlugin) < 10000)
            state.SkipWithError("the rows were not listed");
        browser.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddPluginFrom10000Rows)->Unit(benchmark::kMillisecond);

void BM_ValueChangeWithBrowserListening(benchmark::State& state)
{
    Circuit circuit;
    Browser browser(circuit);
    // The subject is set before the loop, so the browser is already attached to the view when the
    // first value changes.
    browser.window->setSubject(circuit.view);
    const auto parameter = kel::gui::getModelControllerForComponent(circuit.view)->getHostParameter(5);
    float value = 0.0f;
    long allocations = 0;
    for (auto _ : state) {
        // A new scope for each iteration, read straight after setValue, so the count covers that
        // call and not the loop's own work.
        corvane::test::AllocationScope scope;
        parameter->setValue(value);
        allocations += scope.count();
        // Rises by 0.001 and restarts at 0 once past 0.5, so no call repeats the value of the one
        // before it.
        value = value > 0.5f ? 0.0f : value + 0.001f;
    }
    // kAvgIterations divides the total by the iterations: 3000 allocations in 1000 iterations are
    // reported as 3.
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ValueChangeWithBrowserListening);

}  // namespace
