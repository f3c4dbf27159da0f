// The circuits the demo tool builds, loaded into the real module as the demo's bench and host runs
// load them: the host knobs of a session circuit still drive their parameters there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/StateRig.h"
#include "support/ScriptedDialogs.h"
#include "tools/demo/DemoCircuit.h"
#include "tools/host/HostedPlugin.h"

namespace {

using corvane::host::HostedPlugin;
using namespace corvane::test;

TEST(DemoCircuit, theHostKnobsOfASessionCircuitDriveTheirParametersInTheModule)
{
    // Written before any module is loaded: Boost's type registry is shared by this process and the
    // module, and a module that unloads takes entries of the types both registered with it.
    std::string chunk;
    {
        ScriptedDialogs::Scope dialogs;
        FakeHost host;
        auto local = makeStatePlug();
        corvane::demo::buildSessionCircuit(*local, {{"internal.Volume", "internal.Pan"}, 0, "Volume", 1, "Pan"});
        chunk = chunkOf(*local);
    }
    auto module = HostedPlugin::load(std::string(CORVANE_DIST_DIR) + "/corvane.so");
    module->open();
    module->setSampleRate(48000);
    module->setBlockSize(256);
    ASSERT_EQ(module->setChunk({chunk.begin(), chunk.end()}), static_cast<std::intptr_t>(chunk.size()));
    module->setActive(true);
    module->setParameter(0, 0.25f);
    module->setParameter(1, 1.0f);
    std::vector<float> inLeft(256), inRight(256), outLeft(256), outRight(256);
    // Past the fades of both processors (5 ms each).
    for (int b = 0; b < 8; ++b) {
        inLeft.assign(256, 0.5f);
        inRight.assign(256, 0.5f);
        float* inputs[2] = {inLeft.data(), inRight.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        module->process(inputs, outputs, 256);
    }
    // Volume at 0.25 and the pan all to the right: the knobs reached both.
    EXPECT_EQ(outLeft, std::vector<float>(256, 0.0f));
    EXPECT_EQ(outRight, std::vector<float>(256, 0.5f * 0.25f));
}

}  // namespace
