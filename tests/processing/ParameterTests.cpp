/*
 * Exercises a Parameter from creation to archive: its defaults, its id, how setValue cleans and
 * limits a number and tells listeners, and how the state survives being written as text and read
 * back. Ids come from a count of live parameters shared by the whole process, so the id test
 * starts from the current count and not from zero. Limits act when setValue runs; neither
 * setMaximum nor reading an archive pulls a stored value back into the range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "processing/StateInputArchive.h"
#include "processing/parameter/Parameter.h"

namespace {

using processing::parameter::Parameter;
using processing::parameter::valueToIndex;

TEST(Parameter, NewParameterHasItsDefaults)
{
    auto p = Parameter::create(7);
    EXPECT_EQ(p->getValue(), 0.f);
    EXPECT_EQ(p->getMinimum(), 0.f);
    EXPECT_EQ(p->getMaximum(), 1.f);
    EXPECT_EQ(p->getIndex(), 7);
    EXPECT_FALSE(p->isOutput());
    EXPECT_EQ(p->getDisplayText(), "");
    EXPECT_EQ(p->getUnitText(), "");
    EXPECT_EQ(p->getGroupText(), "");
    EXPECT_EQ(p->getName(), "Parameter:" + std::to_string(p->getId()));
    EXPECT_EQ(p->getPtr(), p);
}

TEST(Parameter, IdsFollowTheLiveCountAndRepeatAfterDestruction)
{
    const int base = Parameter::getLiveCount();
    auto a = Parameter::create(0);
    auto b = Parameter::create(0);
    auto c = Parameter::create(0);
    EXPECT_EQ(a->getId(), base);
    EXPECT_EQ(b->getId(), base + 1);
    EXPECT_EQ(c->getId(), base + 2);
    b.reset();
    // With b gone, a and c are alive, so the count is base + 2 and the new parameter gets the id
    // that c still holds. An id is therefore no unique key once a parameter has been destroyed.
    EXPECT_EQ(Parameter::create(0)->getId(), base + 2);
}

TEST(Parameter, SetValueCleansClampsAndAlwaysSignals)
{
    struct Case {
        float min, max, in, stored;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A non-finite input does not go to the nearest limit: in the range 0 to 1, plus infinity is
    // stored as 0, not 1. When the limits are crossed the maximum wins: 0.5 with minimum 2 and
    // maximum 1 is stored as 1.
    const std::vector<Case> cases = {
        {0, 1, 1.7f, 1.f},  {0, 1, -3.f, 0.f},  {0, 1, std::nanf(""), 0.f}, {0, 1, inf, 0.f},
        {0, 1, -inf, 0.f},  {0, 1, 0.25f, 0.25f}, {2, 1, 0.5f, 1.f},        {2, 1, 7.f, 1.f},
        {0.5f, 1, std::nanf(""), 0.5f},
    };
    for (const Case& c : cases) {
        auto p = Parameter::create(0);
        p->setMinimum(c.min);
        p->setMaximum(c.max);
        std::vector<float> heard;
        p->addValueChangedListener([&](void* sender, float v) {
            EXPECT_EQ(sender, static_cast<void*>(p.get()));
            heard.push_back(v);
        });
        p->setValue(c.in);
        // An unchanged value must signal again, and listeners hear the stored number, not the
        // input: 1.7 is heard twice as 1.
        p->setValue(c.in);
        EXPECT_EQ(p->getValue(), c.stored) << c.in;
        EXPECT_EQ(heard, (std::vector<float>{c.stored, c.stored})) << c.in;
    }
}

TEST(Parameter, DisplayIsTheTextOrTheValueWithThreeDecimals)
{
    auto p = Parameter::create(0);
    p->setValue(0.25f);
    EXPECT_EQ(p->getDisplay(), "0.250");
    p->setDisplayText("0 ms");
    EXPECT_EQ(p->getDisplay(), "0 ms");
}

TEST(Parameter, ValueToIndex)
{
    struct Case {
        float v;
        int n, index;
    };
    // The expected index is the whole part of v * n, held between 0 and n - 1: 0.2499 * 4 = 0.9996
    // gives 0, 0.25 * 4 gives 1, and 1.0 * 4 = 4 is brought back to 3.
    for (const Case& c : std::vector<Case>{{1.0f, 4, 3}, {0.2499f, 4, 0}, {0.25f, 4, 1}, {0.5f, 4, 2},
                                           {0.75f, 4, 3}, {0.f, 4, 0}, {-1.f, 4, 0}, {5.f, 4, 3},
                                           {std::nanf(""), 4, 0}, {0.99999f, 2, 1}, {0.8f, 4, 3}, {0.2f, 4, 0}})
        EXPECT_EQ(valueToIndex(c.v, c.n), c.index) << c.v << " of " << c.n;
}

std::shared_ptr<Parameter> roundTrip(const std::shared_ptr<Parameter>& p)
{
    std::stringstream stream;
    {
        boost::archive::text_oarchive out(stream);
        out << p;
    }
    std::shared_ptr<Parameter> back;
    boost::archive::text_iarchive in(stream);
    in >> back;
    return back;
}

TEST(Parameter, ArchiveRoundTripKeepsEverythingAndDoesNotClamp)
{
    auto p = Parameter::create(3);
    p->setName("volume");
    p->setGroupText("attack");
    p->setUnitText("ms");
    p->setDisplayText("?");
    // Set while the maximum is still 1, since setValue would cut 0.75 to 0.5 after the maximum is
    // lowered.
    p->setValue(0.75f);
    p->setMaximum(0.5f);  // value now outside the range
    p->setOutput(true);
    auto back = roundTrip(p);
    EXPECT_EQ(back->getName(), "volume");
    EXPECT_EQ(back->getGroupText(), "attack");
    EXPECT_EQ(back->getUnitText(), "ms");
    EXPECT_EQ(back->getDisplayText(), "?");
    EXPECT_EQ(back->getValue(), 0.75f);
    EXPECT_EQ(back->getMaximum(), 0.5f);
    // p is still alive, so a newly assigned id would differ; the stored id is taken over and two
    // live parameters share it.
    EXPECT_EQ(back->getId(), p->getId());
    EXPECT_EQ(back->getIndex(), 3);
    EXPECT_TRUE(back->isOutput());
    EXPECT_EQ(back->getPtr(), back);
}

TEST(Parameter, UnboundedRangesReadBack)
{
    auto p = Parameter::create(0);
    p->setMinimum(-std::numeric_limits<float>::infinity());
    p->setMaximum(std::nanf(""));
    p->setValue(-1e30f);
    auto back = roundTrip(p);
    // Both probes lie just inside the float range of about 3.4e38 either way, so the infinite
    // minimum and the NaN maximum must still act as no limit after reading.
    back->setValue(-3e38f);
    EXPECT_EQ(back->getValue(), -3e38f);
    back->setValue(3e38f);
    EXPECT_EQ(back->getValue(), 3e38f);
}

// A parameter written by class version 0, which kept the name in a text after the object part, read
// by the state reader: the name loses its surrounding blanks, the value is not clamped.
TEST(Parameter, Version0ArchiveTakesTheNameFromItsExtraText)
{
    // A text is stored as its length, a separating blank and its characters: the 10 covers two
    // blanks, Volume and two more blanks.
    std::stringstream stream(
        "22 serialization::archive 18 0 1 1 1 0\n0 1 0\n1 4 NAME 0 0 0 1 1 0 0 10   Volume   1 G 0  0  "
        "0.000000000e+00 5.000000000e-01 7.500000000e-01 0 5 0");
    kel::processing::StateInputArchive in(stream);
    std::shared_ptr<Parameter> p;
    in >> p;
    EXPECT_EQ(p->getName(), "Volume");
    EXPECT_EQ(p->getGroupText(), "G");
    EXPECT_EQ(p->getMaximum(), 0.5f);
    EXPECT_EQ(p->getValue(), 0.75f);
    EXPECT_EQ(p->getIndex(), 5);
}

}  // namespace
