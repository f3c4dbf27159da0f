// A chunk as the oldest writer made it: the host information record at class version 0, the older
// class numbers, the view part, and no script data. Written here with the older registration order.

#include <gtest/gtest.h>

#include <sstream>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include "gui/ViewModelMap.h"
#include "processing/EndNode.h"
#include "processing/Graph.h"
#include "processing/GraphJanitor.h"
#include "processing/NodeConnection.h"
#include "processing/NOPNode.h"
#include "processing/ParameterAdapter.h"
#include "processing/ParameterConnection.h"
#include "processing/PluginAdapter.h"
#include "processing/ProcessAdapterNode.h"
#include "processing/ProcessorAdapter.h"
#include "processing/StartNode.h"
#include "processing/concreteAdapter/ADSRTrigger.h"
#include "processing/concreteAdapter/DCTester.h"
#include "processing/concreteAdapter/FixTimeValue.h"
#include "processing/concreteAdapter/InputStep.h"
#include "processing/concreteAdapter/InputSwitch.h"
#include "processing/concreteAdapter/MidiProcessor.h"
#include "processing/concreteAdapter/OutputStep.h"
#include "processing/concreteAdapter/OutputSwitch.h"
#include "processing/concreteAdapter/Pan.h"
#include "processing/concreteAdapter/PeakTracker.h"
#include "processing/concreteAdapter/SyncTranslator.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/dspTools/FadeValueImpl.h"
#include "processing/dspTools/Tweens.h"
#include "processing/parameter/ExpConnection.h"
#include "processing/parameter/InverseConnection.h"
#include "processing/parameter/LogConnection.h"
#include "processing/parameter/MinMaxConnection.h"
#include "processing/parameter/MultiplierConnection.h"
#include "processing/parameter/OffsetConnection.h"
#include "processing/parameter/Parameter.h"
#include "state/StateRig.h"
#include "support/FakeHostInfo.h"
#include "support/OlderChunkWriter.h"
#include "support/ScriptedDialogs.h"

namespace corvane::test {

// The oldest writer's host information record: the empty base, class version 0.
class OldHost : public FakeHostInfo {
public:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive & boost::serialization::base_object<kel::processing::IHostInfo>(*this);
    }
};

}  // namespace corvane::test

BOOST_CLASS_VERSION(corvane::test::OldHost, 0)

namespace {

using namespace corvane::test;
namespace pp = ::processing;

std::string olderChunk()
{
    auto host = std::make_shared<OldHost>();
    auto graph = pp::Graph::create(host, 1, 1);
    auto volume = pp::makeObject<pp::Volume>(host, 0.25f);
    {
        auto janitor = graph->getJanitor();
        janitor->addProcessAdapter(volume);
        janitor->connect(graph->getStartNode(), volume->getInputNode(0));
        janitor->connect(volume->getOutputNode(0), graph->getEndNode());
    }
    return writeOlderChunk<OldSlot<15>>(host, graph);
}

TEST(OlderChunk, aVersionZeroChunkIsReadAgainWithTheOlderTypes)
{
    ScriptedDialogs::Scope dialogs;
    FakeHost fakeHost;
    const std::string chunk = olderChunk();
    auto plug = makeStatePlug();
    ASSERT_EQ(load(*plug, chunk), static_cast<std::int32_t>(chunk.size()));
    EXPECT_TRUE(dialogs->requests().empty());
    int volumes = 0;
    for (const auto& object : plug->getGraph()->getOwnedObjects())
        if (auto volume = std::dynamic_pointer_cast<pp::Volume>(object)) {
            ++volumes;
            EXPECT_FLOAT_EQ(volume->getParameter(0)->getValue(), 0.25f);
        }
    EXPECT_EQ(volumes, 1);
    // The constant input comes out at the stored volume.
    EXPECT_NEAR(render(*plug, 8).back(), 0.125f, 1e-6f);
    // Written again it is a current chunk, which reads without a retry.
    const std::string current = chunkOf(*plug);
    EXPECT_EQ(current.substr(0, current.find('\n')).back(), '3');
    auto again = makeStatePlug();
    EXPECT_GT(load(*again, current), 0);
}

}  // namespace
