// The view-model map: pairing rules, the closed state, the trip of the pairs through a view archive
// (lock writes the views, unlock pairs them again), and a writer racing a clone.

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <gtest/gtest.h>

#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "processing/StateInputArchive.h"
#include "processing/model/NodeConnection.h"
#include "vardun/com/exceptions/Exceptions.h"

using kel::gui::ViewModelMap;
using kel::gui::ViewObject;
using kel::processing::ModelObject;
using Port = kel::gui::components::KelConcreteIO<kel::gui::components::ioTypes::Input>;
using vardun::com::exceptions::IllegalStateException;

namespace {

// The name given here is the one the map's text and getViewName() show later, so the tests use it
// to tell one view from another.
std::shared_ptr<ViewObject> makeView(const std::string& name)
{
    auto port = Port::create();
    port->setName(name);
    return port;
}

std::shared_ptr<ModelObject> makeModel()
{
    return kel::processing::NodeConnection::create();
}

// Returns the message of the exception that `call` throws, or an empty string when it returns
// normally. A call that should throw but does not therefore fails the comparison with the expected
// text. Only the message is compared, not the exception's type.
template <class F>
std::string failureOf(F&& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(ViewModelMap, PairsAreOneToOneAndOnlyTheirOwnPartnerUnregistersThem)
{
    auto map = ViewModelMap::create();
    EXPECT_EQ(map->size(), 0u);
    EXPECT_EQ(map->toString(), "size=0");
    auto v1 = makeView("v1"), v2 = makeView("v2");
    auto m1 = makeModel(), m2 = makeModel();
    struct Case {
        std::shared_ptr<ViewObject> view;
        std::shared_ptr<ModelObject> model;
        bool taken;
    };
    // The rows build on each other, so their order matters. After v1 and m1 are paired, a repeat
    // is refused, and so is a pair with either side already taken. The last row also proves that a
    // refusal leaves nothing behind: had the third row kept m2, or the fourth v2, it would be
    // refused too.
    const Case cases[] = {{v1, m1, true}, {v1, m1, false}, {v1, m2, false}, {v2, m1, false}, {v2, m2, true}};
    for (const auto& c : cases)
        EXPECT_EQ(map->registerPair(c.view, c.model), c.taken);
    EXPECT_EQ(map->getModel(v1), m1);
    EXPECT_EQ(map->getView(m2), v2);
    // Null on either side throws, whereas a taken partner only gives false.
    EXPECT_EQ(failureOf([&] { map->registerPair(nullptr, m1); }), "tried to register NULL in ViewModelMap.");
    EXPECT_EQ(failureOf([&] { map->registerPair(v1, nullptr); }), "tried to register NULL in ViewModelMap.");

    map->unregisterPair(v1, m2);  // not its partner
    EXPECT_EQ(map->getModel(v1), m1);
    map->unregisterPair(v1, m1);
    EXPECT_EQ(map->getModel(v1), nullptr);
    EXPECT_EQ(map->size(), 1u);
    // rfind with position 0 can match only at the start, so this is a "begins with" check; v1 must
    // be gone from the listing.
    EXPECT_EQ(map->toString().rfind("size=1\nv2(", 0), 0u);
    EXPECT_NE(map->toString().find(" <<==>> kel::processing::NodeConnection("), std::string::npos);
}

TEST(ViewModelMap, LockAndUnlockCarryThePairsThroughAViewArchive)
{
    auto map = ViewModelMap::create();
    std::vector<std::shared_ptr<ModelObject>> models;
    for (int i = 0; i < 3; ++i) {
        models.push_back(makeModel());
        map->registerPair(makeView("port " + std::to_string(i)), models.back());
    }
    // The clone goes through the lock while `map` keeps the original pairs, which serve as the
    // reference for the views read back.
    auto copy = map->clone();
    std::ostringstream text;
    {
        // The inner scope ends the output archive before its text is read, since a Boost archive
        // may complete its output only in its destructor.
        boost::archive::text_oarchive archive(text);
        // The views are written through base pointers, so the concrete type has to be registered,
        // and the reading archive must register the same types in the same order.
        archive.register_type<Port>();
        copy->lock(archive);
    }
    EXPECT_TRUE(copy->isLocked());
    EXPECT_FALSE(map->isLocked());  // the clone is locked, never the working map
    EXPECT_EQ(copy->size(), 3u);
    EXPECT_EQ(copy->toString(), "locked\n");
    EXPECT_EQ(failureOf([&] { copy->getModel(makeView("x")); }), "tried to acces ViewModelMap in closed state.");
    // Both arguments are null, yet the closed state is what gets reported: that check comes before
    // the null check.
    EXPECT_EQ(failureOf([&] { copy->registerPair(nullptr, nullptr); }), "tried to acces ViewModelMap in closed state.");

    std::istringstream in(text.str());
    kel::processing::StateInputArchive archive(in);
    archive.register_type<Port>();
    copy->unlock(archive);
    EXPECT_FALSE(copy->isLocked());
    ASSERT_EQ(copy->size(), 3u);
    // The models never went through the archive, so the same objects still serve as keys after the
    // unlock.
    for (const auto& model : models) {
        auto view = std::dynamic_pointer_cast<kel::gui::components::KelComponent>(copy->getView(model));
        ASSERT_NE(view, nullptr);
        // The view read back is a new object with the name of the one paired with this model.
        EXPECT_EQ(view->getName(), map->getView(model)->getViewName());
        EXPECT_NE(view, map->getView(model));
    }
    EXPECT_EQ(failureOf([&] { copy->unlock(archive); }), "map not locked.");
}

TEST(ViewModelMap, AnUnlockWithAnotherCountStaysLocked)
{
    auto three = ViewModelMap::create();
    for (int i = 0; i < 3; ++i)
        three->registerPair(makeView("p"), makeModel());
    auto two = ViewModelMap::create();
    for (int i = 0; i < 2; ++i)
        two->registerPair(makeView("p"), makeModel());
    std::ostringstream text;
    {
        boost::archive::text_oarchive archive(text);
        archive.register_type<Port>();
        two->lock(archive);
        // `three` must be locked before it can be unlocked, but what it writes is thrown away. It
        // is then given the text of `two`: two views for three models.
        std::ostringstream ignored;
        boost::archive::text_oarchive other(ignored);
        other.register_type<Port>();
        three->lock(other);
    }
    std::istringstream in(text.str());
    kel::processing::StateInputArchive archive(in);
    archive.register_type<Port>();
    EXPECT_EQ(failureOf([&] { three->unlock(archive); }), "map unlock failed.");
    // The failed unlock leaves the map closed and its count at 3, not at the 2 views the archive
    // held.
    EXPECT_TRUE(three->isLocked());
    EXPECT_EQ(three->size(), 3u);
}

TEST(ViewModelMap, RegisteringWhileAnotherThreadClonesLosesNothing)
{
    auto map = ViewModelMap::create();
    std::vector<std::shared_ptr<ViewObject>> views;
    std::vector<std::shared_ptr<ModelObject>> models;
    for (int i = 0; i < 400; ++i) {
        // All objects exist before the thread starts, so the vectors are not changed while the
        // writer reads them. Equal names do no harm, because pairs go by object and not by name.
        views.push_back(makeView("p"));
        models.push_back(makeModel());
    }
    std::thread writer([&] {
        for (std::size_t i = 0; i < views.size(); ++i)
            map->registerPair(views[i], models[i]);
    });
    std::size_t last = 0;
    for (int i = 0; i < 200; ++i) {
        const auto size = map->clone()->size();
        // The writer only adds pairs, so after a clone of 120 the next must hold 120 or more.
        // EXPECT lets the loop run on to the join; an ASSERT would return with the thread still
        // joinable, which ends the program.
        EXPECT_GE(size, last);  // a clone never sees fewer pairs than an earlier one
        last = size;
    }
    writer.join();
    EXPECT_EQ(map->clone()->size(), 400u);
}
