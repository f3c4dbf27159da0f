// The pattern functions of every state: Lua's own results, and the running budget kept even inside
// one long match.
#include <gmock/gmock.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "lua/LuaTestSupport.h"
#include "vardun/lua/LuaState.h"
#include "vardun/lua/TimeBudget.h"

namespace {

using namespace corvane::test;
using ::testing::HasSubstr;
using vardun::lua::TimeBudget;

// Every call renders its results (or its error) as one text: "n|v1|v2..." or "error: message".
const char* const kRender = R"(
function render(f, ...)
    local results = table.pack(pcall(f, ...))
    if not results[1] then return 'error: ' .. tostring(results[2]) end
    local parts = {tostring(results.n - 1)}
    for i = 2, results.n do parts[#parts + 1] = type(results[i]) .. ':' .. tostring(results[i]) end
    return table.concat(parts, '|')
end
function collect(s, p)
    local found = {}
    for a, b in string.gmatch(s, p) do found[#found + 1] = tostring(a) .. ',' .. tostring(b) end
    return table.concat(found, ';')
end
)";

// Calls as Lua code over the globals of kRender; each is rendered in both states and compared.
const char* const kCalls[] = {
    // find: plain, init (also negative and past the end), anchors, special characters
    "string.find('hello world', 'o w')", "string.find('hello', 'l', 1, true)", "string.find('a.b', '.', 1, true)",
    "string.find('hello', 'l', -2)", "string.find('hello', 'l', 10)", "string.find('hello', '', 6)",
    "string.find('hello', '', 7)", "string.find('hello', '^h')", "string.find('hello', '^e')", "string.find('hello', 'o$')",
    "string.find('a$b', '$b')", "string.find('hello', 'l+')", "string.find('hello', '(l)(l)')", "string.find('', '')",
    "string.find('abc', 'b', -100)", "string.find('x^y', 'x^')",
    // classes and their complements, sets with ranges, escapes and a leading "]"
    "string.match(' \\t42abc', '%s*(%d+)(%a+)')", "string.match('A1b2', '%u%d%l%d')", "string.match('x_y-z', '[%w_]+')",
    "string.match('abc]def', '[]a-c]+')", "string.match('abc', '[^a]+')", "string.match('a-b', '[a%-]+')",
    "string.match('a-z', '[a-]+')", "string.match('0x1F', '0x(%x+)')", "string.match('a.b,c', '%p')",
    "string.match('\\1\\2a', '%c+')", "string.match('ab  cd', '%S+%s+(%S+)')", "string.match('AbC', '%U')",
    "string.match('hello', '.-l')", "string.match('hello', '.*l')", "string.match('hello', 'x?h')", "string.match('aaa', 'a-$')",
    "string.match('aaab', 'a-b')", "string.match('key = value', '(%w+)%s*=%s*(%w+)')", "string.match('hello', '()ll()')",
    "string.match('abab', '(ab)%1')", "string.match('abac', '(ab)%1')", "string.match('f(a(b)c)d', '%b()')",
    "string.match('THE (quick) fox', '%f[%a]%a+')", "string.match('THE (quick) fox', '%f[%l]%a+')",
    "string.match('hello', '')", "string.match('hello', 'l', 4)", "string.match('[[x]]', '%[(.-)%]')",
    "string.match('a\\0b', 'a%zb')", "string.match('a\\0b', 'a.b')", "string.match('abc', '((a)(b))')",
    "string.match('a\\0b', '%Z+')", "string.match('x1 ,Y', '%W%P%X')", "string.match('\\1a', '%C%G')",
    // gmatch, an empty match and "^" as an ordinary character
    "collect('one two  three', '(%a+)')", "collect('k1=v1, k2=v2', '(%w+)=(%w+)')", "collect('abc', '')",
    "collect('^a^b', '^(%a)')", "collect('aaa', 'a*')", "collect('x1y22z333', '()%d+')",
    // gsub: text with %0..%9 and %%, tables, functions, false and nil, the count limit, anchors
    "string.gsub('hello world', 'o', '0')", "string.gsub('hello world', '(o)', '[%1%1]')",
    "string.gsub('hello', '', '-')", "string.gsub('hello', 'l', '%0%0', 1)", "string.gsub('abc', '%w', '%%')",
    "string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7})", "string.gsub('a b', '%w', {a = false})",
    "string.gsub('a b', '%w', function(c) return c:upper() end)", "string.gsub('a b', '%w', function() end)",
    "string.gsub('abc', '^a', 'x')", "string.gsub('aaa', '^a', 'x')", "string.gsub('abc', '()', '%1')",
    "string.gsub('abc', 'b', 5)", "string.gsub('hello', 'l+', 'L', 0)", "string.gsub('x', 'x', '%2')",
    // malformed patterns and arguments: the same errors
    "string.find('a', '%')", "string.find('a', '[a')", "string.find('a', '[^')", "string.find('a', '(a')",
    "string.find('a', 'a)')", "string.find('a', '%1')", "string.find('a', '%b')", "string.find('a', '%fa')",
    "string.gsub('a', 'a', '%')", "string.gsub('a', 'a', '%x')", "string.gsub('a', 'a', true)",
    "string.gsub('a', 'a', {a = {}})", "string.find()", "string.match('a', nil)", "string.gmatch('a')",
    "string.rep('(', 40):find(string.rep('(', 40))", "string.find('x', string.rep('(', 33) .. string.rep(')', 33))",
    // methods on strings reach the same functions
    "('a,b'):find(',')", "('a,b'):gsub(',', ';')", "('abc'):match('b(.)')",
};

TEST(PatternFunctionTest, everyFunctionGivesLuasOwnResultsAndErrors)
{
    // The reference: a state with nothing but Lua's own base, table and string libraries.
    auto referenceState = vardun::lua::createLuaState(false);
    lua_State* R = referenceState.get();
    for (const auto& [name, open] : {std::pair<const char*, lua_CFunction>{"_G", luaopen_base},
                                     {"table", luaopen_table}, {"string", luaopen_string}}) {
        luaL_requiref(R, name, open, 1);  // library
        lua_pop(R, 1);  //
    }
    auto oursState = vardun::lua::createLuaState(true);
    lua_State* O = oursState.get();
    const auto eval = [](lua_State* L, const std::string& call) {
        vardun::lua::executeString(L, std::string(kRender) + "__result = render(function() return " + call + " end)");
        lua_getglobal(L, "__result");
        std::string text = vardun::lua::getString(L, -1);
        lua_pop(L, 1);
        return text;
    };
    for (const char* call : kCalls)
        EXPECT_EQ(eval(O, call), eval(R, call)) << call;
    lua_getglobal(O, "string");
    lua_getfield(O, -1, "find");
    EXPECT_TRUE(lua_iscfunction(O, -1));
    lua_pop(O, 2);
}

TEST_F(LuaTest, aBacktrackingMatchEndsAtTheBudgetInEveryPatternFunction)
{
    // Against 300 letters these run for minutes inside one native call.
    const char* const cases[] = {
        "string.find(string.rep('a', 300), string.rep('a-', 4) .. 'b')",
        "string.match(string.rep('a', 300), string.rep('a*', 5) .. 'b')",
        "for x in string.gmatch(string.rep('a', 300), string.rep('a-', 4) .. 'b') do end",
        "string.gsub(string.rep('a', 300), string.rep('a-', 4) .. 'b', '')",
        "(string.rep('a', 300)):find(string.rep('.-', 5) .. 'b')",
        // caught by pcall: the budget's error comes back at the next check and leaves the loop
        "while true do pcall(string.find, string.rep('a', 300), string.rep('a-', 4) .. 'b') end",
    };
    for (const char* code : cases) {
        const auto started = std::chrono::steady_clock::now();
        TimeBudget::Scope budget(L, std::chrono::milliseconds(100));
        EXPECT_THAT(errorOf(code), HasSubstr("script exceeded its time budget of 100 ms")) << code;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << code;
    }
    // Without a budget the same matcher runs to its end.
    EXPECT_EQ(eval("string.find(string.rep('a', 20), string.rep('a-', 3) .. 'b')"), "nil");
}

TEST_F(LuaTest, aPatternNestedTooDeeplyIsAnErrorNotACrash)
{
    EXPECT_THAT(errorOf("string.find(string.rep('a', 1000), string.rep('a?', 100000))"), HasSubstr("pattern too complex"));
    EXPECT_THAT(errorOf("string.match(string.rep('x', 10), string.rep('(', 40))"), HasSubstr("too many captures"));
}

}  // namespace
