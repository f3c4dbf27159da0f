/*
 * Checks that a parameter adapter passes values, names and texts on to the parameter it wraps, and
 * that removal and archiving respect its host flag. The fixture listens to the adapter's value
 * signal and records what it hears, so tests see both the stored value and the notifications. The
 * fake controller keeps the adapters it was asked to remove.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "FakeModelController.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using kel::processing::ParameterAdapter;
using processing::parameter::Parameter;

struct ParameterAdapterFixture : ::testing::Test {
    std::shared_ptr<Parameter> parameter = Parameter::create(0);
    std::shared_ptr<ParameterAdapter> adapter = ParameterAdapter::create(parameter);
    std::shared_ptr<corvane::test::FakeModelController> fake = std::make_shared<corvane::test::FakeModelController>();
    std::vector<float> heard;

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so the tests can use the adapter without
        // checking it again.
        ASSERT_TRUE(adapter);
        adapter->getValueChangedSender()->addValueChangedListener([this](void*, float v) { heard.push_back(v); });
    }
};

TEST_F(ParameterAdapterFixture, DisplayIsTheTextOrTheValueWithThreeDecimals)
{
    const std::vector<std::pair<float, std::string>> values = {{0.25f, "0.250"}, {0.5f, "0.500"}, {1.f, "1.000"}, {0.f, "0.000"}};
    for (const auto& [value, text] : values) {
        adapter->setValue(value);
        EXPECT_EQ(adapter->getDisplay(), text);
    }
    // A display text replaces the formatted number, which would be "0.000" at this point. The unit
    // is not appended to it but answered separately as the label.
    parameter->setDisplayText("0 ms");
    parameter->setUnitText("ms");
    EXPECT_EQ(adapter->getDisplay(), "0 ms");
    EXPECT_EQ(adapter->getLabel(), "ms");
}

TEST_F(ParameterAdapterFixture, SetValueWritesThroughButNotIntoOutputParameters)
{
    adapter->setValue(0.75f);
    // 7 is above the range and is stored as 1; listeners hear the limited value, not the one
    // passed in.
    adapter->setValue(7.f);
    EXPECT_EQ(heard, (std::vector<float>{0.75f, 1.f}));
    EXPECT_FLOAT_EQ(adapter->getValue(), 1.f);

    parameter->setOutput(true);
    EXPECT_TRUE(adapter->isOutput());
    // Once the parameter is an output, the write is dropped silently: the value stays 1 and no
    // third notification arrives.
    adapter->setValue(0.1f);
    EXPECT_FLOAT_EQ(adapter->getValue(), 1.f);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ParameterAdapterFixture, EveryNameSetterRenamesTheParameter)
{
    // Surrounding blanks are trimmed, so "  Gain " is stored as "Gain".
    adapter->setName("  Gain ");
    EXPECT_EQ(adapter->getName(), "Gain");
    adapter->setParameterName("Drive");
    EXPECT_EQ(parameter->getName(), "Drive");
    adapter->setDisplayedName("Mix");
    EXPECT_EQ(adapter->getName(), "Mix");
}

TEST_F(ParameterAdapterFixture, RemovalGoesThroughTheControllersParameterRemoval)
{
    EXPECT_TRUE(adapter->remove(fake));
    EXPECT_FALSE(adapter->remove(fake));
    // The second removal was refused, yet it is recorded too: the adapter asks the controller each
    // time and passes on its answer.
    ASSERT_EQ(fake->removedParameters.size(), 2u);
    EXPECT_EQ(fake->removedParameters[0], adapter);

    const auto host = ParameterAdapter::create(Parameter::create(0));
    host->markHostParameter();
    EXPECT_TRUE(host->isHostParameter());
    EXPECT_TRUE(host->remove(fake));
    // Unlike the ordinary adapter above, a host parameter answers true again when it is removed a
    // second time.
    EXPECT_TRUE(host->remove(fake));
    EXPECT_FALSE(adapter->removeFrom(nullptr));
}

TEST_F(ParameterAdapterFixture, EmptyParametersAreRefused)
{
    EXPECT_EQ(ParameterAdapter::create(nullptr), nullptr);
    EXPECT_THROW(adapter->setParameter(nullptr), vardun::com::exceptions::IllegalArgumentException);
    // The refused setter leaves the old parameter in place.
    EXPECT_EQ(adapter->getParameter(), parameter);
    EXPECT_EQ(adapter->getPtr(), adapter);
}

TEST_F(ParameterAdapterFixture, ArchiveKeepsTheHostFlagAndSharedParameters)
{
    adapter->markHostParameter();
    adapter->setValue(0.5f);
    // A second adapter around the same parameter, not marked as host. It shows that the flag
    // belongs to the adapter, while the parameter is shared.
    const auto second = ParameterAdapter::create(parameter);
    std::vector<std::shared_ptr<ParameterAdapter>> written = {adapter, second};
    std::stringstream text;
    {
        boost::archive::text_oarchive archive(text);
        archive.register_type<Parameter>();
        archive.register_type<ParameterAdapter>();
        archive << written;
    }
    std::vector<std::shared_ptr<ParameterAdapter>> read;
    {
        boost::archive::text_iarchive archive(text);
        // Registered in the same order as for writing, since the archive identifies the types by
        // it.
        archive.register_type<Parameter>();
        archive.register_type<ParameterAdapter>();
        archive >> read;
    }
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0]->isHostParameter());
    EXPECT_FALSE(read[1]->isHostParameter());
    // One parameter was written for both adapters and must not come back as two copies.
    EXPECT_EQ(read[0]->getParameter(), read[1]->getParameter());
    EXPECT_FLOAT_EQ(read[0]->getValue(), 0.5f);
    // An object made by the archive must also know its owner, which removal relies on.
    EXPECT_EQ(read[0]->getPtr(), read[0]);
    EXPECT_TRUE(read[1]->remove(fake));
}

}  // namespace
