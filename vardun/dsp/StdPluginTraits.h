#pragma once
// The traits that tell one build of the plug-in from another: channel counts, the instrument flag
// and the number of parameters the host sees.

#include <cstdint>

namespace vardun::dsp {

template <std::int32_t Inputs, std::int32_t Outputs, std::int32_t Instrument, std::int32_t Parameters>
struct StdPluginTraits {
    static constexpr std::int32_t kInputs = Inputs;
    static constexpr std::int32_t kOutputs = Outputs;
    static constexpr bool kInstrument = Instrument != 0;
    static constexpr std::int32_t kParameters = Parameters;
};

}  // namespace vardun::dsp
