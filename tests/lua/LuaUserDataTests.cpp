// The scripts' persistent data: filled from Lua tables, read back, and carried through a text archive.

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

#include "LuaTestSupport.h"
#include "processing/pluginTypes/script/LuaUserData.h"

namespace corvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using kel::scripts::LuaUserData;

class LuaUserDataTest : public LuaTest {
protected:
    /// Runs fromLua with the key and value that the two Lua expressions give; the stack keeps both.
    void store(const std::string& key, const std::string& value)
    {
        // Passing through globals lets a nil key arrive as a real nil on the stack, which a
        // missing argument would not.
        run("__key, __value = " + key + ", " + value);
        lua_getglobal(L, "__key");
        lua_getglobal(L, "__value");
        const int height = lua_gettop(L);
        try {
            data.fromLua(L);
        } catch (...) {
            // The height must hold on the failing way too. The exception then goes on, so that a
            // test can check its type and text.
            EXPECT_EQ(lua_gettop(L), height);
            lua_pop(L, 2);
            throw;
        }
        EXPECT_EQ(lua_gettop(L), height);
        lua_pop(L, 2);
    }

    std::vector<std::string> read(const std::string& key) const
    {
        std::vector<std::string> values;
        data.getData(key, values);
        return values;
    }

    /// The texts of the "data" children under the key, empty ones included.
    std::vector<std::string> stored(const std::string& key) const
    {
        std::vector<std::string> values;
        // A named copy, because node refers into it for the whole loop.
        const boost::property_tree::ptree tree = data.copyTree();
        // The point splits the key: "view.colors" is the node colors below view.
        if (auto node = tree.get_child_optional(boost::property_tree::ptree::path_type(key, '.'))) {
            for (const auto& [name, child] : *node) {
                EXPECT_EQ(name, "data");
                values.push_back(child.data());
            }
        }
        return values;
    }

    LuaUserData data;
};

TEST_F(LuaUserDataTest, ATableReplacesTheTextsOfItsKeyInTraversalOrder)
{
    store("'cfg'", "{'a', 'b', 3}");
    EXPECT_THAT(stored("cfg"), ElementsAre("a", "b", "3"));
    store("'cfg'", "{'x'}");
    EXPECT_THAT(stored("cfg"), ElementsAre("x"));
    // true has no text in Lua's string conversion, so it is kept as an empty entry: four are
    // stored, three are read back.
    store("'cfg'", "{1, 2.5, true, 'x'}");
    EXPECT_THAT(stored("cfg"), ElementsAre("1", "2.5", "", "x"));
    EXPECT_THAT(read("cfg"), ElementsAre("1", "2.5", "x"));  // empty texts are not read back
    // The number 7 as a key is the same as the text "7".
    store("7", "{'seven'}");
    EXPECT_THAT(read("7"), ElementsAre("seven"));
    // An empty table clears the key, and a key that was never written reads as empty without an
    // error.
    store("'cfg'", "{}");
    EXPECT_THAT(read("cfg"), IsEmpty());
    EXPECT_THAT(read("never"), IsEmpty());
}

TEST_F(LuaUserDataTest, BadArgumentsAreRefusedAndAKeyWithoutTableIsLeftEmpty)
{
    store("'cfg'", "{'a'}");
    try {
        store("'cfg'", "5");
        ADD_FAILURE() << "a number is no table";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "arguments mismatch");
    }
    // The old 'a' is gone although the call failed: the key is emptied before the value is found
    // to be no table.
    EXPECT_THAT(read("cfg"), IsEmpty());

    store("'kept'", "{'k'}");
    // A nil or a table as key is refused before anything is cleared, so the data under "kept"
    // survives.
    EXPECT_THROW(store("nil", "{'x'}"), std::runtime_error);
    EXPECT_THROW(store("{}", "{'x'}"), std::runtime_error);
    EXPECT_THAT(read("kept"), ElementsAre("k"));
}

TEST_F(LuaUserDataTest, AKeyWithAPointIsWrittenReadBackAndCleared)
{
    store("'view.colors'", "{'red', 'green'}");
    EXPECT_THAT(read("view.colors"), ElementsAre("red", "green"));
    // Replacing must work through the nested node as well; appending would give red, green, blue.
    store("'view.colors'", "{'blue'}");
    EXPECT_THAT(read("view.colors"), ElementsAre("blue"));
    data.clearKey("view.colors");
    EXPECT_THAT(read("view.colors"), IsEmpty());
    // Adding after clearKey builds the path again if it has gone.
    data.add("view.colors", "again");
    EXPECT_THAT(read("view.colors"), ElementsAre("again"));
}

TEST_F(LuaUserDataTest, ClearRemovesEveryKey)
{
    data.add("a", "1");
    // One plain and one nested key, so that clear is tested on both levels.
    data.add("b.c", "2");
    data.clear();
    EXPECT_TRUE(data.copyTree().empty());
    EXPECT_THAT(read("a"), IsEmpty());
    data.clearKey("missing");  // no such node: nothing happens
}

TEST_F(LuaUserDataTest, AnEmptyKeyIsRefusedAndEveryKeyStays)
{
    store("'a'", "{'1'}");
    data.add("b.c", "2");
    try {
        // In a property tree the empty path means the root, so clearing it would wipe every key.
        // The type is invalid_argument, a logic_error, and thus not caught as the runtime_error of
        // mismatched arguments.
        data.clearKey("");
        ADD_FAILURE() << "the empty key was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "empty key");
    }
    EXPECT_THROW(store("''", "{'x'}"), std::invalid_argument);
    EXPECT_THAT(read("a"), ElementsAre("1"));
    EXPECT_THAT(read("b.c"), ElementsAre("2"));
}

TEST_F(LuaUserDataTest, TheDataRoundTripsThroughABoostTextArchive)
{
    store("'colors'", "{'red', 'green'}");
    store("'view.size'", "{640, 480}");
    // add appends to the two texts already there. The space and the line break matter because a
    // text archive separates its items by white space; strings survive as they are written with
    // their length.
    data.add("colors", "with space and\nline break");

    std::stringstream stream;
    {
        // The block ends the archive before the stream is read, since its destructor may still
        // write.
        boost::archive::text_oarchive archive(stream);
        archive << data;
    }
    LuaUserData loaded;
    // Shows that loading replaces the old contents and does not merge with them.
    loaded.add("stale", "gone after loading");
    {
        boost::archive::text_iarchive archive(stream);
        archive >> loaded;
    }
    std::vector<std::string> colors;
    loaded.getData("colors", colors);
    EXPECT_THAT(colors, ElementsAre("red", "green", "with space and\nline break"));
    std::vector<std::string> size;
    loaded.getData("view.size", size);
    // The numbers 640 and 480 come back as texts.
    EXPECT_THAT(size, ElementsAre("640", "480"));
    std::vector<std::string> stale;
    loaded.getData("stale", stale);
    EXPECT_THAT(stale, IsEmpty());
}

}  // namespace
}  // namespace corvane::test
