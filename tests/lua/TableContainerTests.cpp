// Lists and maps crossing between the program and Lua as tables, including scripts' hostile tables.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "LuaTestSupport.h"
#include "vardun/lua/LuaMap.h"
#include "vardun/lua/LuaSequence.h"
#include "vardun/lua/LuaSequenceEx.h"

namespace corvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using vardun::lua::LuaMap;
using vardun::lua::LuaSequence;
using vardun::lua::LuaSequenceEx;
using vardun::lua::OutOfBoundsEx;

// fill and render pass their tables through the globals __table and __pushed, so the scripts under
// test should not use these names.
class TableContainer : public LuaTest {
protected:
    /// Runs fromLua of `container` on the table that `expression` builds; the stack must be as before.
    bool fill(vardun::lua::ILuaTable& container, const std::string& expression)
    {
        run("__table = " + expression);
        lua_getglobal(L, "__table");  // table
        // Measured with the table already pushed, so fromLua must leave exactly that table on top,
        // whether it returns or throws.
        const int height = lua_gettop(L);
        bool result = false;
        try {
            result = container.fromLua(L, -1);
        } catch (...) {
            // The height is checked on the failing path too. The table is then popped and the
            // exception passed on, so that EXPECT_THROW in the tests can see it.
            EXPECT_EQ(lua_gettop(L), height) << expression;
            lua_pop(L, 1);
            throw;
        }
        EXPECT_EQ(lua_gettop(L), height) << expression;
        lua_pop(L, 1);
        return result;
    }

    /// Pushes `container` with toLua and renders the table as sorted "key=value" pairs.
    std::string render(const vardun::lua::ILuaTable& container)
    {
        container.toLua(L);
        // Takes the pushed table off the stack again, so render leaves nothing behind.
        lua_setglobal(L, "__pushed");
        // pairs gives no fixed order, hence the sort. It compares text, so "10=x" would come
        // before "2=y".
        run("local parts = {} for k, v in pairs(__pushed) do parts[#parts + 1] = tostring(k) .. '=' .. tostring(v) end "
            "table.sort(parts) __rendered = table.concat(parts, ' ')");
        return eval("__rendered");
    }
};

TEST_F(TableContainer, TextSequencesTakeTextsAndNumbersAndRefuseOtherKeys)
{
    LuaSequence<std::string> texts;
    EXPECT_TRUE(fill(texts, "{'a', 'b'}"));
    EXPECT_THAT(texts, ElementsAre("a", "b"));
    EXPECT_TRUE(fill(texts, "{1, 2}"));  // appended, nothing removed
    EXPECT_THAT(texts, ElementsAre("a", "b", "1", "2"));

    LuaSequence<std::string> refused;
    // A sequence refuses a text key even when the value itself would fit.
    EXPECT_FALSE(fill(refused, "{a = 'x'}"));
    EXPECT_FALSE(fill(refused, "{'a', {}}"));
    LuaSequence<float> numbers;
    EXPECT_FALSE(fill(numbers, "{1, 'x'}"));
    // An empty table is a success that adds nothing, not a failure.
    EXPECT_TRUE(fill(numbers, "{}"));
    EXPECT_EQ(render(LuaSequence<std::string>{"x", "y"}), "1=x 2=y");
    EXPECT_EQ(render(LuaSequence<float>{}), "");
}

TEST_F(TableContainer, AFloatViewWritesInPlaceWithinItsBuffer)
{
    // When throws is set, result is not looked at; after is compared in both cases.
    struct Case {
        const char* table;
        bool throws;
        bool result;
        std::vector<float> after;
    };
    const Case cases[] = {
        {"{0.5, 0.25}", false, true, {0.5f, 0.25f, 9, 9}},
        {"{1, 2, 3, 4, 5}", true, false, {9, 9, 9, 9}},  // too long: nothing written
        {"{[0] = 1}", true, false, {9, 9, 9, 9}},
        {"{[5] = 1}", true, false, {9, 9, 9, 9}},
        {"{x = 1}", true, false, {9, 9, 9, 9}},  // a key that is no number
        {"{[2.7] = 1}", false, true, {9, 1, 9, 9}},  // keys truncate toward zero
        {"{1, 'x'}", false, false, {1, 9, 9, 9}},  // what was written stays written
        {"{}", false, true, {9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The 9 marks untouched places, as none of the tables contains it. In the case {[2.7] = 1}
        // the key becomes 2, so only the second float changes to 1.
        std::vector<float> buffer(4, 9.0f);
        LuaSequenceEx<float> view(buffer.data(), 4);
        if (c.throws) {
            EXPECT_THROW(fill(view, c.table), OutOfBoundsEx);
        } else {
            EXPECT_EQ(fill(view, c.table), c.result);
        }
        // Also checked after an exception, which shows that a refused table left the buffer alone.
        EXPECT_EQ(buffer, c.after);
    }
}

TEST_F(TableContainer, AByteViewKeepsTheLowEightBitsOfTheTruncatedNumber)
{
    unsigned char bytes[3] = {};
    LuaSequenceEx<unsigned char> view(bytes, 3);
    // 256 is 0x100, whose low eight bits are 0; -1 has all eight set, giving 255; 65.7 is cut to
    // 65.
    EXPECT_TRUE(fill(view, "{256, -1, 65.7}"));
    EXPECT_THAT(bytes, ElementsAre(0, 255, 65));
    // A number far out of integer range and a NaN both become 0. The table has two entries, so the
    // third byte keeps its 65.
    EXPECT_TRUE(fill(view, "{1e300, 0/0}"));
    EXPECT_THAT(bytes, ElementsAre(0, 0, 65));
    // Bytes are pushed as numbers, not as characters.
    EXPECT_EQ(render(view), "1=0 2=0 3=65");
}

TEST_F(TableContainer, AViewPushesItsBufferAndCopiesShareIt)
{
    float samples[3] = {0.5f, -0.25f, 1.0f};
    LuaSequenceEx<float> view(samples, 3);
    EXPECT_EQ(render(view), "1=0.5 2=-0.25 3=1");
    // The copy refers to the same samples, so filling it changes the array. Lua key 3 is
    // samples[2].
    LuaSequenceEx<float> copy = view;
    EXPECT_TRUE(fill(copy, "{[3] = 2}"));
    EXPECT_EQ(samples[2], 2.0f);
}

TEST_F(TableContainer, MapsTakeTextAndNumberKeysInTheirTextForm)
{
    LuaMap<std::string, std::string> texts;
    EXPECT_TRUE(fill(texts, "{b = '2', a = '1'}"));
    // The entries come in key order, although the table names b first.
    EXPECT_THAT(texts, ElementsAre(Pair("a", "1"), Pair("b", "2")));
    EXPECT_EQ(render(texts), "a=1 b=2");

    LuaMap<std::string, std::string> numbered;
    // lua_next needs the key unchanged to find the next one, so turning a number key into text
    // must not alter the key on the stack.
    EXPECT_TRUE(fill(numbered, "{[1] = 'x', [2] = 'y', [3] = 'z'}"));  // the traversal continues past number keys
    EXPECT_THAT(numbered, ElementsAre(Pair("1", "x"), Pair("2", "y"), Pair("3", "z")));

    LuaMap<std::string, float> numbers;
    // The text '0.25' is accepted as a number, while 'loud' below is not.
    EXPECT_TRUE(fill(numbers, "{gain = 0.5, pan = '0.25'}"));
    EXPECT_THAT(numbers, ElementsAre(Pair("gain", 0.5f), Pair("pan", 0.25f)));
    EXPECT_FALSE(fill(numbers, "{gain = 'loud'}"));
    // A boolean key has no text form here, so the whole fill reports false.
    EXPECT_FALSE(fill(numbers, "{[true] = 1}"));
    EXPECT_TRUE(fill(numbers, "{}"));
}

TEST_F(TableContainer, AScriptsLengthMetamethodCannotAbortTheProcess)
{
    LuaSequence<std::string> texts;
    // fromLua asks for the length through the metamethod, so a script's error can arise there. It
    // must arrive as a C++ exception.
    EXPECT_THROW(fill(texts, "setmetatable({'a'}, {__len = function() error('no length', 0) end})"),
        vardun::lua::ExecutionFailed);
    EXPECT_FALSE(fill(texts, "setmetatable({'a'}, {__len = function() return {} end})"));
    // A claimed length of 1e9 adds no entries: only 'a' is there, which also shows that the two
    // failed fills before left nothing in texts.
    EXPECT_TRUE(fill(texts, "setmetatable({'a'}, {__len = function() return 1e9 end})"));
    EXPECT_THAT(texts, ElementsAre("a"));

    float samples[2] = {};
    LuaSequenceEx<float> view(samples, 2);
    // For a view the claimed length counts: 3 exceeds the buffer of 2, although the table has just
    // one entry.
    EXPECT_THROW(fill(view, "setmetatable({1}, {__len = function() return 3 end})"), OutOfBoundsEx);
    // Lua calls __index only for an absent key, so reading beyond the two entries would raise the
    // error.
    EXPECT_TRUE(fill(view, "setmetatable({1, 2}, {__index = function() error('never read', 0) end})"));
    EXPECT_THAT(samples, ElementsAre(1.0f, 2.0f));
}

}  // namespace
}  // namespace corvane::test
