// The entry point of one plug-in module. Compiled once per build with CORVANE_OUTPUTS,
// CORVANE_INSTRUMENT and CORVANE_UNIQUE_ID_OFFSET; everything else is the shared core.

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/hosting/ModuleFiles.h"
#include "vardun/dsp/vst/EffectInstance.h"

namespace {

namespace vst2 = platform::vst2;

using Wrapper = corvane::plugin::CorvaneWrapper<CORVANE_OUTPUTS, CORVANE_INSTRUMENT, CORVANE_UNIQUE_ID_OFFSET>;

// Module start-up, run for every instance; it only keeps or replaces process-wide state.
void initiateModule()
{
    com::initiateModule(com::getModuleHandle(), com::getModuleDirectory());
    if (const auto& refusal = com::Settings::instance().getLoadRefusal(); !refusal.empty())
        processing::writeModuleLog(refusal);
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
