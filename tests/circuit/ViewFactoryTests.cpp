// The view factory: the processor view keys filed at start-up, what it makes for an address and
// what it refuses, first registrations staying, and the class numbers its registrars give the
// archives of the plug-in state.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "gui/ProcessorKindRegistration.h"
#include "gui/ViewFactory.h"
#include "gui/ViewObject.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using kel::gui::ViewFactory;
using kel::gui::ViewObject;
using kel::gui::components::KelConcreteProcessor;
using kel::gui::components::KelProcessorNode;
namespace kinds = kel::gui::components::processorTypes;

// The identity of a node class, to be compared with typeid of a dereferenced node, which gives the
// class of the object itself and not that of the pointer.
template <class Tag>
std::type_index kind()
{
    return typeid(KelConcreteProcessor<Tag>);
}

/// The table of keys in filing order, with the class each makes.
const std::vector<std::pair<std::string, std::type_index>>& table()
{
    // Nineteen keys but thirteen classes: the first seven keys all make the Plugin node. The order
    // matters beyond this list, because registerInTableOrder() repeats it with each class once; a
    // new kind has to be entered in both.
    static const std::vector<std::pair<std::string, std::type_index>> keys{
        {"vst2x.Plugin", kind<kinds::Plugin>()},
        {"vst3x.Plugin", kind<kinds::Plugin>()},
        {"au.Plugin", kind<kinds::Plugin>()},
        {"dx.Plugin", kind<kinds::Plugin>()},
        {"lua.Plugin", kind<kinds::Plugin>()},
        {"unknown-plugin.Plugin", kind<kinds::Plugin>()},
        {"bridged-plugin.Plugin", kind<kinds::Plugin>()},
        {"internal.Volume", kind<kinds::Volume>()},
        {"internal.Pan", kind<kinds::Pan>()},
        {"internal.InputStep", kind<kinds::InStep>()},
        {"internal.OutputStep", kind<kinds::OutStep>()},
        {"internal.InputSwitch", kind<kinds::InSwitch>()},
        {"internal.OutputSwitch", kind<kinds::OutSwitch>()},
        {"internal.ADSRTrigger", kind<kinds::ADSR>()},
        {"internal.PeakTracker", kind<kinds::PeakTracker>()},
        {"internal.MidiProcessor", kind<kinds::MIDIReceiver>()},
        {"interprocess.RemoteChReceiver", kind<kinds::RemoteChReceiver>()},
        {"internal-private.DCTester", kind<kinds::DCTester>()},
        {"internal.FrqDetector", kind<kinds::FrqDetector>()},
    };
    return keys;
}

TEST(ViewFactory, holdsTheNineteenProcessorKeysAfterStartUp)
{
    std::vector<std::string> names;
    ViewFactory::instance().getTypeNames(names);
    // Both lists are sorted, so the case tests which keys are filed and leaves their order to the
    // archive case below.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const auto& [key, type] : table())
        expected.push_back(key);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // Registrars are counted by key, not by class: Plugin alone accounts for seven.
    EXPECT_EQ(ViewFactory::instance().getRegistrarCount(), 19u);
}

TEST(ViewFactory, makesANewNodeOfTheKindForEveryKey)
{
    auto& factory = ViewFactory::instance();
    for (const auto& [key, type] : table()) {
        const auto node = factory.createView("kel.gui." + key);
        // Must stop the case on null, since typeid of a dereferenced null pointer throws.
        ASSERT_TRUE(node) << key;
        EXPECT_EQ(std::type_index(typeid(*node)), type) << key;
    }
    // Counts and an argument are part of an address but not of its key.
    const auto withArgument = factory.createView("kel.gui.vst2x.Plugin('x.dll')");
    // The part in parentheses is cut off before the key is looked up, so the dot inside the
    // argument does no harm.
    EXPECT_EQ(std::type_index(typeid(*withArgument)), kind<kinds::Plugin>());
    const auto withCounts = factory.createView("kel.gui.internal.InputSwitch(3,1)");
    EXPECT_EQ(std::type_index(typeid(*withCounts)), kind<kinds::InSwitch>());
    const auto tester = factory.createView("kel.gui.internal-private.DCTester");
    EXPECT_EQ(tester->getName(), "DC Tester");
    // Both nodes live until the comparison is done, so different addresses really mean two
    // objects.
    EXPECT_NE(factory.createView("kel.gui.internal.Volume"), factory.createView("kel.gui.internal.Volume"))
        << "every call makes a new node";
}

TEST(ViewFactory, refusesWhatIsNotAGuiAddressOfAFiledKind)
{
    const std::vector<std::string> names{
        "kel.processing.internal.Volume",  // another domain
        "internal.Volume",                 // no address
        "kel.gui.internal.Echo",           // no such kind
        "kel.gui.connection.IO",           // made elsewhere
        "kel.gui.internal.volume",         // keys are compared exactly
        "",
    };
    for (const auto& name : names) {
        try {
            // A return from this call is the failure. An exception of another type is not caught
            // here, and the test framework reports it as a failure too.
            ViewFactory::instance().createView(name);
            ADD_FAILURE() << "made a view for \"" << name << "\"";
        } catch (const vardun::com::exceptions::IllegalArgumentException& error) {
            // The message repeats the whole name as it was passed in, with the domain still on it,
            // as in "kel.gui.internal.volume not found".
            EXPECT_EQ(std::string(error.what()), name + " not found");
        }
    }
}

TEST(ViewFactory, theFirstRegistrationOfAKeyStays)
{
    auto& factory = ViewFactory::instance();
    bool called = false;
    // The key is already taken by the Volume node. Offering a maker for another class makes the
    // two outcomes easy to tell apart: by the result, by `called`, and by the class of the node
    // made next.
    EXPECT_FALSE(factory.registerClass<KelConcreteProcessor<kinds::Pan>>("internal.Volume", [&] {
        called = true;
        return std::shared_ptr<KelProcessorNode>(KelConcreteProcessor<kinds::Pan>::create());
    }));
    const auto node = factory.createView("kel.gui.internal.Volume");
    EXPECT_FALSE(called);
    EXPECT_EQ(std::type_index(typeid(*node)), kind<kinds::Volume>());

    // The start-up chain again: refused at its first key, nothing changes.
    EXPECT_FALSE(kel::gui::components::registerPluginViews());
    EXPECT_FALSE(kel::gui::components::registerProcessorView<kinds::FrqDetector>());
    EXPECT_FALSE(kel::gui::components::registerViewTypes());
    std::vector<std::string> names;
    factory.getTypeNames(names);
    // A refused registration must leave neither a key nor a registrar behind. An extra registrar
    // could shift the class numbers in the archives.
    EXPECT_EQ(names.size(), 19u);
    EXPECT_EQ(factory.getRegistrarCount(), 19u);
}

/// A node of each kind written through its view-object base into an archive prepared by `prepare`.
template <class Prepare>
std::string writeAll(Prepare prepare)
{
    std::ostringstream text;
    boost::archive::text_oarchive archive(text);
    // Has to run before anything is written, because registration is what gives the classes their
    // numbers.
    prepare(archive);
    std::vector<std::shared_ptr<ViewObject>> nodes;
    // The keys are deliberately not in table order, so numbers given by first appearance would
    // differ from those given by the registrars. The nodes are new on each call, so two texts can
    // be equal only if a new node's record holds nothing that varies from one object to the next.
    for (const char* key : {"kel.gui.internal.FrqDetector", "kel.gui.internal.Pan", "kel.gui.lua.Plugin",
                            "kel.gui.interprocess.RemoteChReceiver"})
        nodes.push_back(ViewFactory::instance().createView(key));
    archive << nodes;
    return text.str();
}

template <class Tag, class Archive>
void registerKind(Archive& archive)
{
    // The word `template` is required because the archive's type is itself a template parameter.
    archive.template register_type<KelConcreteProcessor<Tag>>();
}

// The expected numbering, written out by hand: each class once, at the place of its first key in
// table(). Registering a class again does not give it a new number, so the factory's nineteen
// registrars and these thirteen calls come to the same result.
template <class Archive>
void registerInTableOrder(Archive& archive)
{
    registerKind<kinds::Plugin>(archive);
    registerKind<kinds::Volume>(archive);
    registerKind<kinds::Pan>(archive);
    registerKind<kinds::InStep>(archive);
    registerKind<kinds::OutStep>(archive);
    registerKind<kinds::InSwitch>(archive);
    registerKind<kinds::OutSwitch>(archive);
    registerKind<kinds::ADSR>(archive);
    registerKind<kinds::PeakTracker>(archive);
    registerKind<kinds::MIDIReceiver>(archive);
    registerKind<kinds::RemoteChReceiver>(archive);
    registerKind<kinds::DCTester>(archive);
    registerKind<kinds::FrqDetector>(archive);
}

TEST(ViewFactory, archiveRegistrarsNumberTheThirteenClassesInTableOrder)
{
    // The lambda is generic because writeAll() chooses the archive type; the same factory call
    // serves the input archive further down.
    const std::string byFactory = writeAll([](auto& archive) { ViewFactory::instance().registerArchiveTypes(archive); });
    EXPECT_EQ(byFactory, writeAll([](auto& archive) { registerInTableOrder(archive); }));
    // Another order numbers the classes differently, which the comparison above would show.
    EXPECT_NE(byFactory, writeAll([](auto& archive) {
                  // Volume now gets the first number and Plugin the second, while the repeated
                  // Volume in the list changes nothing and the other classes keep their places. Of
                  // the four nodes written only the Plugin one is affected, so the difference
                  // rests on it; without that key in writeAll() the texts would match.
                  registerKind<kinds::Volume>(archive);
                  registerInTableOrder(archive);
              }));

    // The reader's registrars give the same numbers: the nodes come back as their own kinds.
    std::istringstream in(byFactory);
    boost::archive::text_iarchive archive(in);
    // The reader must register before it reads, with the same registrars in the same order as the
    // writer.
    ViewFactory::instance().registerArchiveTypes(archive);
    std::vector<std::shared_ptr<ViewObject>> nodes;
    archive >> nodes;
    ASSERT_EQ(nodes.size(), 4u);
    // The vector holds base pointers, so only the class numbers in the text can have told the
    // reader which kind to build.
    EXPECT_EQ(std::type_index(typeid(*nodes[0])), kind<kinds::FrqDetector>());
    EXPECT_EQ(std::type_index(typeid(*nodes[1])), kind<kinds::Pan>());
    EXPECT_EQ(std::type_index(typeid(*nodes[2])), kind<kinds::Plugin>());
    EXPECT_EQ(std::type_index(typeid(*nodes[3])), kind<kinds::RemoteChReceiver>());
}

}  // namespace
