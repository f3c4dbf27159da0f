/*
 * Checks the factory that creates the built-in processors by address and announces their classes
 * to an archive. create() goes through the shared factory instance, while tests that count
 * registrations or need a factory of their own fill a local one with registerBuiltinProcessors().
 * The last test writes the same processors several times with the classes announced in different
 * orders and compares the texts, because Boost numbers classes in the order they are registered
 * and an archive must be read with the numbering it was written with.
 */
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "ArchiveRig.h"
#include "processing/concreteAdapter/ADSRTrigger.h"
#include "processing/concreteAdapter/BuiltinRegistration.h"
#include "processing/concreteAdapter/FrqDetector.h"
#include "processing/concreteAdapter/switches/InputStep.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/concreteAdapter/switches/OutputStep.h"
#include "processing/concreteAdapter/switches/OutputSwitch.h"
#include "processing/model/ModelFactory.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using corvane::test::ArchivedHost;
using kel::processing::ModelFactory;

ModelFactory::Product create(const std::string& address)
{
    // One host serves all products and lives until the program ends, so a processor that does not
    // own its host, such as the DC tester, can still reach it.
    static const auto host = std::make_shared<ArchivedHost>(44100.f, 512);
    return ModelFactory::instance().create("kel.processing." + address, host);
}

TEST(BuiltinRegistration, EveryNameCreatesItsClassWithItsInputsAndOutputs)
{
    // Plain names give the switch and step classes two channels on their many-sided end. In the
    // form "(a, b)" the input classes take their count from the first number and the output
    // classes from the second, so "OutputSwitch(0, 5)" has one input and five outputs.
    const struct {
        const char* address;
        const std::type_info& type;
        int inputs;
        int outputs;
    } rows[] = {
        {"internal.Volume", typeid(processing::Volume), 1, 1},
        {"internal.Pan", typeid(processing::Pan), 1, 1},
        {"internal.PeakTracker", typeid(processing::PeakTracker), 1, 1},
        {"internal.ADSRTrigger", typeid(processing::ADSRTrigger), 1, 1},
        {"internal.MidiProcessor", typeid(processing::MidiProcessor), 0, 0},
        {"internal.InputSwitch", typeid(processing::InputSwitch), 2, 1},
        {"internal.InputStep", typeid(processing::InputStep), 2, 1},
        {"internal.OutputSwitch", typeid(processing::OutputSwitch), 1, 2},
        {"internal.OutputStep", typeid(processing::OutputStep), 1, 2},
        {"internal-private.DCTester", typeid(processing::DCTester), 1, 1},
        {"internal.FrqDetector", typeid(processing::FrqDetector), 1, 1},
        {"internal.InputSwitch(3, 0)", typeid(processing::InputSwitch), 3, 1},
        {"internal.InputStep(3, 0)", typeid(processing::InputStep), 3, 1},
        {"internal.OutputSwitch(0, 5)", typeid(processing::OutputSwitch), 1, 5},
        {"internal.OutputStep(0, 5)", typeid(processing::OutputStep), 1, 5},
    };
    for (const auto& row : rows) {
        auto product = create(row.address);
        ASSERT_TRUE(product) << row.address;
        // typeid on the dereferenced pointer gives the class of the object itself, so a product of
        // a derived class would not pass.
        EXPECT_EQ(typeid(*product), row.type) << row.address;
        EXPECT_EQ(product->getNumInputNodes(), row.inputs) << row.address;
        EXPECT_EQ(product->getNumOutputNodes(), row.outputs) << row.address;
        EXPECT_EQ(product->getPtr(), product) << row.address;
    }
    // An address cannot carry "_": the older name of the DC tester stays filed (it keeps its place
    // among the archive registrations) but is reached through its other name.
    std::vector<std::string> names;
    // The brackets make the dot a literal one in the search pattern.
    ModelFactory::instance().getTypes(names, "private_int[.]DCTester");
    EXPECT_EQ(names.size(), 1u);
}

TEST(BuiltinRegistration, CreatorsConnectWhatTheirProcessorsNeed)
{
    auto volume = std::dynamic_pointer_cast<processing::Volume>(create("internal.Volume"));
    ASSERT_TRUE(volume);
    EXPECT_FLOAT_EQ(volume->getParameter(0)->getValue(), 1.f);
    volume->getParameter(0)->setValue(0.f);
    // Exactly one listener: the creator connected the volume parameter, and setting a value did
    // not add another.
    EXPECT_EQ(volume->getParameter(0)->getNumValueChangedListeners(), 1u);
    auto tester = std::dynamic_pointer_cast<processing::DCTester>(create("internal-private.DCTester"));
    ASSERT_TRUE(tester);
    int delays = 0;
    // The test makes no connect call of its own, so the event counted here can only arrive if the
    // creator connected the delay parameter.
    auto connection = tester->addPropertyListener([&](void*, const vardun::com::events::PropertyChanged& event) {
        delays += event.getName() == "process delay" ? 1 : 0;
    });
    tester->getParameter(0)->setValue(0.5f);
    EXPECT_EQ(delays, 1);
}

TEST(BuiltinRegistration, ChannelCountsOutsideTheLimitFailTheCreation)
{
    // Each address puts the bad count in the place its class reads: first for inputs, second for
    // outputs. 2000000000 still fits a 32-bit int, so it is refused as a count and not as an
    // unreadable number.
    for (const char* address : {"internal.InputSwitch(0, 0)", "internal.OutputStep(0, 0)",
                                "internal.InputStep(257, 0)", "internal.OutputSwitch(0, 2000000000)"})
        EXPECT_THROW(create(address), vardun::com::exceptions::IllegalArgumentException) << address;
}

TEST(BuiltinRegistration, ATakenNameKeepsItsCreators)
{
    ModelFactory& factory = ModelFactory::instance();
    // These creators return null. Had one replaced the real creator in the shared factory, the
    // checks below and other tests that create the processor would get null.
    EXPECT_FALSE(factory.registerCreator("internal.Volume", ModelFactory::Creator([](auto) { return nullptr; })));
    EXPECT_FALSE(factory.registerCreator("internal.InputSwitch",
                                         ModelFactory::CountCreator([](auto, int, int) { return nullptr; })));
    EXPECT_TRUE(std::dynamic_pointer_cast<processing::Volume>(create("internal.Volume")));
    EXPECT_EQ(create("internal.InputSwitch(4, 0)")->getNumInputNodes(), 4);

    ModelFactory fresh;
    // 16 creators under 12 names: the four switch and step names have a plain creator and one that
    // takes counts, the other eight a single one. A second call finds every name taken and adds
    // none.
    EXPECT_EQ(processing::registerBuiltinProcessors(fresh), 16);
    EXPECT_EQ(processing::registerBuiltinProcessors(fresh), 0);
    std::vector<std::string> names;
    fresh.getTypes(names);
    EXPECT_EQ(names.size(), 12u);
}

// Writes one of each processor through base pointers after announcing the classes with `announce`.
template <class Announce>
std::string writeAll(const std::vector<ModelFactory::Product>& processors, Announce announce)
{
    std::ostringstream text;
    boost::archive::text_oarchive ar(text);
    // These classes are registered first and in the same order on every call, so two texts can
    // differ only through what `announce` does.
    ar.register_type<ArchivedHost>();
    ar.register_type<processing::parameter::Parameter>();
    ar.register_type<processing::ProcessAdapter::OutputNode>();
    ar.register_type<processing::ProcessAdapter::InputNode>();
    ar.register_type<processing::ProcessAdapterNode>();
    announce(ar);
    std::shared_ptr<kel::processing::IHostInfo> host = std::make_shared<ArchivedHost>(44100.f, 512);
    ar << host;
    // The elements are base pointers, and Boost refuses to write a derived object through one
    // unless its class was announced before.
    ar << processors;
    return text.str();
}

TEST(BuiltinRegistration, ClassesAreNumberedInTheByteOrderOfTheirNames)
{
    ModelFactory fresh;
    processing::registerBuiltinProcessors(fresh);
    // Written in the order of the start-up table, which differs from the numbering.
    std::vector<ModelFactory::Product> processors;
    // The same objects are used for all three texts, so their contents cannot cause a difference.
    for (const char* name : {"internal.Volume", "internal.Pan", "internal.PeakTracker", "internal.ADSRTrigger",
                             "internal.MidiProcessor", "internal.InputSwitch", "internal.InputStep",
                             "internal.OutputSwitch", "internal.OutputStep", "internal-private.DCTester",
                             "internal.FrqDetector"})
        processors.push_back(create(name));
    const std::string byFactory = writeAll(processors, [&](auto& ar) { fresh.registerTypes(ar); });
    // The order wanted, spelled out by hand. "internal-private" comes first because '-' has a
    // lower byte value than '.', "InputStep" precedes "InputSwitch" because 't' is below 'w', and
    // "Pan" precedes "PeakTracker" because 'a' is below 'e'.
    const std::string expected = writeAll(processors, [](auto& ar) {
        // The type of `ar` depends on the generic lambda's parameter, so `template` is needed for
        // the `<` to open a template argument list.
        ar.template register_type<processing::DCTester>();
        ar.template register_type<processing::ADSRTrigger>();
        ar.template register_type<processing::FrqDetector>();
        ar.template register_type<processing::InputStep>();
        ar.template register_type<processing::InputSwitch>();
        ar.template register_type<processing::MidiProcessor>();
        ar.template register_type<processing::OutputStep>();
        ar.template register_type<processing::OutputSwitch>();
        ar.template register_type<processing::Pan>();
        ar.template register_type<processing::PeakTracker>();
        ar.template register_type<processing::Volume>();
    });
    EXPECT_TRUE(byFactory == expected);  // long texts: compared, not printed
    // The counter-check: with the classes announced in the order the processors were listed, the
    // text has to differ. Without it, the equality above could hold even if the order left no
    // trace in the archive.
    const std::string tableOrder = writeAll(processors, [](auto& ar) {
        ar.template register_type<processing::Volume>();
        ar.template register_type<processing::Pan>();
        ar.template register_type<processing::PeakTracker>();
        ar.template register_type<processing::ADSRTrigger>();
        ar.template register_type<processing::MidiProcessor>();
        ar.template register_type<processing::InputSwitch>();
        ar.template register_type<processing::InputStep>();
        ar.template register_type<processing::OutputSwitch>();
        ar.template register_type<processing::OutputStep>();
        ar.template register_type<processing::DCTester>();
        ar.template register_type<processing::FrqDetector>();
    });
    EXPECT_FALSE(tableOrder == expected);
}

}  // namespace
