/*
 * Builds a connection between two node adapters and checks its ends, its removal and its way
 * through a Boost text archive. The fixture wires an adapter for a node named "out" to one for a
 * node named "in" before each test. Removals go through a fake controller whose record the tests
 * read back. The archive test then asks whether shared adapters and nodes are still shared after
 * reading, and who owns the objects that were read.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "FakeModelController.h"
#include "processing/model/NodeAdapter.h"
#include "processing/model/NodeConnection.h"
#include "processing/node/NOPNode.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using kel::processing::ModelObject;
using kel::processing::NodeAdapter;
using kel::processing::NodeConnection;
using vardun::com::exceptions::IllegalArgumentException;

// The name goes to the node, not to the adapter: an adapter made here still answers an empty
// getName.
std::shared_ptr<NodeAdapter> adapterOf(const std::string& name)
{
    return NodeAdapter::create(processing::makeObject<processing::NOPNode>(name));
}

// Turns the exception into its text so that a test can compare it in one expression. Other
// exception types pass through and fail the test, and "no error" differs from the texts expected
// below.
std::string argumentError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const IllegalArgumentException& e) {
        // 11 is the length of "processing/", so only the leading folder is compared and the file
        // name may vary.
        EXPECT_EQ(e.getSourceFile().substr(0, 11), "processing/");
        return e.what();
    }
    return "no error";
}

struct NodeConnectionFixture : ::testing::Test {
    // One object under two pointers: this one gives access to the records, the next has the
    // interface type that remove takes.
    std::shared_ptr<corvane::test::FakeModelController> fake = std::make_shared<corvane::test::FakeModelController>();
    std::shared_ptr<kel::processing::IModelController> controller = fake;
    std::shared_ptr<NodeAdapter> source = adapterOf("out");
    std::shared_ptr<NodeAdapter> destination = adapterOf("in");
    std::shared_ptr<NodeConnection> connection = NodeConnection::create();

    void SetUp() override
    {
        connection->setSource(source);
        connection->setDestination(destination);
    }
};

TEST_F(NodeConnectionFixture, EndsAreTheAdaptersPassedIn)
{
    EXPECT_EQ(connection->getSource(), source);
    EXPECT_EQ(connection->getTarget(), destination);
    EXPECT_EQ(connection->getSourceNode(), source->getNode());
    EXPECT_EQ(connection->getDestinationNode(), destination->getNode());
    EXPECT_EQ(connection->getName(), "");
    EXPECT_EQ(source->getName(), "");
    EXPECT_EQ(connection->getPtr(), connection);
}

TEST_F(NodeConnectionFixture, EmptyEndsAreRefusedWithTheirTexts)
{
    EXPECT_EQ(argumentError([&] { connection->setSource(nullptr); }), "source node cannot be NULL");
    EXPECT_EQ(argumentError([&] { connection->setDestination(nullptr); }), "destintaion node cannot be NULL");
    // A refused setter must leave the earlier end in place.
    EXPECT_EQ(connection->getSource(), source);
    EXPECT_EQ(connection->getTarget(), destination);

    // The factory answers a null node with a null adapter, while the setter throws; callers of
    // create have to check the result.
    EXPECT_EQ(NodeAdapter::create(nullptr), nullptr);
    EXPECT_EQ(argumentError([&] { source->setNode(nullptr); }), "node cannot be NULL");
    EXPECT_NE(source->getNode(), nullptr);

    const auto fresh = NodeConnection::create();
    // With no ends set yet, the node getters answer null instead of following an empty adapter.
    EXPECT_EQ(fresh->getSourceNode(), nullptr);
    EXPECT_EQ(fresh->getDestinationNode(), nullptr);
}

TEST_F(NodeConnectionFixture, RemovingAConnectionAsksTheControllerOnce)
{
    EXPECT_TRUE(connection->remove(controller));
    ASSERT_EQ(fake->removedConnections.size(), 1u);
    EXPECT_EQ(fake->removedConnections[0], connection);
    // Removing the same connection again is refused, and a null controller given straight to
    // removeFrom yields false, not a crash.
    EXPECT_FALSE(connection->remove(controller));
    EXPECT_FALSE(connection->removeFrom(nullptr));
}

TEST_F(NodeConnectionFixture, RemovingANodeAdapterAgreesAndAsksNothing)
{
    int asked = 0;
    // Counts and agrees in one expression: the first call makes asked 1, and 1 > 0 is true.
    source->addRemoveListener([&](std::shared_ptr<ModelObject>) { return ++asked > 0; });
    EXPECT_TRUE(source->remove(controller));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fake->removedConnections.empty());
    // Removing the adapter does not detach it; the connection still leads to the same node.
    EXPECT_EQ(connection->getSourceNode(), source->getNode());
}

// Adapters held by a connection and by others are stored once and read back as one object, sharing
// the node with whoever else holds it; read objects answer getPtr with their own ownership.
TEST_F(NodeConnectionFixture, ArchiveKeepsSharedAdaptersAndNodesAsOneObject)
{
    // The connection stands between its ends on purpose: the source is written before the
    // connection refers to it, the destination is first reached through the connection. Both
    // orders must give one object each.
    std::vector<std::shared_ptr<ModelObject>> written = {source, connection, destination};
    std::shared_ptr<processing::ProcessorNode> node = source->getNode();
    std::stringstream text;
    {
        // The block ends the archive's life before the stream is read, so that its output is
        // complete.
        boost::archive::text_oarchive archive(text);
        // The vector holds base class pointers, so the archive must know the concrete types.
        // Reading has to register them in the same order, because the archive numbers classes in
        // the order it meets them.
        archive.register_type<processing::NOPNode>();
        archive.register_type<NodeAdapter>();
        archive.register_type<NodeConnection>();
        archive << written << node;
    }
    std::vector<std::shared_ptr<ModelObject>> read;
    std::shared_ptr<processing::ProcessorNode> readNode;
    {
        boost::archive::text_iarchive archive(text);
        archive.register_type<processing::NOPNode>();
        archive.register_type<NodeAdapter>();
        archive.register_type<NodeConnection>();
        archive >> read >> readNode;
    }
    ASSERT_EQ(read.size(), 3u);
    const auto readSource = std::dynamic_pointer_cast<NodeAdapter>(read[0]);
    auto readConnection = std::dynamic_pointer_cast<NodeConnection>(read[1]);
    const auto readDestination = std::dynamic_pointer_cast<NodeAdapter>(read[2]);
    ASSERT_TRUE(readSource && readConnection && readDestination);
    EXPECT_EQ(readConnection->getSource(), readSource);
    EXPECT_EQ(readConnection->getTarget(), readDestination);
    // The node was also archived by itself, so equality here shows that sharing reaches beyond the
    // adapters.
    EXPECT_EQ(readSource->getNode(), readNode);
    EXPECT_EQ(readDestination->getNode()->getName(), "in");

    // The self reference shares the read pointer's ownership and keeps nothing alive by itself.
    std::shared_ptr<NodeConnection> self = readConnection->getPtr();
    EXPECT_EQ(self, readConnection);
    // Equal addresses are not enough, since two separate reference counts could point at one
    // object and delete it twice. Neither pointer ordering before the other proves a common count.
    EXPECT_FALSE(self.owner_before(read[1]) || read[1].owner_before(self));
    EXPECT_TRUE(readConnection->remove(controller));
    const std::weak_ptr<ModelObject> watch = read[1];
    // Empties the controller's record so that it cannot keep the connection alive during the
    // lifetime checks.
    fake->removedConnections.clear();
    self.reset();
    read.clear();
    // readConnection is now the last owner. Once it is reset the object must go, which shows that
    // the self reference is not an owning one.
    EXPECT_FALSE(watch.expired());
    readConnection.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
