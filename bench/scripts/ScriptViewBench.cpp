// The script view's costs: getByType over a circuit view of 200 components, a parameter listener run
// per setValue (the change posted and run on the window thread), and what the audio thread pays when
// the host automates a parameter that a script listens on (the flag and the hand-over; allocations
// counted).
// Runs under an X server (xvfb-run).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "com/Settings.h"
#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/AllocationCounter.h"
#include "processing/base/AudioThread.h"
#include "processing/base/HandOver.h"
#include "processing/model/IParameter.h"
#include "processing/model/ParameterAdapter.h"
#include "scripts/PluginScriptCtrl.h"
#include "support/ViewEditor.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaState.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace {

/// A plug-in object whose circuit view (in a window of this thread) holds entry, exit and 66 Volumes
/// with their ports: 200 components; the editor's script controller over it.
struct Fixture {
    Fixture()
    {
        static const bool initialised = [] {
            setenv("CORVANE_NO_DIALOGS", "1", 0);
            com::Settings::initialize(CORVANE_DIST_DIR);
            vardun::tavik::components::RedrawManager::installResolver();
            return true;
        }();
        (void)initialised;
        vardun::tavik::components::WindowToolkit::getDefaultToolkit()->startTimerPump();
        plug.open();
        window = vardun::tavik::components::FramedWindow::create(nullptr);
        view = kel::gui::components::KelCircuidView::create();
        window->getContentPane()->add(view);
        plug.registerView(view);
        auto* control = kel::gui::getControlForComponent(view);
        kel::gui::IKelControl::Components entries, exits;
        control->createIOComponents(view, entries, exits);
        while (components() < 200)
            control->addNode(view, kel::gui::components::getComponentFactory(view).getProcessorCreator("internal.Volume")(view));
        editor.view = view;
        controller = std::make_shared<kel::scripts::PluginScriptCtrl>(true);
        controller->init(&plug, &editor);
    }
    ~Fixture()
    {
        controller.reset();
        kel::processing::CorvanePlug::unregisterView(view);
    }
    std::size_t components() const { return static_cast<std::size_t>(view->getContentPanel()->getComponentCount()); }

    kel::processing::CorvanePlug plug;
    corvane::test::ViewEditor editor;
    vardun::tavik::components::FramedWindow::Ptr window;
    kel::gui::components::KelCircuidView::Ptr view;
    std::shared_ptr<kel::scripts::PluginScriptCtrl> controller;
};

void BM_GetByTypeOn200Components(benchmark::State& state)
{
    Fixture f;
    state.counters["components"] = static_cast<double>(f.components());
    // Every Volume (a proxy made for each), or nothing (the search alone).
    const std::string code = state.range(0) != 0 ? "found = kel.view:getByType('internal.*')"
                                                 : "found = kel.view:getByType('nothing.*')";
    for (auto _ : state)
        f.controller->executeString(code);
    f.controller->executeString("count = #found");
    lua_State* L = f.controller->getLuaState().get();
    auto guard = VARDUN_LOCK_STATE(L);
    lua_getglobal(L, "count");
    state.counters["found"] = lua_tonumber(L, -1);
    lua_settop(L, -2);
}
BENCHMARK(BM_GetByTypeOn200Components)->ArgName("proxies")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

/// The first parameter of the first Volume, with a listener that counts its runs.
std::shared_ptr<kel::processing::IParameter> listenedParameter(Fixture& f)
{
    f.controller->executeString("runs = 0\n"
                                "volume = kel.view:getByType('internal.*')[1]\n"
                                "parameter = volume:getParameters()[1]\n"
                                "parameter:addListener('runs = runs + 1')");
    kel::processing::ModelObject::ParameterList parameters;
    auto map = f.plug.getViewModelMap();
    const auto content = f.view->getContentPanel();
    for (int i = 0; i < content->getComponentCount(); ++i) {
        auto node = std::dynamic_pointer_cast<kel::gui::components::KelProcessorNode>(content->getComponent(i));
        if (!node)
            continue;
        map->getModel(node)->getParameters("*", parameters);
        break;
    }
    return parameters.empty() ? nullptr : parameters.front();
}

void BM_ParameterListenerPerSetValue(benchmark::State& state)
{
    Fixture f;
    const auto parameter = listenedParameter(f);
    auto* toolkit = vardun::tavik::components::WindowToolkit::getDefaultToolkit();
    float value = 0.0f;
    for (auto _ : state) {
        value = value > 0.5f ? 0.1f : value + 0.01f;
        parameter->setValue(value);
        toolkit->pump();  // runs the posted listener
    }
    f.controller->executeString("runs_text = tostring(runs)");
    lua_State* L = f.controller->getLuaState().get();
    auto guard = VARDUN_LOCK_STATE(L);
    lua_getglobal(L, "runs");
    state.counters["runs per setValue"] = lua_tonumber(L, -1) / static_cast<double>(state.iterations());
    lua_settop(L, -2);
}
BENCHMARK(BM_ParameterListenerPerSetValue)->Unit(benchmark::kMicrosecond);

/// The host automating its parameter 0 on the audio thread, with and without a script listening on
/// the parameter's knob: the flag and, once per burst, the hand-over's request.
void BM_AudioThreadHostAutomation(benchmark::State& state)
{
    Fixture f;
    f.controller->executeString("runs = 0; knob = kel.view:addHostKnob(0)");
    if (state.range(0) != 0)
        f.controller->executeString("knob:addListener('runs = runs + 1')");
    long allocations = 0;
    // The host's audio thread is not the window thread (where a change also moves the knob at once).
    std::thread host([&] {
        processing::AudioThread::Scope audio;
        corvane::test::AllocationScope scope;
        float value = 0.0f;
        for (auto _ : state) {
            value = value > 0.5f ? 0.1f : value + 0.01f;
            f.plug.setParameter(0, value);
        }
        allocations = scope.count();
    });
    host.join();
    processing::HandOver::waitIdle(std::chrono::milliseconds(2000));
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_AudioThreadHostAutomation)->ArgName("listener")->Arg(0)->Arg(1);

}  // namespace
