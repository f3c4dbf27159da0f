// Switches and steps that the plan runs on resolved blocks (one live input, one live output) give
// bit for bit what their ordinary cycle gives in the same circuit: selections moved by the state
// and by a knob, fades that end inside a block, steps that change inside a block, the host's
// transport restarting a sequence, unwired channels on either side (whose fades run on all the same).

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "com/IHasState.h"
#include "graph/GraphTestSupport.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/concreteAdapter/switches/InputStep.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/concreteAdapter/switches/OutputStep.h"
#include "processing/concreteAdapter/switches/OutputSwitch.h"
#include "processing/graph/GraphPlan.h"
#include "processing/parameter/HasParameter.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"
#include "vardun/dsp/HostTimeInfo.h"

namespace {

using namespace corvane::test;
using processing::ProcessAdapter;
using processing::parameter::Parameter;

/// The same processor with the plan's resolved run refused: its step runs the ordinary cycle.
template <class Processor>
class Ordinary : public Processor {
public:
    using Processor::Processor;
    bool processesResolved() const override { return false; }
};

constexpr int kBlock = kRampBlock;
constexpr int kBlocks = 28;
constexpr int kChannels = 3;

struct Kind {
    std::string name;
    // Makes the processor with kChannels channels, resolved or not.
    std::function<std::shared_ptr<ProcessAdapter>(GraphFixture&, bool resolved)> make;
    // Its selection engine (the switch, or the step of a step processor).
    std::function<const processing::Switch&(ProcessAdapter&)> engine;
    bool inputs;  // the channels are its inputs (else its outputs)
};

template <class Processor>
Kind kind(std::string name, bool inputs)
{
    return {std::move(name),
            [](GraphFixture& f, bool resolved) -> std::shared_ptr<ProcessAdapter> {
                if (resolved)
                    return processing::makeObject<Processor>(f.host, kChannels);
                return processing::makeObject<Ordinary<Processor>>(f.host, kChannels);
            },
            [](ProcessAdapter& adapter) -> const processing::Switch& {
                auto& processor = static_cast<Processor&>(adapter);
                if constexpr (std::is_base_of_v<processing::Switch, Processor>)
                    return processor;
                else
                    return processor.getSequencer().getStep();
            },
            inputs};
}

/// What a case does to the processor and the host before a block.
struct Actions {
    processing::parameter::HasParameter& parameters;
    com::IHasState& state;
    FakeHostInfo& host;
    Parameter& knob;  // a host parameter connected to the processor's first parameter

    /// Every parameter whose name starts with `prefix` set to `value`.
    void set(const std::string& prefix, float value)
    {
        for (int i = 0; i < parameters.getNumParameters(); ++i)
            if (const auto p = parameters.getParameter(i); p && p->getName().rfind(prefix, 0) == 0)
                p->setValue(value);
    }
    void transport(bool playing, double position)
    {
        host.timeInfo().ppqPos = position;
        if (playing)
            host.timeInfo().flags |= vardun::dsp::HostTimeInfo::kPlaying;
        else
            host.timeInfo().flags &= ~vardun::dsp::HostTimeInfo::kPlaying;
    }
};

struct Case {
    std::string name;
    int channel;      // the one wired channel
    bool thenVolume;  // the result goes on into a Volume (handed out) rather than to the output (pushed)
    std::function<void(Actions&, int block)> before;
};

struct Outcome {
    std::vector<float> samples;  // left then right, every block
    // After the last block: the selected channel, then each channel's fade (value, position),
    // which must run on for the channels without a block as well.
    std::vector<float> engine;
    bool resolved = false;  // the plan ran the processor on resolved blocks
};

Outcome runCase(const Kind& k, const Case& c, bool resolved)
{
    GraphFixture f;
    f.host->timeInfo().tempo = 120.0;
    f.host->timeInfo().sampleRate = 48000.0;
    auto processor = k.make(f, resolved);
    {
        auto j = f.graph->getJanitor();
        j->addProcessAdapter(processor);
        j->connect(f.graph->getStartNode(), processor->getInputNode(k.inputs ? c.channel : 0));
        const auto& out = processor->getOutputNode(k.inputs ? 0 : c.channel);
        if (c.thenVolume) {
            auto volume = processing::makeObject<processing::Volume>(f.host, 0.5f);
            j->addProcessAdapter(volume);
            j->connect(out, volume->getInputNode(0));
            j->connect(volume->getOutputNode(0), f.graph->getEndNode());
        } else {
            j->connect(out, f.graph->getEndNode());
        }
    }
    Outcome run;
    const processing::GraphPlan* plan = f.graph->getPlan();
    if (plan == nullptr) {
        ADD_FAILURE() << "no plan";
        return run;
    }
    run.resolved = plan->runsResolved(processor.get());
    auto* parameters = dynamic_cast<processing::parameter::HasParameter*>(processor.get());
    auto* state = dynamic_cast<com::IHasState*>(processor.get());
    if (parameters == nullptr || state == nullptr) {
        ADD_FAILURE() << "not a switch or step";
        return run;
    }
    const auto knob = Parameter::create(0);
    const auto connection = processing::parameter::ParameterConnection::create(knob, parameters->getParameter(0));
    Actions actions{*parameters, *state, *f.host, *knob};
    std::vector<float> rights;
    for (int b = 0; b < kBlocks; ++b) {
        c.before(actions, b);
        const auto left = runRamp(*f.graph, 1, &rights);
        run.samples.insert(run.samples.end(), left.begin(), left.end());
    }
    run.samples.insert(run.samples.end(), rights.begin(), rights.end());
    const processing::Switch& engine = k.engine(*processor);
    run.engine.push_back(static_cast<float>(engine.getCurrent()));
    for (int channel = 0; channel < engine.getCount(); ++channel) {
        run.engine.push_back(engine.getFade(channel).getCurrent());
        run.engine.push_back(engine.getFade(channel).getPosition());
    }
    return run;
}

TEST(ResolvedSwitches, aSwitchOrStepOnResolvedBlocksGivesWhatItsOrdinaryCycleGives)
{
    const std::vector<Kind> kinds = {
        kind<processing::InputSwitch>("input switch", true),
        kind<processing::OutputSwitch>("output switch", false),
        kind<processing::InputStep>("input step", true),
        kind<processing::OutputStep>("output step", false),
    };
    // Fades of 62.4 and 139.2 samples in, steps of 481 samples: both end inside blocks. A step is
    // silent until its sequence first moves on: the transport's start restarts it at once.
    const auto shortFades = [](Actions& a) {
        a.set("fade-in duration", 0.0013f);
        a.set("fade-out duration", 0.0029f);
        a.set("Step ", 0.0f);
    };
    const std::vector<Case> cases = {
        {"the first channel wired, the selection moving to unwired channels and back", 0, false,
         [&](Actions& a, int b) {
             if (b == 0)
                 shortFades(a);
             if (b == 1)
                 a.transport(true, 0.0);
             if (b == 3)
                 a.state.setState(1);
             if (b == 9)
                 a.state.setState(0);
             if (b == 10)
                 a.state.setState(2);  // the fade back in is cut short
             if (b == 17)
                 a.state.setState(0);
         }},
        {"the last channel wired, selected by a knob, into a Volume", kChannels - 1, true,
         [&](Actions& a, int b) {
             if (b == 0)
                 shortFades(a);
             if (b == 1)
                 a.transport(true, 0.99);  // the first step lengthened to the next quarter
             if (b == 4)
                 a.knob.setValue(1.0f);
             if (b == 12)
                 a.knob.setValue(0.4f);
             if (b == 13)
                 a.knob.setValue(0.9f);
             if (b == 22)
                 a.knob.setValue(0.0f);
         }},
        {"the middle channel wired, the host's transport starting, stopping and starting again", 1, true,
         [&](Actions& a, int b) {
             if (b == 0)
                 shortFades(a);
             if (b == 2)
                 a.state.setState(1);
             if (b == 6)
                 a.transport(true, 0.3);
             if (b == 14)
                 a.transport(false, 4.0);
             if (b == 18)
                 a.transport(true, 2.75);
         }},
        {"default fades of 10 ms across blocks, into a Volume", 0, true,
         [&](Actions& a, int b) {
             if (b == 1) {
                 a.state.setState(1);
                 a.transport(true, 1.0);
             }
             if (b == 15)
                 a.state.setState(2);
         }},
    };
    for (const Kind& k : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(k.name + ": " + c.name);
            const Outcome resolved = runCase(k, c, true);
            const Outcome ordinary = runCase(k, c, false);
            EXPECT_TRUE(resolved.resolved);
            EXPECT_FALSE(ordinary.resolved);
            ASSERT_EQ(resolved.samples.size(), ordinary.samples.size());
            int audible = 0;
            std::size_t differs = resolved.samples.size();
            for (std::size_t i = 0; i < resolved.samples.size(); ++i) {
                if (differs == resolved.samples.size() &&
                    std::bit_cast<std::uint32_t>(resolved.samples[i]) != std::bit_cast<std::uint32_t>(ordinary.samples[i]))
                    differs = i;
                audible += resolved.samples[i] != 0.0f ? 1 : 0;
            }
            EXPECT_EQ(differs, resolved.samples.size())
                << "first differing sample " << differs % (kBlocks * kBlock)
                << (differs < kBlocks * kBlock ? " left: " : " right: ") << resolved.samples[differs] << " against "
                << ordinary.samples[differs];
            EXPECT_EQ(resolved.engine, ordinary.engine);
            // Both runs carry the wired channel for part of the time and are silent for part of it.
            EXPECT_GT(audible, 0);
            EXPECT_LT(audible, static_cast<int>(resolved.samples.size()));
        }
    }
}

}  // namespace
