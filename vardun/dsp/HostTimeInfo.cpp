#include "vardun/dsp/HostTimeInfo.h"

#include <locale>
#include <sstream>
#include <utility>

namespace vardun::dsp {

namespace vst = platform::vst2;

namespace {

// (internal request bit, VST 2 request bit)
constexpr std::pair<std::int32_t, std::int32_t> kRequestBits[] = {
    {HostTimeInfo::kRequestTempo, vst::kVstTempoValid},      {HostTimeInfo::kRequestPpqPos, vst::kVstPpqPosValid},
    {HostTimeInfo::kRequestNanos, vst::kVstNanosValid},      {HostTimeInfo::kRequestBars, vst::kVstBarsValid},
    {HostTimeInfo::kRequestCyclePos, vst::kVstCyclePosValid}, {HostTimeInfo::kRequestTimeSig, vst::kVstTimeSigValid},
    {HostTimeInfo::kRequestSmpte, vst::kVstSmpteValid},      {HostTimeInfo::kRequestClock, vst::kVstClockValid},
};

// (internal flag, VST 2 flag)
constexpr std::pair<std::uint32_t, std::int32_t> kFlagBits[] = {
    {HostTimeInfo::kTransportChanged, vst::kVstTransportChanged},
    {HostTimeInfo::kCycleActive, vst::kVstTransportCycleActive},
    {HostTimeInfo::kRecording, vst::kVstTransportRecording},
    {HostTimeInfo::kAutomationWriting, vst::kVstAutomationWriting},
    {HostTimeInfo::kAutomationReading, vst::kVstAutomationReading},
    {HostTimeInfo::kPlaying, vst::kVstTransportPlaying},
};

// The thirteen values carry the same names in both records, in different orders.
template <class To, class From>
void copyValues(To& to, const From& from) noexcept
{
    to.tempo = from.tempo;
    to.sampleRate = from.sampleRate;
    to.ppqPos = from.ppqPos;
    to.samplePos = from.samplePos;
    to.nanoSeconds = from.nanoSeconds;
    to.barStartPos = from.barStartPos;
    to.cycleStartPos = from.cycleStartPos;
    to.cycleEndPos = from.cycleEndPos;
    to.timeSigNumerator = from.timeSigNumerator;
    to.timeSigDenominator = from.timeSigDenominator;
    to.smpteOffset = from.smpteOffset;
    to.smpteFrameRate = from.smpteFrameRate;
    to.samplesToNextClock = from.samplesToNextClock;
}

}  // namespace

std::int32_t toVstTimeInfoMask(std::int32_t internalMask) noexcept
{
    std::int32_t mask = 0;
    for (const auto& [internal, vstBit] : kRequestBits)
        if ((internalMask & internal) != 0)
            mask |= vstBit;
    return mask;
}

std::int32_t fromVstTimeInfoMask(std::int32_t vstMask) noexcept
{
    std::int32_t mask = 0;
    for (const auto& [internal, vstBit] : kRequestBits)
        if ((vstMask & vstBit) != 0)
            mask |= internal;
    return mask;
}

void fromVstTimeInfo(HostTimeInfo& target, const vst::VstTimeInfo& source) noexcept
{
    // The validity bits share their places in both records.
    static_assert(HostTimeInfo::kTempoValid == static_cast<std::uint32_t>(vst::kVstTempoValid) &&
                  HostTimeInfo::kNanosValid == static_cast<std::uint32_t>(vst::kVstNanosValid) &&
                  HostTimeInfo::kClockValid == static_cast<std::uint32_t>(vst::kVstClockValid));
    copyValues(target, source);
    target.valid = static_cast<std::uint32_t>(source.flags) & 0xff00u;
    for (const auto& [internal, vstFlag] : kFlagBits)
        target.flags = (source.flags & vstFlag) != 0 ? (target.flags | internal) : (target.flags & ~internal);
}

void toVstTimeInfo(vst::VstTimeInfo& target, const HostTimeInfo& source) noexcept
{
    copyValues(target, source);
    for (const auto& [internal, vstFlag] : kFlagBits)
        target.flags = (source.flags & internal) != 0 ? (target.flags | vstFlag) : (target.flags & ~vstFlag);
}

std::string timeInfoMaskToText(std::int32_t vstMask)
{
    static constexpr std::pair<std::int32_t, const char*> kWords[] = {
        {vst::kVstTempoValid, "Tempo "},          {vst::kVstPpqPosValid, "PpqPos "},
        {vst::kVstNanosValid, "NanosValid "},     {vst::kVstBarsValid, "BarsValid "},
        {vst::kVstCyclePosValid, "CyclePosValid "}, {vst::kVstTimeSigValid, "TimeSigValid "},
        {vst::kVstSmpteValid, "SmpteValid "},     {vst::kVstClockValid, "ClockValid "},
    };
    std::string text;
    for (const auto& [bit, word] : kWords)
        if ((vstMask & bit) != 0)
            text += word;
    if (!text.empty())
        text.pop_back();
    return text;
}

std::string timeInfoToText(const vst::VstTimeInfo& info)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "tempo:" << info.tempo << ' ' << "sampleRate:" << info.sampleRate << ' ' << "ppqPos:" << info.ppqPos << ' '
        << "samplePos:" << info.samplePos << ' ' << "nanoSeconds:" << info.nanoSeconds << ' '
        << "barStartPos:" << info.barStartPos << ' ' << "cycleStartPos:" << info.cycleStartPos << ' '
        << "cycleEndPos:" << info.cycleEndPos << ' ' << "timeSigNumerator:" << info.timeSigNumerator << ' '
        << "timeSigDenominator:" << info.timeSigDenominator << ' ' << "smpteOffset:" << info.smpteOffset << ' '
        << "smpteFrameRate:" << info.smpteFrameRate << ' ' << "samplesToNextClock:" << info.samplesToNextClock << ' ';
    static constexpr std::pair<std::int32_t, const char*> kFlags[] = {
        {vst::kVstTransportChanged, "TransportChanged "}, {vst::kVstTransportCycleActive, "TransportCycleActive "},
        {vst::kVstTransportPlaying, "TransportPlaying "}, {vst::kVstTransportRecording, "TransportRecording "},
        {vst::kVstAutomationWriting, "AutomationWriting "}, {vst::kVstAutomationReading, "AutomationReading "},
    };
    for (const auto& [bit, word] : kFlags)
        if ((info.flags & bit) != 0)
            out << word;
    std::string text = out.str();
    text.pop_back();
    return text;
}

}  // namespace vardun::dsp
