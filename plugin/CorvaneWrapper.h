#pragma once
// The effect type of a Corvane build: the plug-in object on the VST 2 wrapper with a build's outputs,
// instrument flag and identifier. The modules and programs that open an instance of their own use it.

#include <cstdint>

#include "plugin/instance/CorvaneEditor.h"
#include "plugin/instance/CorvanePlug.h"
#include "vardun/dsp/StdPluginTraits.h"
#include "vardun/dsp/vst/CanDoTags.h"
#include "vardun/dsp/vst/StdConstructPlolicy.h"
#include "vardun/dsp/vst/VST2xPluginWrapper.h"

namespace corvane::plugin {

// '_kel', the effect's identifier; the instrument builds add 2, 10, 26 or 58.
inline constexpr std::int32_t kEffectUniqueId = ('_' << 24) | ('k' << 16) | ('e' << 8) | 'l';

template <std::int32_t Outputs, std::int32_t Instrument, std::int32_t UniqueIdOffset>
using CorvaneWrapper = vardun::dsp::vst::VST2xPluginWrapper<
    kel::processing::CorvanePlug, kEffectUniqueId + UniqueIdOffset, vardun::dsp::StdPluginTraits<2, Outputs, Instrument, 512>,
    kel::gui::components::CreateCorvaneEditor, vardun::dsp::vst::StdConstructPlolicy,
    vardun::dsp::vst::CanDoList<vardun::dsp::vst::CanReceiveVstEventTag, vardun::dsp::vst::CanReceiveVstMidiEventTag>>;

}  // namespace corvane::plugin
