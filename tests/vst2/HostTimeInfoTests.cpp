/*
 * Pins the conversions between the internal time record and the VST 2 one, and the texts made from
 * them. In either direction the values are copied, but only the six transport bits of the target's
 * flags are rewritten; its other bits survive and the source's other bits are not carried over.
 * Request masks take a separate path, between a low byte on the internal side and a high byte on
 * the VST side.
 */
#include <gtest/gtest.h>

#include "vardun/dsp/HostTimeInfo.h"

namespace {

namespace vst2 = platform::vst2;
using vardun::dsp::HostTimeInfo;

// (internal flag, VST 2 transport flag)
const std::pair<std::uint32_t, std::int32_t> kFlagPairs[] = {
    {HostTimeInfo::kTransportChanged, vst2::kVstTransportChanged},
    {HostTimeInfo::kCycleActive, vst2::kVstTransportCycleActive},
    {HostTimeInfo::kRecording, vst2::kVstTransportRecording},
    {HostTimeInfo::kAutomationWriting, vst2::kVstAutomationWriting},
    {HostTimeInfo::kAutomationReading, vst2::kVstAutomationReading},
    {HostTimeInfo::kPlaying, vst2::kVstTransportPlaying},
};

TEST(HostTimeInfo, fromVstCopiesValuesAndTransportFlagsButNoValidityBits)
{
    vst2::VstTimeInfo source{};
    // Each field gets a different number, so two swapped fields cannot pass unnoticed.
    source.samplePos = 1, source.sampleRate = 2, source.nanoSeconds = 3, source.ppqPos = 4, source.tempo = 5;
    source.barStartPos = 6, source.cycleStartPos = 7, source.cycleEndPos = 8;
    source.timeSigNumerator = 9, source.timeSigDenominator = 10, source.smpteOffset = 11, source.smpteFrameRate = 12;
    source.samplesToNextClock = 13;
    source.flags = vst2::kVstTransportPlaying | vst2::kVstTempoValid;
    HostTimeInfo target;
    vardun::dsp::fromVstTimeInfo(target, source);
    // Just kPlaying is left: the tempo validity bit set in the source does not come across.
    EXPECT_EQ(target.flags, 0x40u);
    const double values[] = {target.tempo, target.sampleRate, target.ppqPos, target.samplePos, target.nanoSeconds,
                             target.barStartPos, target.cycleStartPos, target.cycleEndPos};
    // Listed in the order of `values`, not of the assignments above, hence 5, 2, 4 at the start.
    const double expected[] = {5, 2, 4, 1, 3, 6, 7, 8};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
    EXPECT_EQ(target.timeSigNumerator, 9);
    EXPECT_EQ(target.timeSigDenominator, 10);
    EXPECT_EQ(target.smpteOffset, 11);
    EXPECT_EQ(target.smpteFrameRate, 12);
    EXPECT_EQ(target.samplesToNextClock, 13);
}

TEST(HostTimeInfo, eachTransportFlagMapsBothWays)
{
    for (const auto& [internal, vstFlag] : kFlagPairs) {
        vst2::VstTimeInfo vst{};
        vst.flags = vstFlag;
        HostTimeInfo info;
        info.flags = 0x1u | 0x80u | 0x100u;  // bit 0 and bits 7 and up are not the conversion's
        vardun::dsp::fromVstTimeInfo(info, vst);
        // 0x181 is the preset 0x1 | 0x80 | 0x100, which must come through unchanged. For kPlaying
        // the whole result is 0x40 | 0x181 = 0x1C1.
        EXPECT_EQ(info.flags, internal | 0x181u) << internal;

        vst2::VstTimeInfo back{};
        back.flags = vst2::kVstTempoValid;
        vardun::dsp::toVstTimeInfo(back, info);
        // The three extra bits still set in `info` must not leak into the VST flags, and the
        // validity bit set beforehand must stay.
        EXPECT_EQ(back.flags, vstFlag | vst2::kVstTempoValid) << internal;
    }
}

TEST(HostTimeInfo, toVstClearsFlagsTheRecordDoesNotHave)
{
    vst2::VstTimeInfo target{};
    target.flags = vst2::kVstTransportPlaying | vst2::kVstPpqPosValid;
    HostTimeInfo source;
    source.tempo = 120;
    vardun::dsp::toVstTimeInfo(target, source);
    // The source has no flags, so the playing bit goes, while the validity bit is outside the
    // conversion and stays.
    EXPECT_EQ(target.flags, vst2::kVstPpqPosValid);
    EXPECT_EQ(target.tempo, 120);
}

TEST(HostTimeInfo, requestMasksConvertBitByBitAndDropTheRest)
{
    // Not a plain shift by eight: the lowest three bits swap ends, so 0x01 becomes 0x0400 and 0x04
    // becomes 0x0100. From 0x08 upwards the shift holds.
    const std::pair<std::int32_t, std::int32_t> bits[] = {{0x01, 0x0400}, {0x02, 0x0200}, {0x04, 0x0100}, {0x08, 0x0800},
                                                          {0x10, 0x1000}, {0x20, 0x2000}, {0x40, 0x4000}, {0x80, 0x8000}};
    for (const auto& [internal, vstBit] : bits) {
        EXPECT_EQ(vardun::dsp::toVstTimeInfoMask(internal), vstBit);
        EXPECT_EQ(vardun::dsp::fromVstTimeInfoMask(vstBit), internal);
    }
    EXPECT_EQ(vardun::dsp::toVstTimeInfoMask(0xFF), 0xFF00);
    EXPECT_EQ(vardun::dsp::fromVstTimeInfoMask(0xFF00), 0xFF);
    EXPECT_EQ(vardun::dsp::toVstTimeInfoMask(0x7F00), 0);
    // The low byte is dropped, and 0x7000 gives 0x10 | 0x20 | 0x40 = 0x70.
    EXPECT_EQ(vardun::dsp::fromVstTimeInfoMask(0x70FF), 0x70);
}

TEST(HostTimeInfo, flagAccessorsTouchOneBitEach)
{
    HostTimeInfo info;
    info.setPlaying(true);
    info.setRecording(true);
    EXPECT_TRUE(info.isPlaying());
    EXPECT_TRUE(info.isRecording());
    EXPECT_FALSE(info.isCycleActive());
    info.setPlaying(false);
    EXPECT_EQ(info.flags, HostTimeInfo::kRecording);
    info.setFlag(0, true);
    EXPECT_TRUE(info.isFlag(0));
}

TEST(HostTimeInfo, maskTextNamesTheSetBitsWithoutTrailingBlank)
{
    EXPECT_EQ(vardun::dsp::timeInfoMaskToText(0x0600), "Tempo PpqPos");
    EXPECT_EQ(vardun::dsp::timeInfoMaskToText(0), "");
    // The words follow the internal bit order, which is why NanosValid, the lowest VST bit here,
    // comes third.
    EXPECT_EQ(vardun::dsp::timeInfoMaskToText(0xFF00),
              "Tempo PpqPos NanosValid BarsValid CyclePosValid TimeSigValid SmpteValid ClockValid");
}

TEST(HostTimeInfo, recordTextListsValuesThenTransportFlags)
{
    vst2::VstTimeInfo info{};
    info.tempo = 120.5;
    info.sampleRate = 44100;
    info.ppqPos = 1.0 / 3.0;
    info.timeSigNumerator = 3;
    info.flags = vst2::kVstTransportPlaying | vst2::kVstTransportChanged | vst2::kVstTempoValid;
    // Fractions print with six significant digits, zero values are listed too, and the tempo
    // validity bit yields no word.
    EXPECT_EQ(vardun::dsp::timeInfoToText(info),
              "tempo:120.5 sampleRate:44100 ppqPos:0.333333 samplePos:0 nanoSeconds:0 barStartPos:0 cycleStartPos:0 "
              "cycleEndPos:0 timeSigNumerator:3 timeSigDenominator:0 smpteOffset:0 smpteFrameRate:0 samplesToNextClock:0 "
              "TransportChanged TransportPlaying");
}

}  // namespace
