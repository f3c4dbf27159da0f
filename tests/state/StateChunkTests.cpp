#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>

#include "processing/graph/Graph.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/script/LuaUserData.h"
#include "state/StateRig.h"
#include "support/ScriptedDialogs.h"

namespace {

using namespace corvane::test;

// What an archive writes for a value standing alone, without the archive's header line.
template <class T>
std::string bodyOf(const T& value)
{
    std::ostringstream out;
    {
        boost::archive::text_oarchive archive(out, boost::archive::no_header);
        archive << value;
    }
    return out.str();
}

class StateChunkTest : public ::testing::Test {
protected:
    ScriptedDialogs::Scope dialogs;
    FakeHost host;
};

TEST_F(StateChunkTest, aCircuitSavedAndLoadedIsTheSameCircuit)
{
    auto original = makeStatePlug();
    buildCircuit(*original);
    const std::string chunk = chunkOf(*original);
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(chunk.rfind("22 serialization::archive", 0), 0u);

    auto copy = makeStatePlug();
    ASSERT_EQ(load(*copy, chunk), static_cast<std::int32_t>(chunk.size()));
    EXPECT_EQ(chunkOf(*copy), chunk);
    EXPECT_EQ(describe(*copy->getGraph()), describe(*original->getGraph()));
    EXPECT_EQ(copy->getModelController()->getGraph(), copy->getGraph());
    EXPECT_EQ(copy->getGraph()->getProcessDelay(), original->getGraph()->getProcessDelay());
    EXPECT_GT(copy->getGraph()->getProcessDelay(), 0);
    // Once both have seen only the constant input for longer than every delay, they sound the same.
    EXPECT_EQ(render(*copy, 8), render(*original, 8));
    // After audio ran, the fades' progress is part of the state, and it too reads back unchanged.
    const std::string again = chunkOf(*copy);
    auto third = makeStatePlug();
    ASSERT_GT(load(*third, again), 0);
    EXPECT_EQ(chunkOf(*third), again);
    EXPECT_TRUE(dialogs->requests().empty());
}

TEST_F(StateChunkTest, savingTwiceGivesTheSameTextInANewBuffer)
{
    auto wrapper = makeStatePlug();
    kel::processing::CorvanePlug* plug = wrapper.get();
    void* first = nullptr;
    const auto size = plug->getChunk(&first);
    const std::string text(static_cast<const char*>(first), static_cast<std::size_t>(size));
    void* second = nullptr;
    ASSERT_EQ(plug->getChunk(&second), size);
    EXPECT_EQ(std::string(static_cast<const char*>(second), static_cast<std::size_t>(size)), text);
}

TEST_F(StateChunkTest, afterALoadScriptsReachTheLoadedGraphsNodesAndParameters)
{
    auto plug = makeStatePlug();
    auto controller = plug->getModelController();
    auto oldEntry = controller->getEntry(0);
    auto source = makeStatePlug();
    buildCircuit(*source);
    ASSERT_GT(load(*plug, chunkOf(*source)), 0);
    EXPECT_EQ(plug->getModelController(), controller);
    auto entry = std::dynamic_pointer_cast<kel::processing::NodeAdapter>(controller->getEntry(0));
    EXPECT_NE(entry, oldEntry);
    EXPECT_EQ(entry->getNode(), plug->getGraph()->getStartNode());
    auto hostParameter = std::dynamic_pointer_cast<kel::processing::ParameterAdapter>(controller->getHostParameter(3));
    EXPECT_EQ(hostParameter->getParameter(), plug->getGraph()->getHostParameter(3));
    // The host parameters of the loaded graph report to the host.
    host.clearCalls();  // the plug-in's idle thread may be telling the host of a delay meanwhile
    hostParameter->setValue(0.5f);
    EXPECT_FLOAT_EQ(plug->getAeffect()->getParameter(plug->getAeffect(), 3), 0.5f);
}

TEST_F(StateChunkTest, aDamagedChunkGivesOneBoxAndTheCircuitKeepsRunning)
{
    auto source = makeStatePlug();
    buildCircuit(*source);
    const std::string good = chunkOf(*source);

    // The first pointer's class number (after the header's three words and the shared pointer's
    // class information) is out of range.
    std::string unknownClass = good;
    const std::string head = "22 serialization::archive 18 0 1 0 ";
    ASSERT_EQ(good.rfind(head, 0), 0u);
    unknownClass.replace(head.size() - 2, 1, "977");
    std::mt19937 random(7);
    std::string noise(4000, '\0');
    for (auto& c : noise)
        c = static_cast<char>(random());
    struct Case {
        const char* name;
        std::string chunk;
    };
    for (const Case& c : {Case{"truncated", good.substr(0, good.size() / 2)}, Case{"noise", noise},
                          Case{"unknown class", unknownClass}, Case{"header only", good.substr(0, 40)}}) {
        auto plug = makeStatePlug();
        buildCircuit(*plug);
        expectRefused(*plug, c.chunk, c.name);
    }
}

TEST_F(StateChunkTest, aNonFiniteValueInAChunkNeverReachesTheProcessing)
{
    auto source = makeStatePlug();
    buildCircuit(*source);
    const std::string good = chunkOf(*source);
    const std::string volumeValue = "3.000000119e-01";  // the volume processor's parameter
    const auto at = good.find(volumeValue);
    ASSERT_NE(at, std::string::npos);
    for (const char* written : {"nan", "inf", "-inf", "1e999"}) {
        std::string chunk = good;
        chunk.replace(at, volumeValue.size(), written);
        auto plug = makeStatePlug();
        if (load(*plug, chunk) == 0)
            continue;  // refused as damaged: nothing was replaced
        for (const auto& object : plug->getGraph()->getOwnedObjects())
            if (auto* owner = dynamic_cast<processing::parameter::HasParameter*>(object.get()))
                for (int i = 0; i < owner->getNumParameters(); ++i)
                    EXPECT_TRUE(std::isfinite(owner->getParameter(i)->getValue())) << written;
        for (float sample : render(*plug, 4))
            EXPECT_TRUE(std::isfinite(sample)) << written;
    }
}

TEST_F(StateChunkTest, emptyChunksChangeNothing)
{
    auto plug = makeStatePlug();
    const auto graph = plug->getGraph();
    kel::processing::CorvanePlug& object = *plug;
    EXPECT_EQ(object.setChunk("x", 0, 3), 0);
    EXPECT_EQ(object.setChunk(nullptr, 10, 3), 0);
    EXPECT_EQ(plug->getGraph(), graph);
    EXPECT_TRUE(dialogs->requests().empty());
}

TEST_F(StateChunkTest, aVersionOneChunkKeepsItsScriptPairs)
{
    auto plug = makeStatePlug();
    const std::string current = chunkOf(*plug);
    // The same state as version 1 wrote it: the adapter's class version 1 in the first line and the
    // script data as key/value pairs in place of the user-data object.
    const std::string tail = bodyOf(kel::scripts::LuaUserData());
    ASSERT_EQ(current.substr(current.size() - tail.size()), tail);
    const std::vector<std::pair<std::string, std::string>> pairs{{"key", "one"}, {"key", "two"}};
    std::string versionOne = current.substr(0, current.size() - tail.size()) + bodyOf(pairs);
    const auto lineEnd = versionOne.find('\n');
    ASSERT_EQ(versionOne[lineEnd - 1], '3');
    versionOne[lineEnd - 1] = '1';

    auto loaded = makeStatePlug();
    ASSERT_EQ(load(*loaded, versionOne), static_cast<std::int32_t>(versionOne.size()));
    std::vector<std::string> values;
    loaded->getScriptData()->getData("key", values);
    EXPECT_EQ(values, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(dialogs->requests().empty());
    // Saved again, it is a current chunk.
    EXPECT_EQ(chunkOf(*loaded).substr(0, lineEnd), current.substr(0, lineEnd));
}

}  // namespace
