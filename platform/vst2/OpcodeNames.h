#pragma once
// Names of the VST 2 opcodes, for logs and for the host tool's record of calls.

#include <string>

#include "platform/vst2/Vst2.h"

namespace platform::vst2 {

/// "effOpen", ... for a dispatcher opcode; "eff#<n>" for one without a name here.
std::string effectOpcodeName(VstInt32 opcode);
/// "audioMasterAutomate", ... for a host-callback opcode; "audioMaster#<n>" for one without a name here.
std::string hostOpcodeName(VstInt32 opcode);

}  // namespace platform::vst2
