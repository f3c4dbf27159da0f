// The entry point of one plug-in module. Compiled once per build with CORVANE_OUTPUTS,
// CORVANE_INSTRUMENT and CORVANE_UNIQUE_ID_OFFSET; everything else is the shared core.

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "processing/CorvanePlug.h"
#include "vardun/dsp/StdPluginTraits.h"
#include "vardun/dsp/vst/CanDoTags.h"
#include "vardun/dsp/vst/EffectInstance.h"
#include "vardun/dsp/vst/StdConstructPlolicy.h"
#include "vardun/dsp/vst/VST2xPluginWrapper.h"

namespace {

namespace vst2 = platform::vst2;

// '_kel', the effect's identifier; the instrument builds add 2, 10, 26 or 58.
constexpr std::int32_t kEffectUniqueId = ('_' << 24) | ('k' << 16) | ('e' << 8) | 'l';

using Wrapper = vardun::dsp::vst::VST2xPluginWrapper<
    kel::processing::CorvanePlug, kEffectUniqueId + CORVANE_UNIQUE_ID_OFFSET,
    vardun::dsp::StdPluginTraits<2, CORVANE_OUTPUTS, CORVANE_INSTRUMENT, 512>, vardun::dsp::vst::NoEditorPolicy,
    vardun::dsp::vst::StdConstructPlolicy,
    vardun::dsp::vst::CanDoList<vardun::dsp::vst::CanReceiveVstEventTag, vardun::dsp::vst::CanReceiveVstMidiEventTag>>;

// Module start-up, run for every instance; it only keeps or replaces process-wide state.
void initiateModule()
{
    com::initiateModule(com::getModuleHandle(), com::getModuleDirectory());
}

vst2::AudioEffectX* createEffectInstance(vst2::HostCallback host)
{
    return vardun::dsp::vst::startEffectInstance(&initiateModule, [host]() -> vst2::AudioEffectX* {
        auto* wrapper = new Wrapper(host);
        wrapper->setEffect(wrapper);
        wrapper->setAudioMaster(host);
        return wrapper;
    });
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback host)
{
    return vardun::dsp::vst::pluginMain(host, &createEffectInstance);
}

// Older hosts look for `main`, which C++ does not allow as a function of this type: the assembler
// label gives the symbol its name.
__attribute__((visibility("default"))) vst2::AEffect* corvaneLegacyMain(vst2::HostCallback host) __asm__("main");
vst2::AEffect* corvaneLegacyMain(vst2::HostCallback host)
{
    return vardun::dsp::vst::pluginMain(host, &createEffectInstance);
}

}
