#pragma once
// The host's tempo, position and transport state as the system keeps it: the values of the VST 2
// time record in an order and with flag bits of its own. Converted from the record when the plug-in
// asks its host, and into it when the system answers a hosted VST 2 plug-in.

#include <cstdint>
#include <string>

#include "platform/vst2/Vst2.h"

namespace vardun::dsp {

struct HostTimeInfo {
    // Flag bits; bit 0 carries nothing.
    static constexpr std::uint32_t kTransportChanged = 1u << 1;
    static constexpr std::uint32_t kCycleActive = 1u << 2;
    static constexpr std::uint32_t kRecording = 1u << 3;
    static constexpr std::uint32_t kAutomationWriting = 1u << 4;
    static constexpr std::uint32_t kAutomationReading = 1u << 5;
    static constexpr std::uint32_t kPlaying = 1u << 6;

    // Request bits: which values a caller asks for.
    static constexpr std::int32_t kRequestTempo = 0x01;
    static constexpr std::int32_t kRequestPpqPos = 0x02;
    static constexpr std::int32_t kRequestNanos = 0x04;
    static constexpr std::int32_t kRequestBars = 0x08;
    static constexpr std::int32_t kRequestCyclePos = 0x10;
    static constexpr std::int32_t kRequestTimeSig = 0x20;
    static constexpr std::int32_t kRequestSmpte = 0x40;
    static constexpr std::int32_t kRequestClock = 0x80;
    static constexpr std::int32_t kRequestAll = 0xffff;

    // Validity bits (in `valid`): which values the host gave.
    static constexpr std::uint32_t kNanosValid = 1u << 8;
    static constexpr std::uint32_t kPpqPosValid = 1u << 9;
    static constexpr std::uint32_t kTempoValid = 1u << 10;
    static constexpr std::uint32_t kBarsValid = 1u << 11;
    static constexpr std::uint32_t kCyclePosValid = 1u << 12;
    static constexpr std::uint32_t kTimeSigValid = 1u << 13;
    static constexpr std::uint32_t kSmpteValid = 1u << 14;
    static constexpr std::uint32_t kClockValid = 1u << 15;

    double tempo = 0;
    double sampleRate = 0;
    double ppqPos = 0;
    double samplePos = 0;
    double nanoSeconds = 0;
    double barStartPos = 0;
    double cycleStartPos = 0;
    double cycleEndPos = 0;
    std::int32_t timeSigNumerator = 0;
    std::int32_t timeSigDenominator = 0;
    std::int32_t smpteOffset = 0;
    std::int32_t smpteFrameRate = 0;
    std::int32_t samplesToNextClock = 0;
    std::uint32_t flags = 0;
    std::uint32_t valid = 0;  // validity bits; sample position and rate are always given

    /// Sets or clears flag bit `bit` (0..31).
    void setFlag(int bit, bool state) noexcept
    {
        const std::uint32_t mask = 1u << bit;
        flags = state ? (flags | mask) : (flags & ~mask);
    }
    bool isFlag(int bit) const noexcept { return (flags >> bit) & 1u; }

    bool isTransportChanged() const noexcept { return (flags & kTransportChanged) != 0; }
    bool isCycleActive() const noexcept { return (flags & kCycleActive) != 0; }
    bool isRecording() const noexcept { return (flags & kRecording) != 0; }
    bool isAutomationWriting() const noexcept { return (flags & kAutomationWriting) != 0; }
    bool isAutomationReading() const noexcept { return (flags & kAutomationReading) != 0; }
    bool isPlaying() const noexcept { return (flags & kPlaying) != 0; }

    void setTransportChanged(bool state) noexcept { setFlag(1, state); }
    void setCycleActive(bool state) noexcept { setFlag(2, state); }
    void setRecording(bool state) noexcept { setFlag(3, state); }
    void setAutomationWriting(bool state) noexcept { setFlag(4, state); }
    void setAutomationReading(bool state) noexcept { setFlag(5, state); }
    void setPlaying(bool state) noexcept { setFlag(6, state); }
};

/// The VST 2 request mask for an internal request mask; other bits are dropped.
std::int32_t toVstTimeInfoMask(std::int32_t internalMask) noexcept;
/// The internal request mask for a VST 2 request mask; other bits are dropped.
std::int32_t fromVstTimeInfoMask(std::int32_t vstMask) noexcept;

/// Copies the values and the six transport and automation flags; the target's other bits stay. The
/// record's validity bits become the target's `valid`.
void fromVstTimeInfo(HostTimeInfo& target, const platform::vst2::VstTimeInfo& source) noexcept;
/// Copies the values and the six transport and automation flags; the target's validity bits stay,
/// so the caller adds the ones it vouches for.
void toVstTimeInfo(platform::vst2::VstTimeInfo& target, const HostTimeInfo& source) noexcept;

/// "Tempo PpqPos ..." for the validity bits set in a VST 2 request mask; empty when none is.
std::string timeInfoMaskToText(std::int32_t vstMask);
/// Every value of a VST 2 time record with its name, then the names of the set transport flags.
std::string timeInfoToText(const platform::vst2::VstTimeInfo& info);

}  // namespace vardun::dsp
