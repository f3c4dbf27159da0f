/*
 * Pins the order of events when a model object is removed: listeners vote first, the object's
 * removeFrom runs only if none refuses, and removed listeners hear of it only after removeFrom
 * returned true. A probe subclass gives whatever answer a test sets and counts its calls, while
 * the fixture notes which listeners were asked. Each fixture test starts with a fresh probe,
 * controller and record, so counts begin at zero. The last two tests do without the fixture, for
 * an object that no shared pointer owns and for the base class defaults.
 */
#include <vector>

#include <gtest/gtest.h>

#include "FakeModelController.h"
#include "processing/model/ModelObject.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using kel::processing::IModelController;
using kel::processing::ModelObject;

// A model object whose removal through the controller answers `answer` and counts the calls.
class Probe : public ModelObject {
public:
    // Goes through makeModelObject so that a shared_ptr owns the object. Removal hands the object
    // itself to its listeners and throws without such an owner.
    static std::shared_ptr<Probe> create() { return makeModelObject<Probe>(); }
    Probe() = default;

    // Ignores the controller, so even a null one would be counted here. A count of 0 after
    // remove(nullptr) therefore proves that the call was turned away earlier.
    bool removeFrom(std::shared_ptr<IModelController>) override
    {
        ++removeFromCalls;
        return answer;
    }

    bool answer = true;
    int removeFromCalls = 0;
};

struct RemovalProtocol : ::testing::Test {
    std::shared_ptr<Probe> probe = Probe::create();
    std::shared_ptr<IModelController> controller = std::make_shared<corvane::test::FakeModelController>();
    std::vector<int> called;

    // The id is noted before the answer is returned, so a refusing listener shows up in the record
    // too. The lambda keeps a plain pointer to the fixture and must not outlive the test.
    ModelObject::RemoveListener answering(int id, bool answer)
    {
        return [this, id, answer](std::shared_ptr<ModelObject>) {
            called.push_back(id);
            return answer;
        };
    }
};

TEST_F(RemovalProtocol, WithoutListenersRemoveFromAnswers)
{
    EXPECT_TRUE(probe->remove(controller));
    probe->answer = false;
    EXPECT_FALSE(probe->remove(controller));
    // Two removals, two calls: an earlier success does not make the next remove skip removeFrom.
    EXPECT_EQ(probe->removeFromCalls, 2);
}

TEST_F(RemovalProtocol, AListenerAnsweringFalseStopsTheRemoval)
{
    probe->addRemoveListener(answering(1, true));
    probe->addRemoveListener(answering(2, false));
    probe->addRemoveListener(answering(3, true));
    EXPECT_FALSE(probe->remove(controller));
    // Listener 3 is missing because the first false ends the vote.
    EXPECT_EQ(called, (std::vector<int>{1, 2}));
    EXPECT_EQ(probe->removeFromCalls, 0);
}

TEST_F(RemovalProtocol, RemovedListenersHearOnlyOfARemovalTheControllerAgreedTo)
{
    struct Case {
        const char* what;
        bool vote;
        bool controllerAgrees;
    };
    for (const Case c : {Case{"agreed", true, true}, Case{"the controller refuses", true, false},
                         Case{"a listener refuses", false, true}}) {
        SCOPED_TRACE(c.what);
        auto object = Probe::create();
        object->answer = c.controllerAgrees;
        // Captures by reference, here and below. A copied shared_ptr to the object inside its own
        // listener would make the object keep itself alive.
        object->addRemoveListener([&](auto) { return c.vote; });
        std::vector<int> heard;
        object->addRemovedListener([&](std::shared_ptr<ModelObject> removed) {
            EXPECT_EQ(removed, object);
            // Stores the call count instead of a mere flag: 1 means removeFrom had already run
            // when the listener was told, 0 would mean it was told too early.
            heard.push_back(object->removeFromCalls);
        });
        const bool expected = c.vote && c.controllerAgrees;
        EXPECT_EQ(object->remove(controller), expected);
        // Told once, and only after the controller answered.
        EXPECT_EQ(heard, expected ? std::vector<int>{1} : std::vector<int>{});
    }
    // An empty function is not registered, and the returned connection says so.
    EXPECT_FALSE(probe->addRemovedListener(ModelObject::RemovedListener()).connected());
}

TEST_F(RemovalProtocol, ListenersAreAskedInOrderWithTheObjectItself)
{
    std::shared_ptr<ModelObject> seen;
    probe->addRemoveListener(answering(1, true));
    probe->addRemoveListener([&](std::shared_ptr<ModelObject> object) {
        seen = object;
        called.push_back(2);
        return true;
    });
    EXPECT_TRUE(probe->remove(controller));
    EXPECT_EQ(called, (std::vector<int>{1, 2}));
    EXPECT_EQ(seen, probe);
    EXPECT_EQ(probe->removeFromCalls, 1);
}

TEST_F(RemovalProtocol, ATrackedListenerEndsWithItsOwner)
{
    // Only the lifetime of this value matters; its number is never read.
    auto owner = std::make_shared<int>(0);
    const auto connection = probe->addRemoveListener(answering(1, false), owner);
    // Takes the vote alone, without a controller. The listener still has its owner here, so its
    // refusal counts.
    EXPECT_FALSE(probe->notifyRemove());
    owner.reset();
    EXPECT_TRUE(probe->remove(controller));
    // The single entry comes from notifyRemove; the removal after the reset did not reach the
    // listener.
    EXPECT_EQ(called, (std::vector<int>{1}));
    EXPECT_FALSE(connection.connected());
}

TEST_F(RemovalProtocol, DisconnectedAndDestroyedSignalsEndTheirListeners)
{
    auto connection = probe->addRemoveListener(answering(1, false));
    connection.disconnect();
    EXPECT_TRUE(probe->remove(controller));

    connection = probe->addRemoveListener(answering(2, true));
    // The fixture holds the only shared_ptr, so this destroys the probe and its signals while the
    // connection handle lives on.
    probe.reset();
    EXPECT_FALSE(connection.connected());
}

TEST_F(RemovalProtocol, RefusedArgumentsAskNobody)
{
    probe->addRemoveListener(answering(1, true));
    // A null controller is refused before the vote, so the agreeing listener is not even asked.
    EXPECT_FALSE(probe->remove(nullptr));
    EXPECT_TRUE(called.empty());
    EXPECT_EQ(probe->removeFromCalls, 0);

    const auto empty = probe->addRemoveListener(ModelObject::RemoveListener());
    EXPECT_FALSE(empty.connected());
    EXPECT_TRUE(probe->remove(controller));
}

TEST_F(RemovalProtocol, ListenerExceptionsPassUnchanged)
{
    probe->addRemoveListener([](std::shared_ptr<ModelObject>) -> bool { throw std::runtime_error("view gone"); });
    EXPECT_THROW(probe->remove(controller), std::runtime_error);
    // The exception leaves remove during the vote, before removeFrom could run.
    EXPECT_EQ(probe->removeFromCalls, 0);
}

TEST(ModelObjectSelf, ObjectWithoutOwnerCannotBeRemoved)
{
    // Lives on the stack, so there is no owner from which a shared pointer to itself could be
    // made.
    Probe plain;
    const std::shared_ptr<IModelController> controller = std::make_shared<corvane::test::FakeModelController>();
    try {
        plain.remove(controller);
        // FAIL returns from the test at once, so the count below is checked only after the
        // expected exception.
        FAIL() << "no exception";
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_STREQ(e.what(), "Null Pointer Exception.");
        EXPECT_EQ(e.getSourceFile(), "processing/ModelObject");
    }
    EXPECT_EQ(plain.removeFromCalls, 0);
}

TEST(ModelObjectDefaults, NameAndParametersAreEmpty)
{
    const auto probe = Probe::create();
    probe->setName("ignored");
    EXPECT_EQ(probe->getName(), "");
    std::set<std::string> groups{"x"};
    probe->getParameterGroups(groups);
    // The set is handed in by reference and must come back untouched: a cleared set fails here
    // just like an extended one.
    EXPECT_EQ(groups, std::set<std::string>{"x"});
    ModelObject::ParameterList parameters;
    probe->getParameters("*", parameters);
    EXPECT_TRUE(parameters.empty());
}

}  // namespace
