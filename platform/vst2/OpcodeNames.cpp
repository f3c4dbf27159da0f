#include "platform/vst2/OpcodeNames.h"

#include <string_view>
#include <utility>

namespace platform::vst2 {

namespace {

#define NAME(op) std::pair<VstInt32, std::string_view>{op, #op}

constexpr std::pair<VstInt32, std::string_view> kEffectNames[] = {
    NAME(effOpen), NAME(effClose), NAME(effSetProgram), NAME(effGetProgram), NAME(effSetProgramName),
    NAME(effGetProgramName), NAME(effGetParamLabel), NAME(effGetParamDisplay), NAME(effGetParamName),
    NAME(effSetSampleRate), NAME(effSetBlockSize), NAME(effMainsChanged), NAME(effEditGetRect),
    NAME(effEditOpen), NAME(effEditClose), NAME(effEditIdle), NAME(effGetChunk), NAME(effSetChunk),
    NAME(effProcessEvents), NAME(effCanBeAutomated), NAME(effString2Parameter),
    NAME(effGetProgramNameIndexed), NAME(effGetInputProperties), NAME(effGetOutputProperties),
    NAME(effGetPlugCategory), NAME(effOfflineNotify), NAME(effOfflinePrepare), NAME(effOfflineRun),
    NAME(effProcessVarIo), NAME(effSetSpeakerArrangement), NAME(effSetBypass), NAME(effGetEffectName),
    NAME(effGetVendorString), NAME(effGetProductString), NAME(effGetVendorVersion),
    NAME(effVendorSpecific), NAME(effCanDo), NAME(effGetTailSize), NAME(effGetParameterProperties),
    NAME(effGetVstVersion), NAME(effEditKeyDown), NAME(effEditKeyUp), NAME(effSetEditKnobMode),
    NAME(effGetMidiProgramName), NAME(effGetCurrentMidiProgram), NAME(effGetMidiProgramCategory),
    NAME(effHasMidiProgramsChanged), NAME(effGetMidiKeyName), NAME(effBeginSetProgram),
    NAME(effEndSetProgram), NAME(effGetSpeakerArrangement), NAME(effShellGetNextPlugin),
    NAME(effStartProcess), NAME(effStopProcess), NAME(effSetTotalSampleToProcess), NAME(effSetPanLaw),
    NAME(effBeginLoadBank), NAME(effBeginLoadProgram), NAME(effSetProcessPrecision),
    NAME(effGetNumMidiInputChannels), NAME(effGetNumMidiOutputChannels),
};

constexpr std::pair<VstInt32, std::string_view> kHostNames[] = {
    NAME(audioMasterAutomate), NAME(audioMasterVersion), NAME(audioMasterCurrentId), NAME(audioMasterIdle),
    NAME(audioMasterWantMidi), NAME(audioMasterGetTime), NAME(audioMasterProcessEvents),
    NAME(audioMasterIOChanged), NAME(audioMasterSizeWindow), NAME(audioMasterGetSampleRate),
    NAME(audioMasterGetBlockSize), NAME(audioMasterGetInputLatency), NAME(audioMasterGetOutputLatency),
    NAME(audioMasterGetCurrentProcessLevel), NAME(audioMasterGetAutomationState),
    NAME(audioMasterGetVendorString), NAME(audioMasterGetProductString), NAME(audioMasterGetVendorVersion),
    NAME(audioMasterVendorSpecific), NAME(audioMasterCanDo), NAME(audioMasterGetLanguage),
    NAME(audioMasterGetDirectory), NAME(audioMasterUpdateDisplay), NAME(audioMasterBeginEdit),
    NAME(audioMasterEndEdit), NAME(audioMasterOpenFileSelector), NAME(audioMasterCloseFileSelector),
};

#undef NAME

template <std::size_t N>
std::string lookup(const std::pair<VstInt32, std::string_view> (&table)[N], VstInt32 opcode, const char* prefix)
{
    for (const auto& [value, name] : table)
        if (value == opcode)
            return std::string(name);
    return std::string(prefix) + "#" + std::to_string(opcode);
}

}  // namespace

std::string effectOpcodeName(VstInt32 opcode)
{
    return lookup(kEffectNames, opcode, "eff");
}

std::string hostOpcodeName(VstInt32 opcode)
{
    return lookup(kHostNames, opcode, "audioMaster");
}

}  // namespace platform::vst2
