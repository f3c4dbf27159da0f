/*
 * Tests that model objects survive a round trip through Boost text archives and that their classes
 * keep the numbers by which stored states identify them. Boost numbers classes in the order of
 * registration, so writer and reader must register the same types in the same order: the host
 * class first, as number 0, then whatever registerArchiveTypes adds for the given version. The
 * save and load helpers follow that order and then stream the host before the list of objects. The
 * fixture supplies a host, a graph and a controller already bound to the graph, from which the
 * tests make the objects they archive.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "processing/ArchiveRegistration.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/concreteAdapter/switches/FixTimeValue.h"
#include "processing/concreteAdapter/switches/SyncTranslator.h"
#include "processing/graph/EndNode.h"
#include "processing/graph/Graph.h"
#include "processing/graph/StartNode.h"
#include "processing/model/ModelController.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/node/NOPNode.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/ExpConnection.h"
#include "processing/parameter/InverseConnection.h"
#include "processing/parameter/LogConnection.h"
#include "processing/parameter/MinMaxConnection.h"
#include "processing/parameter/MultiplierConnection.h"
#include "processing/parameter/OffsetConnection.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"
#include "support/FakeHostInfo.h"

namespace corvane::test {

// Stands where the plug-in object's host information adapter stands in a state: class number 0.
class StoredHost : public FakeHostInfo {
public:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        // Only the IHostInfo base is archived, none of the fake's own state. Naming the base
        // through base_object also tells Boost how the two classes relate, which it needs to save
        // and load a StoredHost through a pointer to IHostInfo.
        archive & boost::serialization::base_object<kel::processing::IHostInfo>(*this);
    }
};

}  // namespace corvane::test

namespace {

using namespace kel::processing;
using corvane::test::StoredHost;
using Objects = std::vector<std::shared_ptr<ModelObject>>;

// Writes at version 3 only, since registering another version on an output archive throws. The
// text has no end markers that a reader could search for, so load has to mirror these steps one by
// one.
std::string save(const std::shared_ptr<IHostInfo>& host, const Objects& objects)
{
    std::ostringstream out;
    boost::archive::text_oarchive archive(out);
    archive.register_type<StoredHost>();
    registerArchiveTypes(archive, 3);
    archive << host;
    archive << objects;
    return out.str();
}

Objects load(const std::string& text, std::int32_t version = 3)
{
    std::istringstream in(text);
    boost::archive::text_iarchive archive(in);
    // Must come before the other registrations. Placed after them, the host would take a later
    // number and the classes behind it would each move down by one, so the stored numbers would
    // select the wrong types.
    archive.register_type<StoredHost>();
    registerArchiveTypes(archive, version);
    std::shared_ptr<IHostInfo> host;
    archive >> host;
    Objects objects;
    archive >> objects;
    return objects;
}

std::shared_ptr<ParameterAdapter> firstOf(const ModelObject& object, const std::string& group)
{
    ModelObject::ParameterList list;
    object.getParameters(group, list);
    // at() throws when the group holds no parameter, so a wrong group name fails the test here
    // instead of reading past the end of the list.
    return list.at(0);
}

class ModelArchiveTest : public ::testing::Test {
protected:
    // The controller starts without this graph, so it is bound before the test body creates
    // processors or asks for host parameters.
    void SetUp() override { controller->setGraph(graph); }

    // Declared ahead of the graph because members are initialised in order and the graph is
    // created from this host.
    std::shared_ptr<StoredHost> host = std::make_shared<StoredHost>();
    std::shared_ptr<::processing::Graph> graph = ::processing::Graph::create(host, 1, 1);
    std::shared_ptr<ModelController> controller = ModelController::create();
};

TEST_F(ModelArchiveTest, theModelClassesTakeTheirFixedNumbers)
{
    // Header words, the shared pointer's class information, then the class number of the object.
    const auto firstClassNumber = [](const auto& object) {
        // A fresh archive for each call keeps the word positions fixed: Boost writes the class
        // information of the shared pointer only once per archive, so a second object in the same
        // archive would have its number elsewhere.
        std::ostringstream out;
        {
            boost::archive::text_oarchive archive(out);
            archive.register_type<StoredHost>();
            registerArchiveTypes(archive, 3);
            archive << object;
        }
        std::istringstream words(out.str());
        // Words 0 to 2 are the header, 3 and 4 the class information, and 5 the number wanted. If
        // the text were shorter, the remaining tokens would stay empty and the comparison would
        // fail.
        std::vector<std::string> tokens(6);
        for (auto& token : tokens)
            words >> token;
        return tokens[5];
    };
    // The controller returns the model's adapter around the processor, which is number 15. The
    // bare processor that the factory makes for the same address is number 31 in the table below.
    const std::shared_ptr<ModelObject> volume = controller->createProcessor("kel.processing.internal.Volume", false);
    EXPECT_EQ(firstClassNumber(volume), "15");
    // The factory's classes follow the twenty fixed ones by type name; the hosting classes'
    // numbers (32 to 34) are held for them, and the step translators come behind.
    struct Case {
        const char* address;
        const char* number;
    };
    // The order is by plain character value: '-' sorts before '.', so internal-private.DCTester
    // comes ahead of internal.ADSRTrigger. The eleven entries fill 21 to 31 without a gap.
    for (const Case& c : {Case{"internal-private.DCTester", "21"}, Case{"internal.ADSRTrigger", "22"},
                          Case{"internal.FrqDetector", "23"}, Case{"internal.InputStep", "24"},
                          Case{"internal.InputSwitch", "25"}, Case{"internal.MidiProcessor", "26"},
                          Case{"internal.OutputStep", "27"}, Case{"internal.OutputSwitch", "28"},
                          Case{"internal.Pan", "29"}, Case{"internal.PeakTracker", "30"},
                          Case{"internal.Volume", "31"}}) {
        const std::shared_ptr<::processing::ProcessAdapter> processor =
            ModelFactory::instance().create(std::string("kel.processing.") + c.address, host);
        EXPECT_EQ(firstClassNumber(processor), c.number) << c.address;
    }
    const std::shared_ptr<::processing::ValueTranslator> fixTime = std::make_shared<::processing::FixTimeValue>(10.f, 48000.f);
    EXPECT_EQ(firstClassNumber(fixTime), "35");
    const std::shared_ptr<::processing::ValueTranslator> sync = std::make_shared<::processing::SyncTranslator>(host);
    EXPECT_EQ(firstClassNumber(sync), "36");
}

// The refusal concerns output archives. Version 0 is still accepted for reading, as the next test
// shows.
TEST_F(ModelArchiveTest, writingAnythingButTheCurrentVersionIsRefused)
{
    std::ostringstream out;
    boost::archive::text_oarchive archive(out);
    for (std::int32_t version : {0, 1, 2, 4}) {
        try {
            registerArchiveTypes(archive, version);
            // Reached only if registering did not throw. An exception of a type other than
            // runtime_error leaves the loop and fails the test as well.
            ADD_FAILURE() << version;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "registering an invalid archive version");
        }
    }
}

TEST_F(ModelArchiveTest, versionZeroReadsTheOlderNumbers)
{
    // Written as the older type set numbered its classes: the volume processor was number 14.
    std::ostringstream out;
    {
        namespace pp = ::processing;
        // The types are registered by hand because registerArchiveTypes refuses to write version
        // 0. The order is the point here: the host is 0, Parameter is 1, the six connections run
        // from 2 to 7, the nodes from 8 to 13, and Volume lands on 14.
        boost::archive::text_oarchive archive(out);
        archive.register_type<StoredHost>();
        archive.register_type<pp::parameter::Parameter>();
        archive.register_type<pp::parameter::InverseConnection>();
        archive.register_type<pp::parameter::ExpConnection>();
        archive.register_type<pp::parameter::LogConnection>();
        archive.register_type<pp::parameter::OffsetConnection>();
        archive.register_type<pp::parameter::MultiplierConnection>();
        archive.register_type<pp::parameter::MinMaxConnection>();
        archive.register_type<pp::NOPNode>();
        archive.register_type<pp::ProcessAdapter::OutputNode>();
        archive.register_type<pp::ProcessAdapter::InputNode>();
        archive.register_type<pp::StartNode>();
        archive.register_type<pp::EndNode>();
        archive.register_type<pp::ProcessAdapterNode>();
        archive.register_type<pp::Volume>();
        // Held through the base type, as is the volume below, so that what is written matches the
        // pointer types the reader extracts.
        const std::shared_ptr<IHostInfo> stored = host;
        const std::shared_ptr<pp::ProcessAdapter> volume = pp::makeObject<pp::Volume>(host, 0.5f);
        archive << stored;
        archive << volume;
    }
    // Opens a new stream over the same text for each call, so both versions start at the header
    // and differ only in the types registered.
    const auto read = [&](std::int32_t version) {
        std::istringstream in(out.str());
        boost::archive::text_iarchive archive(in);
        archive.register_type<StoredHost>();
        registerArchiveTypes(archive, version);
        std::shared_ptr<IHostInfo> stored;
        std::shared_ptr<::processing::ProcessAdapter> volume;
        archive >> stored;
        archive >> volume;
        return volume;
    };
    EXPECT_NE(std::dynamic_pointer_cast<::processing::Volume>(read(0)), nullptr);
    // Any other version numbers 14 as the value fade: the text does not read as a processor.
    EXPECT_ANY_THROW(read(1));
}

TEST_F(ModelArchiveTest, processorsAndParameterConnectionsComeBackWithTheirOperators)
{
    auto volume = controller->createProcessor("kel.processing.internal.Volume", true);
    // Three outputs, so index 2, used before saving and again on the copy that was read, is the
    // last one.
    auto outputSwitch = controller->createProcessor("kel.processing.internal.OutputSwitch(1, 3)", false);
    auto connection = std::dynamic_pointer_cast<ParameterConnection>(
        controller->connectParameters(controller->getHostParameter(0), firstOf(*volume, ".")));
    controller->addOperator(connection, "EXP Operator");
    controller->addOperator(connection, "Offset Operator");
    outputSwitch->getOutput(2);

    // One archive holds all three objects because Boost tracks shared pointers within an archive:
    // an object reached twice comes back as one object. Saved separately, the connection would get
    // its own copy of the volume's parameter.
    const Objects read = load(save(host, {volume, outputSwitch, connection}));
    ASSERT_EQ(read.size(), 3u);
    auto readVolume = std::dynamic_pointer_cast<ProcessorAdapter>(read[0]);
    auto readSwitch = std::dynamic_pointer_cast<ProcessorAdapter>(read[1]);
    auto readConnection = std::dynamic_pointer_cast<ParameterConnection>(read[2]);
    ASSERT_TRUE(readVolume && readSwitch && readConnection);
    // The adapter's pointer to itself has to be restored by loading too, since a read object is
    // not made through the controller.
    EXPECT_EQ(readVolume->getPtr(), readVolume);
    EXPECT_EQ(readVolume->getName(), volume->getName());

    ASSERT_EQ(readConnection->getNumOperators(), 2);
    EXPECT_EQ(readConnection->getOperatorName(0), "EXP Operator");
    EXPECT_EQ(readConnection->getOperatorName(1), "Offset Operator");
    // Compares the pointers one by one, so the adapter and the connection it wraps must share the
    // same operator objects in the same order, not equal copies.
    EXPECT_EQ(readConnection->getOperators(), readConnection->getConnection()->getOperators());
    // The connection's target is the very parameter the read volume shows.
    EXPECT_EQ(readConnection->getTarget(), firstOf(*readVolume, "."));

    // The slope listener follows the parameter that was read.
    auto exp = std::dynamic_pointer_cast<::processing::parameter::ExpConnection>(readConnection->getOperators()[0]);
    // The value is set through the adapter after loading, while the factor is read from the
    // operator itself, so the change has to travel between the two. The expected factor for 0.5 is
    // ln 2.
    firstOf(*readConnection, "EXP Operator")->setValue(0.5f);
    EXPECT_NEAR(exp->getSlopeFactor(), 0.6931472f, 1e-6f);

    // A read processor reuses its adapters when it grows: no parameter is filed twice.
    auto count = [](const ModelObject& object) {
        ModelObject::ParameterList list;
        object.getParameters("*", list);
        return list.size();
    };
    // Taken before the output is added, so the growth can be measured.
    const auto before = count(*readSwitch);
    ASSERT_NE(readSwitch->addOutput(), nullptr);
    auto* owner = dynamic_cast<::processing::parameter::HasParameter*>(readSwitch->getProcessor().get());
    // The adapters shown must match the processor's own parameters in number. With four parameters
    // and one filed twice, the list would hold five and fail.
    EXPECT_EQ(count(*readSwitch), static_cast<std::size_t>(owner->getNumParameters()));
    // Without this, the equality above would also hold if the new output had brought no parameter,
    // and the reuse would go untested.
    EXPECT_GT(count(*readSwitch), before);
    EXPECT_NE(readSwitch->getOutput(2), nullptr);
}

}  // namespace
