/*
 * Checks how a model-level connection behaves when it is built between two free parameters.
 * Creating it already carries the source's value to the target; after that the operators are
 * edited by name or index, and the resulting parameter groups are read back as names. The model
 * connection and the underlying connection it wraps must show the same operators, so both are
 * compared after edits and after a refused one. Every test starts from a new fixture connection
 * without operators.
 */
#include <gtest/gtest.h>

#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"
#include "processing/parameter/ExpConnection.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using namespace kel::processing;
namespace pp = ::processing::parameter;

// The value is set before the adapter exists, so the adapter starts on a parameter that already
// holds it.
std::shared_ptr<ParameterAdapter> freeParameter(float value)
{
    auto parameter = pp::Parameter::create(0);
    parameter->setValue(value);
    return ParameterAdapter::create(parameter);
}

// Keeps order and duplicates, so comparing the result checks sequence and count as well as
// content: two Offset operators give "offset" twice.
std::vector<std::string> names(const ModelObject::ParameterList& list)
{
    std::vector<std::string> result;
    for (const auto& adapter : list)
        result.push_back(adapter->getName());
    return result;
}

class ParameterConnectionModelTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so source and target must stay above
    // connection, whose initialiser reads both. Their values differ so that a passed value can be
    // told from an untouched one.
    std::shared_ptr<ParameterAdapter> source = freeParameter(0.25f);
    std::shared_ptr<ParameterAdapter> target = freeParameter(0.75f);
    std::shared_ptr<ParameterConnection> connection = ParameterConnection::create(source, target);
};

TEST_F(ParameterConnectionModelTest, aNewConnectionShowsItsInertiaAndPassesTheValue)
{
    ASSERT_NE(connection, nullptr);
    std::set<std::string> groups;
    connection->getParameterGroups(groups);
    EXPECT_EQ(groups, std::set<std::string>{"."});
    ModelObject::ParameterList own;
    connection->getParameters(".", own);
    EXPECT_EQ(names(own), (std::vector<std::string>{"Inertia Duration", "Inertia Type"}));
    EXPECT_EQ(connection->getNumOperators(), 0);
    // The target began at 0.75 and nobody has set the source since, so reading 0.25 shows that
    // create itself passed the value on.
    EXPECT_FLOAT_EQ(target->getValue(), 0.25f);
    EXPECT_EQ(connection->getSource(), source);
    EXPECT_EQ(connection->getTarget(), target);
    // A missing target yields a null connection, not an exception, so callers have to check the
    // result.
    EXPECT_EQ(ParameterConnection::create(source, nullptr), nullptr);
}

TEST_F(ParameterConnectionModelTest, operatorsAreEditedByName)
{
    connection->addOperator("MinMax Operator");
    connection->addOperator("Multiplier Operator");
    ModelObject::ParameterList all;
    connection->getParameters("*", all);
    // The "*" pattern lists the connection's own two parameters first, then those of its
    // operators.
    EXPECT_EQ(names(all), (std::vector<std::string>{"Inertia Duration", "Inertia Type", "min", "max", "multiplier"}));
    // Removing index 0 moves the later operators down: Multiplier goes from index 1 to 0, which
    // leaves index 1 out of range for the next checks.
    connection->removeOperatorAt(0);
    ASSERT_EQ(connection->getNumOperators(), 1);
    EXPECT_EQ(connection->getOperatorName(0), "Multiplier Operator");
    EXPECT_EQ(connection->getOperatorName(1), "");
    // An index past the end is ignored, so the count stays at 1.
    connection->removeOperatorAt(1);
    EXPECT_EQ(connection->getNumOperators(), 1);
    // Emptied first so that the comparison does not depend on whether getParameters appends to the
    // list or replaces it.
    all.clear();
    connection->getParameters("*", all);
    EXPECT_EQ(names(all), (std::vector<std::string>{"Inertia Duration", "Inertia Type", "multiplier"}));
    EXPECT_EQ(connection->getConnection()->getOperators(), connection->getOperators());
}

TEST_F(ParameterConnectionModelTest, operatorGroupsFollowTextOrderAndShareAKind)
{
    connection->addOperator("Offset Operator");
    connection->addOperator("EXP Operator");
    connection->addOperator("Offset Operator");
    std::set<std::string> groups;
    connection->getParameterGroups(groups);
    // A group is named after the operator kind, so two Offset operators and one EXP operator add
    // two groups to ".", not three.
    EXPECT_EQ(groups, (std::set<std::string>{".", "EXP Operator", "Offset Operator"}));
    ModelObject::ParameterList offsets;
    connection->getParameters("Offset Operator", offsets);
    EXPECT_EQ(names(offsets), (std::vector<std::string>{"offset", "offset"}));
    ModelObject::ParameterList all;
    connection->getParameters("*", all);
    // Operators were added as Offset, EXP, Offset, yet the EXP slope comes first: "*" goes through
    // the groups in text order, not in order of insertion.
    EXPECT_EQ(names(all), (std::vector<std::string>{"Inertia Duration", "Inertia Type", "EXP/LOG slope", "offset", "offset"}));
}

TEST_F(ParameterConnectionModelTest, anUnknownNameIsRefusedAndChangesNothing)
{
    // Written as try and catch because the message is checked too; the failure after the call
    // reports the case where nothing is thrown. Names are case-sensitive, since "Offset Operator"
    // is accepted elsewhere.
    try {
        connection->addOperator("offset operator");
        ADD_FAILURE() << "accepted";
    } catch (const vardun::com::exceptions::IllegalArgumentException& e) {
        EXPECT_NE(std::string(e.what()).find("invalid operator: offset operator"), std::string::npos) << e.what();
    }
    EXPECT_EQ(connection->getNumOperators(), 0);
    EXPECT_TRUE(connection->getConnection()->getOperators().empty());
}

TEST_F(ParameterConnectionModelTest, removalAsksEveryAdapterThenItsOwnListeners)
{
    ModelObject::ParameterList own;
    connection->getParameters(".", own);
    // Each adapter's listener counts its call and refuses. A count of 2 therefore shows that the
    // first refusal does not cut the round short.
    int asked = 0;
    for (const auto& adapter : own)
        adapter->addRemoveListener([&](auto) { ++asked; return false; });
    bool ownAsked = false;
    connection->addRemoveListener([&](auto) { ownAsked = true; return true; });
    EXPECT_FALSE(connection->notifyRemove());
    EXPECT_EQ(asked, 2);
    // The connection's own listener would have agreed, but it is not reached once an adapter has
    // refused.
    EXPECT_FALSE(ownAsked);
    EXPECT_TRUE(connection->removeFrom(nullptr));
}

}  // namespace
