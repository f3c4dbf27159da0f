#pragma once
// How the VST 2 wrapper sets up its effect record from a build's traits: channel counts, replacing
// processing, programs as chunks, tail, instrument flag (in this order, as hosts read the record).

#include "platform/vst2/AudioEffectX.h"

namespace vardun::dsp::vst {

struct StdConstructPlolicy {
    template <class Traits>
    static void construct(platform::vst2::AudioEffectX& effect)
    {
        effect.setNumInputs(Traits::kInputs);
        effect.setNumOutputs(Traits::kOutputs);
        effect.canProcessReplacing(true);
        effect.programsAreChunks(true);
        effect.noTail(false);
        effect.isSynth(Traits::kInstrument);
    }
};

}  // namespace vardun::dsp::vst
