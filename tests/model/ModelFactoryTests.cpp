/*
 * Checks how ModelFactory picks a creator for an address, which addresses it refuses, and how it
 * registers classes with Boost archives. Names are filed without the leading "kel.processing." of
 * addresses, and one name can hold a plain, a count and a text creator. The fixture's creators log
 * their call and return an empty product, so its tests compare log lines, while the product tests
 * build real processors. The archive tests write shapes through base pointers, where Boost needs
 * the derived classes registered in the same order on both sides.
 */
#include <gtest/gtest.h>

#include "support/FakeHostInfo.h"

#include <sstream>

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "processing/model/ModelFactory.h"
#include "processing/node/IHostInfo.h"
#include "processing/node/ProcessAdapter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using kel::processing::IHostInfo;
using kel::processing::ModelFactory;
using vardun::com::exceptions::IllegalArgumentException;

// The creators record which of them ran and with what; the product itself does not matter here.
class ModelFactoryCreating : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Filed as the start-up code files them: a name's count creator before its plain creator.
        ASSERT_TRUE(m_factory.registerCreator("internal.Volume", plain("Volume")));
        // The order is forced: a plain creator closes its name, and a count creator filed after it
        // would be refused.
        ASSERT_TRUE(m_factory.registerCreator("internal.InputSwitch", count("InputSwitch")));
        ASSERT_TRUE(m_factory.registerCreator("internal.InputSwitch", plainAsCount("InputSwitch", 2, 0)));
        ASSERT_TRUE(m_factory.registerCreator("internal.OutputStep", count("OutputStep")));
        ASSERT_TRUE(m_factory.registerCreator("internal.OutputStep", plainAsCount("OutputStep", 0, 2)));
        ASSERT_TRUE(m_factory.registerCreator("vst2x.Plugin", text("vst2x")));
        ASSERT_TRUE(m_factory.registerCreator("private_int.DCTester", plain("DCTester")));
    }

    // The lambda writes to the fixture's logs through this; the factory that keeps it is a member
    // of the same fixture, so both end together.
    ModelFactory::Creator plain(std::string name)
    {
        return [this, name](std::shared_ptr<IHostInfo> host) {
            m_calls.push_back(name + " plain");
            m_hosts.push_back(host);
            return ModelFactory::Product();
        };
    }
    // Both counts go into the log line: the address InputSwitch(4, 1) logs "InputSwitch count 4
    // 1".
    ModelFactory::CountCreator count(std::string name)
    {
        return [this, name](std::shared_ptr<IHostInfo> host, std::int32_t in, std::int32_t out) {
            m_calls.push_back(name + " count " + std::to_string(in) + " " + std::to_string(out));
            m_hosts.push_back(host);
            return ModelFactory::Product();
        };
    }
    // A plain creator that is the count creator with fixed counts, as the switches file theirs.
    ModelFactory::Creator plainAsCount(std::string name, int in, int out)
    {
        // counted is the lambda's own copy of the count creator, so InputSwitch without counts
        // logs "InputSwitch count 2 0", just like an address with those counts.
        return [counted = count(name), in, out](std::shared_ptr<IHostInfo> host) { return counted(host, in, out); };
    }
    ModelFactory::TextCreator text(std::string name)
    {
        return [this, name](std::shared_ptr<IHostInfo> host, const std::string& argument) {
            m_calls.push_back(name + " text " + argument);
            m_hosts.push_back(host);
            return ModelFactory::Product();
        };
    }

    std::string createdBy(const std::string& address)
    {
        // Clearing first limits the result to this one create call. If no creator ran, or two did,
        // the result reads "calls: 0" or "calls: 2", which equals no expected entry and puts the
        // number in the test output.
        m_calls.clear();
        m_factory.create(address, nullptr);
        return m_calls.size() == 1 ? m_calls.front() : "calls: " + std::to_string(m_calls.size());
    }

    std::string failure(const std::string& address)
    {
        // Other exception types pass through and fail the test. m_calls isn't cleared here, so a
        // test can check after several refusals that no creator ran.
        try {
            m_factory.create(address, nullptr);
        } catch (const IllegalArgumentException& e) {
            EXPECT_EQ(e.getSourceFile(), "processing/ModelFactory");
            return e.what();
        }
        return "created";
    }

    ModelFactory m_factory;
    std::vector<std::string> m_calls;
    std::vector<std::shared_ptr<IHostInfo>> m_hosts;
};

TEST_F(ModelFactoryCreating, AddressSelectsTheCreator)
{
    // Arguments count only where a creator for them is filed. Volume has just a plain creator, so
    // ('q') and (1, 2) are dropped. InputSwitch has no text creator, so (4, 1)('x') runs the count
    // creator with 4 and 1. vst2x.Plugin has no count creator, so (1, 2)('x') runs the text
    // creator with x.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"kel.processing.internal.Volume", "Volume plain"},
        {"kel.processing.internal.Volume('q')", "Volume plain"},
        {"kel.processing.internal.Volume(1, 2)", "Volume plain"},
        {"kel.processing.internal.InputSwitch", "InputSwitch count 2 0"},
        {"kel.processing.internal.InputSwitch(4, 1)", "InputSwitch count 4 1"},
        {"kel.processing.internal.InputSwitch(4, 1)('x')", "InputSwitch count 4 1"},
        {"kel.processing.internal.OutputStep", "OutputStep count 0 2"},
        {"kel.processing.internal.OutputStep(0, 5)", "OutputStep count 0 5"},
        {"kel.processing.vst2x.Plugin('/usr/lib/vst/a.so@12')", "vst2x text /usr/lib/vst/a.so@12"},
        {"kel.processing.vst2x.Plugin(1, 2)('x')", "vst2x text x"},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(createdBy(address), expected) << address;
}

TEST_F(ModelFactoryCreating, RefusedAddressesNameThemselves)
{
    // The messages tell two refusals apart. "no creator found" means the name is known but none of
    // its creators takes the arguments: vst2x.Plugin has a text creator alone, so (1, 2) fits
    // nothing. "not found" covers the rest, even private_int.DCTester, which SetUp files and
    // getTypes lists. The address is quoted unchanged, so one with a trailing space shows two
    // spaces before "not found".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", " not found"},
        {"kel.gui.internal.Volume", "kel.gui.internal.Volume not found"},
        {"kel.processing.dx.Plugin('a')", "kel.processing.dx.Plugin('a') not found"},
        {"kel.processing.bridged-plugin.Plugin('a')", "kel.processing.bridged-plugin.Plugin('a') not found"},
        {"kel.processing.private_int.DCTester", "kel.processing.private_int.DCTester not found"},
        {"kel.processing.internal.Volume ", "kel.processing.internal.Volume  not found"},
        {"processing.internal.Volume", "processing.internal.Volume not found"},
        {"kel.processing.vst2x.Plugin", "kel.processing.vst2x.Plugin no creator found"},
        {"kel.processing.vst2x.Plugin('')", "kel.processing.vst2x.Plugin('') no creator found"},
        {"kel.processing.vst2x.Plugin(1, 2)", "kel.processing.vst2x.Plugin(1, 2) no creator found"},
    };
    for (const auto& [address, message] : cases)
        EXPECT_EQ(failure(address), message) << address;
    // failure() leaves the log as it is, so an empty log here speaks for the whole table.
    EXPECT_TRUE(m_calls.empty());
}

using TestHost = corvane::test::FakeHostInfo;

TEST_F(ModelFactoryCreating, HostInformationAndCreatorErrorsPassUnchanged)
{
    const std::shared_ptr<IHostInfo> host = std::make_shared<TestHost>();
    m_factory.create("kel.processing.vst2x.Plugin('a')", host);
    m_factory.create("kel.processing.internal.InputSwitch", host);
    ASSERT_EQ(m_hosts.size(), 2u);
    EXPECT_EQ(m_hosts[0], host);
    EXPECT_EQ(m_hosts[1], host);

    // The return type is spelled out because a body that just throws would be deduced as void,
    // which doesn't fit a creator.
    ASSERT_TRUE(m_factory.registerCreator("internal.Broken", [](std::shared_ptr<IHostInfo>) -> ModelFactory::Product {
        throw std::runtime_error("device gone");
    }));
    EXPECT_THROW(
        {
            try {
                m_factory.create("kel.processing.internal.Broken", nullptr);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "device gone");
                // Rethrown so that EXPECT_THROW still sees the exception; it was caught to compare
                // the message, which must arrive as the creator wrote it.
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(ModelFactoryCreating, ANameClosesWithItsPlainCreator)
{
    // Plain first: every later creator for the name is refused and the first one stays.
    EXPECT_TRUE(m_factory.registerCreator("t.PlainFirst", plain("first")));
    EXPECT_FALSE(m_factory.registerCreator("t.PlainFirst", plain("second")));
    EXPECT_FALSE(m_factory.registerCreator("t.PlainFirst", count("second")));
    EXPECT_FALSE(m_factory.registerCreator("t.PlainFirst", text("second")));
    // Counts and text in the address change nothing, since the first plain creator is the one
    // creator this name has.
    EXPECT_EQ(createdBy("kel.processing.t.PlainFirst(1, 1)('a')"), "first plain");

    // Count or text creators may be replaced while the name has no plain creator.
    EXPECT_TRUE(m_factory.registerCreator("t.Open", count("one")));
    EXPECT_TRUE(m_factory.registerCreator("t.Open", count("two")));
    EXPECT_TRUE(m_factory.registerCreator("t.Open", text("one")));
    EXPECT_TRUE(m_factory.registerCreator("t.Open", text("one")));
    // The second count creator replaced the first, so "two" runs with 3 and 0.
    EXPECT_EQ(createdBy("kel.processing.t.Open(3, 0)"), "two count 3 0");
    // Without arguments neither the count nor the text creator fits, and no plain creator is there
    // to fall back on until the next registration.
    EXPECT_EQ(failure("kel.processing.t.Open"), "kel.processing.t.Open no creator found");
    EXPECT_TRUE(m_factory.registerCreator("t.Open", plain("late")));
    EXPECT_EQ(createdBy("kel.processing.t.Open"), "late plain");
}

TEST_F(ModelFactoryCreating, TypeNamesAreListedInOrderAndFiltered)
{
    std::vector<std::string> all;
    m_factory.getTypes(all);
    // internal.Volume was filed first but comes third: the list is sorted by name.
    EXPECT_EQ(all, (std::vector<std::string>{"internal.InputSwitch", "internal.OutputStep", "internal.Volume",
                                             "private_int.DCTester", "vst2x.Plugin"}));
    std::vector<std::string> internal{"kept"};
    // The expression has to match a whole name: the first alternative takes internal.OutputStep,
    // the second internal.Volume, while a bare "internal" further down matches nothing. Results go
    // behind what the vector already holds, hence "kept".
    m_factory.getTypes(internal, "internal\\..*Step|.*Volume");
    EXPECT_EQ(internal, (std::vector<std::string>{"kept", "internal.OutputStep", "internal.Volume"}));
    std::vector<std::string> partial;
    m_factory.getTypes(partial, "internal");
    EXPECT_TRUE(partial.empty());
    EXPECT_THROW(m_factory.getTypes(partial, "(unclosed"), IllegalArgumentException);
}

// ---- products ---------------------------------------------------------------------------------

struct TestProcessor : processing::ProcessAdapter {
    TestProcessor(const std::shared_ptr<IHostInfo>& host, int in, int out) : ProcessAdapter(host, in, out) {}
    // An empty body is enough to make the class concrete; these tests build processors but don't
    // run them.
    void process(int) override {}
};
struct TestPlugin : TestProcessor {
    TestPlugin(const std::shared_ptr<IHostInfo>& host, std::string where) : TestProcessor(host, 1, 1), location(std::move(where)) {}
    // Keeps the text argument of the address, so a test can read back what the creator was given.
    std::string location;
};

TEST(ModelFactoryProducts, CountsReachTheProcessorAndOnlyPluginsComeFromCreatePlugin)
{
    ModelFactory factory;
    // Weak, so that it doesn't keep a product alive itself; expired() then tells whether the last
    // one made has been released.
    std::weak_ptr<processing::ProcessAdapter> lastMade;
    // The third argument is unnamed and unused: the processor gets one output whatever the address
    // says, and in becomes its number of inputs.
    const ModelFactory::CountCreator inputSwitch = [&](std::shared_ptr<IHostInfo> host, std::int32_t in, std::int32_t) {
        auto made = processing::makeObject<TestProcessor>(host, in, 1);
        lastMade = made;
        return made;
    };
    ASSERT_TRUE(factory.registerCreator("internal.InputSwitch", inputSwitch));
    ASSERT_TRUE(factory.registerCreator("internal.InputSwitch", [inputSwitch](std::shared_ptr<IHostInfo> host) {
        return inputSwitch(host, 2, 0);
    }));
    ASSERT_TRUE(factory.registerCreator("lua.Plugin", [](std::shared_ptr<IHostInfo> host, const std::string& location) {
        return processing::makeObject<TestPlugin>(host, location);
    }));

    const auto host = std::make_shared<TestHost>();
    // This address has no counts, so the plain creator runs and passes 2 for the inputs.
    EXPECT_EQ(factory.create("kel.processing.internal.InputSwitch", host)->getNumInputNodes(), 2);
    const auto four = factory.create("kel.processing.internal.InputSwitch(4, 1)", host);
    EXPECT_EQ(four->getNumInputNodes(), 4);
    EXPECT_EQ(four->getHostInfo(), host);

    // A product of another type gives null and is released. This call overwrote lastMade, so
    // expired() speaks of its product and not of four, which is still held.
    EXPECT_EQ(factory.createPlugin<TestPlugin>("kel.processing.internal.InputSwitch", host), nullptr);
    EXPECT_TRUE(lastMade.expired());
    const auto plugin = factory.createPlugin<TestPlugin>("kel.processing.lua.Plugin('/home/u/scripts/echo.lua')", host);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->location, "/home/u/scripts/echo.lua");
    // A wrong type gives null, but an address that no creator fits throws through createPlugin
    // just as it does through create.
    EXPECT_THROW(factory.createPlugin<TestPlugin>("kel.processing.lua.Plugin", host), IllegalArgumentException);
}

TEST(ModelFactoryInstance, IsOneObject)
{
    EXPECT_EQ(&ModelFactory::instance(), &ModelFactory::instance());
}

// ---- archive registrations --------------------------------------------------------------------

struct Shape {
    virtual ~Shape() = default;
    // Tells the classes apart after loading, as the shapes carry no data.
    virtual char kind() const = 0;
    template <class A>
    void serialize(A&, unsigned)
    {
    }
};
// Each letter makes a separate class with an archive registration of its own.
template <char K>
struct KindOf : Shape {
    char kind() const override { return K; }
    template <class A>
    void serialize(A& archive, unsigned)
    {
        // Going through base_object also records the link from the derived class to Shape, which
        // Boost needs to store and load the object through a Shape pointer.
        archive& boost::serialization::base_object<Shape>(*this);
    }
};
using ShapeA = KindOf<'A'>;
using ShapeB = KindOf<'B'>;
using ShapeC = KindOf<'C'>;
using Shapes = std::vector<std::shared_ptr<Shape>>;

std::string writeShapes(const ModelFactory& factory, const Shapes& shapes)
{
    std::ostringstream text;
    boost::archive::text_oarchive archive(text);
    // Has to come before the first write: registration fixes the class numbers, and a derived
    // class met through a Shape pointer without it makes the archive throw.
    factory.registerTypes(archive);
    archive << shapes;
    return text.str();
}

// Reads with the classes numbered C = 0, B = 1, A = 2.
std::string readKinds(const std::string& text)
{
    std::istringstream in(text);
    boost::archive::text_iarchive archive(in);
    // Registered by hand rather than through the factory, so the text is read against a numbering
    // that doesn't depend on the code being tested.
    archive.register_type<ShapeC>();
    archive.register_type<ShapeB>();
    archive.register_type<ShapeA>();
    Shapes shapes;
    archive >> shapes;
    std::string kinds;
    for (const auto& shape : shapes)
        kinds += shape->kind();
    return kinds;
}

TEST(ModelFactoryArchives, RegistrationsRunInByteOrderOfTheNames)
{
    ModelFactory factory;
    // Filed out of order; "d.x" names an already registered class and takes no number.
    EXPECT_TRUE(factory.registerArchiveTypes<ShapeB>("b.x"));
    EXPECT_TRUE(factory.registerArchiveTypes<ShapeC>("d.x"));
    EXPECT_TRUE(factory.registerArchiveTypes<ShapeA>("c.x"));
    EXPECT_TRUE(factory.registerArchiveTypes<ShapeC>("a-x.y"));
    // A name keeps its first registration.
    EXPECT_TRUE(factory.registerArchiveTypes<ShapeA>("b.x"));

    const Shapes shapes = {std::make_shared<ShapeA>(), std::make_shared<ShapeB>(), std::make_shared<ShapeC>()};
    EXPECT_EQ(readKinds(writeShapes(factory, shapes)), "ABC");

    // The input side numbers the classes the same way.
    std::istringstream in(writeShapes(factory, shapes));
    boost::archive::text_iarchive archive(in);
    // The same call serves input archives, and again it must run before the shapes are read.
    factory.registerTypes(archive);
    Shapes read;
    archive >> read;
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(std::string() + read[0]->kind() + read[1]->kind() + read[2]->kind(), "ABC");
}

TEST(ModelFactoryArchives, OneNameRegistersOneClass)
{
    ModelFactory factory;
    factory.registerArchiveTypes<ShapeB>("b.x");
    std::ostringstream text;
    boost::archive::text_oarchive archive(text);
    // An unknown name is passed over without an error and registers nothing.
    factory.registerType(archive, "no.such");
    factory.registerType(archive, "b.x");
    archive << Shapes{std::make_shared<ShapeB>()};
    // ShapeB was written without trouble, but ShapeA is unknown to this archive, so storing it
    // through a Shape pointer throws.
    EXPECT_THROW(archive << Shapes{std::make_shared<ShapeA>()}, boost::archive::archive_exception);
}

TEST(ModelFactoryArchives, RefusedCreatorFilesNoArchiveRegistration)
{
    ModelFactory factory;
    const ModelFactory::Creator none = [](std::shared_ptr<IHostInfo>) { return ModelFactory::Product(); };
    EXPECT_TRUE(factory.registerClass<ShapeA>("t.A", none));
    // registerClass files a creator and an archive registration together. A refused creator must
    // keep the registration out as well, or ShapeB could be written below.
    EXPECT_FALSE(factory.registerClass<ShapeB>("t.A", none));
    EXPECT_TRUE(factory.registerCreator("t.B", none));
    // This name was closed by registerCreator, so it has no archive registration yet; the refusal
    // still keeps ShapeB out.
    EXPECT_FALSE(factory.registerClass<ShapeB>("t.B", none));

    std::ostringstream text;
    boost::archive::text_oarchive archive(text);
    factory.registerTypes(archive);
    archive << Shapes{std::make_shared<ShapeA>()};
    EXPECT_THROW(archive << Shapes{std::make_shared<ShapeB>()}, boost::archive::archive_exception);
}

}  // namespace
