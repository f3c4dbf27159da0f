/*
 * Supplies a plug-in class that counts calls or keeps their arguments, and an alias that builds
 * the real wrapper around it with a chosen output count, instrument setting, id and plug-in class.
 * The wrapper derives from the plug-in class, so a test calls through the effect record and then
 * reads the counters straight from the wrapper object.
 */
#pragma once
// A plug-in object for wrapper tests: records what the wrapper forwards to it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/vst2/Vst2.h"
#include "vardun/dsp/PluginProcessorBase.h"
#include "vardun/dsp/StdPluginTraits.h"
#include "vardun/dsp/vst/CanDoTags.h"
#include "vardun/dsp/vst/StdConstructPlolicy.h"
#include "vardun/dsp/vst/VST2xPluginWrapper.h"

namespace corvane::test {

struct ProbePlug : vardun::dsp::PluginProcessorBase {
    ProbePlug() { ++s_alive; }
    ~ProbePlug() { --s_alive; }

    void open() { ++opens; }
    void close() { ++closes; }
    void setSampleRate(float rate) { sampleRate = rate; }
    void setBlockSize(std::int32_t frames) { blockSize = frames; }
    void processReplacing(float**, float**, std::int32_t) { ++blocks; }
    // Keeps one entry per call, so a test sees both how often events arrived and how many came
    // each time.
    void processEvents(const platform::vst2::VstEvents& events) { eventBlocks.push_back(events.numEvents); }
    // The value depends on the index alone, not on earlier setParameter calls: index 3 gives 0.75
    // and index 5 gives 1.25, with no limit at 1.
    void getParameter(std::int32_t index, float& value) { value = static_cast<float>(index) * 0.25f; }
    void setParameter(std::int32_t index, float value) { sets.emplace_back(index, value); }
    void getParameterName(std::int32_t, std::string& text) { text = parameterName; }

    int opens = 0;
    int closes = 0;
    int blocks = 0;
    float sampleRate = 0;
    std::int32_t blockSize = 0;
    std::vector<std::int32_t> eventBlocks;
    std::vector<std::pair<std::int32_t, float>> sets;
    std::string parameterName = "parameter";

    // Shared by all probes in the process, so compare it with a value taken beforehand and not
    // with zero.
    static inline int s_alive = 0;
};

using ProbeCanDo = vardun::dsp::vst::CanDoList<vardun::dsp::vst::CanReceiveVstEventTag, vardun::dsp::vst::CanReceiveVstMidiEventTag>;

template <std::int32_t Outputs, std::int32_t Instrument, std::int32_t Id = 0x5F6B656C, class Plug = ProbePlug>
using ProbeWrapper = vardun::dsp::vst::VST2xPluginWrapper<Plug, Id, vardun::dsp::StdPluginTraits<2, Outputs, Instrument, 512>,
                                                          vardun::dsp::vst::NoEditorPolicy, vardun::dsp::vst::StdConstructPlolicy,
                                                          ProbeCanDo>;

}  // namespace corvane::test
