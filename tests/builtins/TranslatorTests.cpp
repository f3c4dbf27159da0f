/*
 * Checks how a parameter value from 0 to 1 becomes a length in samples and a text to show. One
 * translator spreads the value linearly over a span of times; the other uses it to pick a row of
 * the note value table and scales that row by the host's tempo. Both cut fractions of a sample and
 * are used through a common base, which the archive test relies on when it reads them back. The
 * tempo tests change the fake host's time record between calls, so lengths must be computed from
 * the host's present state.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "ArchiveRig.h"
#include "processing/concreteAdapter/switches/FixTimeValue.h"
#include "processing/concreteAdapter/switches/SyncTranslator.h"
#include "processing/dspTools/TempoDivisions.h"
#include "support/FakeHostInfo.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using corvane::test::FakeHostInfo;
using processing::FixTimeValue;
using processing::SyncTranslator;
using processing::ValueTranslator;

TEST(FixTimeValue, RunsFromTheBaseTimeToAHundredTimesIt)
{
    // The time is base * (1 + 99 * value): at 0.5 that is 10 * 50.5 = 505 ms, which at 48 samples
    // per ms makes 24240 samples.
    const FixTimeValue at48k(10.f, 48000.f);
    EXPECT_EQ(at48k.toSamples(0.f), 480);
    EXPECT_EQ(at48k.toSamples(0.5f), 24240);
    EXPECT_EQ(at48k.toSamples(1.f), 48000);
    EXPECT_EQ(at48k.toText(1.f), "1000.000 ms");

    const FixTimeValue at44k(10.f, 44100.f);
    EXPECT_EQ(at44k.toText(0.f), "10.000 ms");
    EXPECT_EQ(at44k.toText(0.5f), "505.000 ms");
    EXPECT_EQ(at44k.toText(1.f), "1000.000 ms");
    EXPECT_EQ(at44k.toText(0.35f), "356.500 ms");
    // 356.5 ms * 44.1 = 15721.65, and the fraction is cut off, not rounded.
    EXPECT_EQ(at44k.toSamples(0.35f), 15721);
}

TEST(FixTimeValue, WithoutASampleRateShowsNaNAndGivesNoSamples)
{
    // A rate of 0 stands for one not yet known. Setting the rate later is enough to make the same
    // object usable.
    FixTimeValue translator(10.f, 0.f);
    EXPECT_EQ(translator.toText(0.3f), "NaN");
    EXPECT_EQ(translator.toSamples(0.3f), 0);
    translator.setSampleRate(44100.f);
    EXPECT_EQ(translator.toText(0.f), "10.000 ms");
    EXPECT_EQ(translator.toSamples(0.f), 441);
}

TEST(ValueTranslator, SampleCountsAreClampedIntoTheIntegerRange)
{
    // Converting a double outside the integer's range is undefined in C++, so infinities and large
    // values must be clamped before the cast, and NaN needs an answer of its own, which is 0.
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(ValueTranslator::clampSamples(std::numeric_limits<double>::infinity()), kMax);
    EXPECT_EQ(ValueTranslator::clampSamples(-std::numeric_limits<double>::infinity()), kMin);
    EXPECT_EQ(ValueTranslator::clampSamples(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ValueTranslator::clampSamples(1e12), kMax);
    EXPECT_EQ(ValueTranslator::clampSamples(12345.9), 12345);
    // A huge base time: far beyond 32 bits of samples, still a defined answer.
    EXPECT_EQ(FixTimeValue(1e9f, 192000.f).toSamples(1.f), kMax);
}

TEST(TempoDivisions, TheTableHoldsTwentyTwoNoteValuesInOrder)
{
    const auto& table = processing::tempoDivisions();
    ASSERT_EQ(table.size(), 22u);
    const char* names[] = {"1/128", "1/128T", "1/128D", "1/64", "1/64T", "1/64D", "1/32", "1/32T",
                           "1/32D", "1/16",  "1/16T",  "1/16D",  "1/8",  "1/8T",  "1/8D",  "1/4",
                           "1/4T",  "1/4D",  "1/2",    "1/2T",   "1/2D", "1/1"};
    for (std::size_t row = 0; row < table.size(); ++row) {
        EXPECT_EQ(table[row].name, names[row]) << row;
        // Plain N, triplet two thirds of it, dotted one and a half times it.
        const double plain = table[row - row % 3].wholeNotes;
        // Rows come in threes: plain, triplet, dotted. Row 4 has remainder 1, so its plain row is
        // 3 (1/64) and 1/96 is expected. Row 21 is a whole note without a triplet or dotted form.
        const double expected = row == 21 ? 1.0 : row % 3 == 0 ? plain : row % 3 == 1 ? plain * 2 / 3 : plain * 3 / 2;
        EXPECT_DOUBLE_EQ(table[row].wholeNotes, expected) << row;
    }
    EXPECT_EQ(table[0].wholeNotes, 1.0 / 128);
    EXPECT_EQ(table[21].wholeNotes, 1.0);
}

class SyncTranslatorTest : public ::testing::Test {
protected:
    // The translators keep no share in this object, so resetting the pointer in a test takes their
    // host away.
    std::shared_ptr<FakeHostInfo> host = std::make_shared<FakeHostInfo>(48000.f, 64);
    void setTime(double tempo, double sampleRate)
    {
        host->timeInfo().tempo = tempo;
        host->timeInfo().sampleRate = sampleRate;
    }
};

TEST_F(SyncTranslatorTest, ValuesPickTheirNoteValue)
{
    const SyncTranslator translator(host);
    EXPECT_EQ(translator.toText(0.f), "1/128");
    EXPECT_EQ(translator.toText(-1.f), "1/128");
    // 0.5 * 22 = 11 picks row 11. A value of 1 would give row 22, one past the end, so it is held
    // at row 21, as -1 is held at row 0.
    EXPECT_EQ(translator.toText(0.5f), "1/16D");
    EXPECT_EQ(translator.toText(0.99999f), "1/1");
    EXPECT_EQ(translator.toText(1.f), "1/1");
    EXPECT_FLOAT_EQ(translator.getSamplesPerMs(), 48.f);
}

TEST_F(SyncTranslatorTest, LengthsFollowTheHostTempo)
{
    const SyncTranslator translator(host);
    setTime(120.0, 48000.0);
    // Row 15 is a quarter note, one beat: 0.5 s at 120 beats per minute, or 24000 samples at 48
    // kHz.
    EXPECT_EQ(translator.toSamples(15.f / 22.f), 24000);  // 1/4
    EXPECT_EQ(translator.toSamples(1.f), 96000);          // 1/1
    setTime(90.0, 44100.0);
    // A beat at 90 per minute lasts 2/3 s, and 44100 * 2 / 3 = 29400; the triplet is two thirds of
    // that, 19600.
    EXPECT_EQ(translator.toSamples(15.f / 22.f), 29400);
    EXPECT_EQ(translator.toSamples(16.f / 22.f), 19600);  // 1/4T
}

TEST_F(SyncTranslatorTest, AHostWithoutTimeInformationCountsAt120BeatsPerMinute)
{
    const SyncTranslator translator(host);
    // Zero, negative, NaN and infinite tempos cannot be divided by sensibly, so each must give the
    // length for 120.
    for (double tempo : {0.0, -60.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        setTime(tempo, 48000.0);
        EXPECT_EQ(translator.toSamples(15.f / 22.f), 24000) << tempo;
    }
    setTime(0.0, 0.0);  // the all-zero record: the host's own sample rate stands in
    EXPECT_EQ(translator.toSamples(15.f / 22.f), 24000);
}

TEST_F(SyncTranslatorTest, WithoutHostItStillNamesButCannotCount)
{
    SyncTranslator translator(host);
    host.reset();
    EXPECT_EQ(translator.toText(0.f), "1/128");
    // Names come from the table alone, while a length needs the host's tempo and rate. The try
    // block is there to compare the message, which EXPECT_THROW cannot do.
    try {
        translator.toSamples(0.5f);
        FAIL() << "no exception";
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_STREQ(e.what(), "Hostinfo == NULL");
    }
    EXPECT_THROW(translator.refreshSampleRate(), vardun::com::exceptions::IllegalStateException);
}

TEST(ValueTranslatorArchive, BothTranslatorsReadBackThroughTheirBase)
{
    const std::shared_ptr<kel::processing::IHostInfo> host = std::make_shared<corvane::test::ArchivedHost>(44100.f, 128);
    std::shared_ptr<ValueTranslator> fixed = std::make_shared<FixTimeValue>(10.f, 44100.f);
    std::shared_ptr<ValueTranslator> sync = std::make_shared<SyncTranslator>(host);
    std::stringstream text;
    {
        // The inner scope destroys the output archive, which completes the text, before the stream
        // is read.
        boost::archive::text_oarchive out(text);
        corvane::test::registerBuiltinTypes(out);
        out << host << fixed << sync;
    }
    std::shared_ptr<kel::processing::IHostInfo> readHost;
    std::shared_ptr<ValueTranslator> readFixed, readSync;
    {
        boost::archive::text_iarchive in(text);
        // Boost numbers registered classes in order of registration, so the reading archive must
        // register the same types in the same order as the writing one.
        corvane::test::registerBuiltinTypes(in);
        in >> readHost >> readFixed >> readSync;
    }
    // The pointers are declared as the base type; the casts show that the derived classes were
    // restored.
    ASSERT_TRUE(std::dynamic_pointer_cast<FixTimeValue>(readFixed));
    EXPECT_EQ(readFixed->toSamples(0.35f), 15721);
    EXPECT_EQ(readFixed->toText(0.5f), "505.000 ms");
    auto readSyncTranslator = std::dynamic_pointer_cast<SyncTranslator>(readSync);
    ASSERT_TRUE(readSyncTranslator);
    EXPECT_EQ(readSync->toSamples(15.f / 22.f), 22050);  // the read host: no tempo, 44.1 kHz
    EXPECT_EQ(readSyncTranslator->getSamplesPerMs(), 0.f);  // not stored: the owner refreshes it
    readSyncTranslator->refreshSampleRate();
    EXPECT_FLOAT_EQ(readSyncTranslator->getSamplesPerMs(), 44.1f);
}

}  // namespace
