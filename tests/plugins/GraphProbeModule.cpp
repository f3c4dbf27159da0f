// A Corvane effect for the integration tests: the real wrapper, plug-in object and graph, with a
// circuit built at open: start -> delay adapter (kLatency samples) -> end, and a MIDI member that
// reports how many events each list it receives holds, as host parameter kMidiCountParameter
// (count / 100), which reaches the host as automation.

#include <memory>

#include <boost/signals2/signal.hpp>

#include "plugin/instance/CorvanePlug.h"
#include "processing/graph/Graph.h"
#include "processing/graph/GraphJanitor.h"
#include "processing/node/IMidiEventProcessor.h"
#include "processing/parameter/Parameter.h"
#include "support/DelayAdapter.h"
#include "vardun/dsp/IMidiEvents.h"
#include "vardun/dsp/StdPluginTraits.h"
#include "vardun/dsp/vst/CanDoTags.h"
#include "vardun/dsp/vst/EffectInstance.h"
#include "vardun/dsp/vst/StdConstructPlolicy.h"
#include "vardun/dsp/vst/VST2xPluginWrapper.h"

namespace {

namespace vst2 = platform::vst2;

constexpr int kLatency = 100;
// An index into the graph's host parameters. The test that reads the automation has to watch the
// same index.
constexpr unsigned kMidiCountParameter = 9;

// Sits in the graph as a process adapter but gets no audio connection. Its zero counts stand where
// the delay adapter in open() passes 1 and 1, and its work happens in processMidiEvents.
class MidiCounter : public corvane::test::DelayAdapter, public processing::IMidiEventProcessor {
public:
    MidiCounter(const std::shared_ptr<kel::processing::IHostInfo>& host, std::shared_ptr<processing::parameter::Parameter> report)
        : DelayAdapter(host, 0, 0), m_report(std::move(report))
    {
    }
    void processMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) override
    {
        // Scaled by 1/100 to suit a parameter value: a list of 3 events reports 0.03, an empty one
        // 0. Each list overwrites the value of the one before, so counts do not add up.
        m_report->setValue(static_cast<float>(events->getNumEvents()) / 100.0f);
    }
    boost::signals2::connection addMidiListener(MidiListener listener) override { return m_sent.connect(listener); }
    boost::signals2::connection addTrackedMidiListener(MidiListener listener, const std::weak_ptr<void>& tracked) override
    {
        // The slot holds only a weak reference to the tracked object: once that has expired, the
        // signal drops the connection and no longer calls the listener. While a call runs, the
        // object is kept alive.
        return m_sent.connect(Signal::slot_type(listener).track_foreign(tracked));
    }

private:
    using Signal = boost::signals2::signal<void(void*, const std::shared_ptr<vardun::dsp::IMidiEvents>&)>;
    std::shared_ptr<processing::parameter::Parameter> m_report;
    Signal m_sent;
};

class GraphProbePlug : public kel::processing::CorvanePlug {
public:
    void open()
    {
        CorvanePlug::open();
        // m_delay doubles as the mark that the circuit exists. A second open() still runs the base
        // class's part, but without this return it would add another delay and counter to the
        // graph.
        if (m_delay)
            return;
        const auto& graph = getGraph();
        m_delay = corvane::test::DelayAdapter::create(getHostInfo(), 1, 1, kLatency);
        auto counter = processing::makeObject<MidiCounter>(getHostInfo(), graph->getHostParameter(kMidiCountParameter));
        auto janitor = graph->getJanitor();
        // Both adapters join the graph before any nodes are connected. The audio path then runs
        // through m_delay alone.
        janitor->addProcessAdapter(m_delay);
        janitor->addProcessAdapter(counter);
        janitor->connect(graph->getStartNode(), m_delay->getInputNode(0));
        janitor->connect(m_delay->getOutputNode(0), graph->getEndNode());
    }

private:
    std::shared_ptr<corvane::test::DelayAdapter> m_delay;
};

using Wrapper = vardun::dsp::vst::VST2xPluginWrapper<
    GraphProbePlug, ('G' << 24) | ('P' << 16) | ('r' << 8) | 'b', vardun::dsp::StdPluginTraits<2, 2, false, 512>,
    vardun::dsp::vst::NoEditorPolicy, vardun::dsp::vst::StdConstructPlolicy,
    vardun::dsp::vst::CanDoList<vardun::dsp::vst::CanReceiveVstEventTag, vardun::dsp::vst::CanReceiveVstMidiEventTag>>;

vst2::AudioEffectX* createProbe(vst2::HostCallback host)
{
    // The host callback is captured by value, so the factory does not depend on this function's
    // parameter.
    return vardun::dsp::vst::startEffectInstance({}, [host]() -> vst2::AudioEffectX* {
        auto* wrapper = new Wrapper(host);
        // The wrapper is the effect object itself, so it is given its own pointer.
        wrapper->setEffect(wrapper);
        wrapper->setAudioMaster(host);
        return wrapper;
    });
}

}  // namespace

// C linkage keeps the name unmangled and default visibility exports it, so a host can look the
// entry up by name.
extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback host)
{
    return vardun::dsp::vst::pluginMain(host, &createProbe);
}
