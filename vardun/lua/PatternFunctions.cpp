#include "vardun/lua/PatternFunctions.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "vardun/lua/Lua.h"
#include "vardun/lua/TimeBudget.h"

namespace vardun::lua {

namespace {

// ---- The matcher --------------------------------------------------------------------------------
// A pattern is a sequence of items: a single-character class (a character, ".", "%x", a set
// "[...]") optionally followed by "*", "+", "-" or "?", a capture "(...)" or position capture "()",
// "%b" with two characters, "%f" with a set, or a back reference "%1".."%9". "^" at the start
// anchors the match, "$" at the end anchors it to the subject's end. The matcher is a plain
// backtracking one over these items.

constexpr int kMaxCaptures = 32;
constexpr int kMaxDepth = 200;  // nested items followed at once; deeper: "pattern too complex"
constexpr unsigned kStepsPerCheck = 1024;
constexpr std::ptrdiff_t kUnfinished = -1;
constexpr std::ptrdiff_t kPosition = -2;
constexpr char kEscape = '%';

struct Capture {
    const char* start;
    std::ptrdiff_t length;  // kUnfinished while open, kPosition for "()"
};

struct Matcher {
    lua_State* L;
    const char* subject;
    const char* subjectEnd;
    const char* patternEnd;
    int level = 0;  // captures opened so far
    int depth = 0;
    unsigned steps = 0;
    Capture captures[kMaxCaptures];

    void reset() noexcept
    {
        level = 0;
        depth = 0;
    }

    /// Counts one step; every kStepsPerCheck steps the running budget is looked at.
    void step()
    {
        if (++steps % kStepsPerCheck == 0)
            TimeBudget::check(L);
    }

    [[noreturn]] void fail(const char* message) const
    {
        luaL_error(L, "%s", message);
        __builtin_unreachable();
    }
};

bool matchesClass(int c, int cls) noexcept
{
    // Both cases spelled out: the upper-case class is the complement, without asking the locale
    // about the class letter itself.
    switch (cls) {
    case 'a': return std::isalpha(c);
    case 'A': return !std::isalpha(c);
    case 'c': return std::iscntrl(c);
    case 'C': return !std::iscntrl(c);
    case 'd': return std::isdigit(c);
    case 'D': return !std::isdigit(c);
    case 'g': return std::isgraph(c);
    case 'G': return !std::isgraph(c);
    case 'l': return std::islower(c);
    case 'L': return !std::islower(c);
    case 'p': return std::ispunct(c);
    case 'P': return !std::ispunct(c);
    case 's': return std::isspace(c);
    case 'S': return !std::isspace(c);
    case 'u': return std::isupper(c);
    case 'U': return !std::isupper(c);
    case 'w': return std::isalnum(c);
    case 'W': return !std::isalnum(c);
    case 'x': return std::isxdigit(c);
    case 'X': return !std::isxdigit(c);
    case 'z': return c == 0;  // the zero byte (older scripts still write it)
    case 'Z': return c != 0;
    default: return cls == c;  // an escaped character stands for itself
    }
}

/// Whether `c` is in the set that opens at `p` ("[") and closes at `close` ("]").
bool matchesSet(int c, const char* p, const char* close) noexcept
{
    bool inside = true;
    ++p;
    if (*p == '^') {
        inside = false;
        ++p;
    }
    while (p < close) {
        if (*p == kEscape && p + 1 < close) {
            if (matchesClass(c, static_cast<unsigned char>(p[1])))
                return inside;
            p += 2;
        } else if (p + 2 < close && p[1] == '-') {
            if (static_cast<unsigned char>(p[0]) <= c && c <= static_cast<unsigned char>(p[2]))
                return inside;
            p += 3;
        } else {
            if (static_cast<unsigned char>(*p) == c)
                return inside;
            ++p;
        }
    }
    return !inside;
}

/// The end of the single-character class that begins at `p`.
const char* classEnd(const Matcher& m, const char* p)
{
    const char c = *p++;
    if (c == kEscape) {
        if (p >= m.patternEnd)
            m.fail("malformed pattern (ends with '%')");
        return p + 1;
    }
    if (c == '[') {
        if (p < m.patternEnd && *p == '^')
            ++p;
        // The first character of a set is taken as it is, a "]" too.
        do {
            if (p >= m.patternEnd)
                m.fail("malformed pattern (missing ']')");
            const char d = *p++;
            if (d == kEscape && p < m.patternEnd)
                ++p;
        } while (p >= m.patternEnd || *p != ']');
        return p + 1;
    }
    return p;
}

/// Whether the character at `s` (before the subject's end) belongs to the class from `p` to `end`.
bool matchesOne(const char* s, const char* p, const char* end) noexcept
{
    const int c = static_cast<unsigned char>(*s);
    switch (*p) {
    case '.': return true;
    case kEscape: return matchesClass(c, static_cast<unsigned char>(p[1]));
    case '[': return matchesSet(c, p, end - 1);
    default: return static_cast<unsigned char>(*p) == c;
    }
}

const char* match(Matcher& m, const char* s, const char* p);

const char* matchBalance(Matcher& m, const char* s, const char* p)
{
    if (p + 1 >= m.patternEnd)
        m.fail("malformed pattern (missing arguments to '%b')");
    if (s >= m.subjectEnd || *s != *p)
        return nullptr;
    const char open = p[0];
    const char close = p[1];
    int count = 1;
    while (++s < m.subjectEnd) {
        m.step();
        if (*s == close) {
            if (--count == 0)
                return s + 1;
        } else if (*s == open) {
            ++count;
        }
    }
    return nullptr;
}

const char* expandGreedy(Matcher& m, const char* s, const char* p, const char* end)
{
    std::ptrdiff_t count = 0;
    while (s + count < m.subjectEnd && matchesOne(s + count, p, end)) {
        m.step();
        ++count;
    }
    // The longest run first, then shorter ones while the rest fails.
    for (; count >= 0; --count) {
        m.step();
        if (const char* result = match(m, s + count, end + 1))
            return result;
    }
    return nullptr;
}

const char* expandLazy(Matcher& m, const char* s, const char* p, const char* end)
{
    for (;;) {
        m.step();
        if (const char* result = match(m, s, end + 1))
            return result;
        if (s < m.subjectEnd && matchesOne(s, p, end))
            ++s;
        else
            return nullptr;
    }
}

const char* openCapture(Matcher& m, const char* s, const char* p, std::ptrdiff_t what)
{
    if (m.level >= kMaxCaptures)
        m.fail("too many captures");
    m.captures[m.level] = {s, what};
    ++m.level;
    const char* result = match(m, s, p);
    if (!result)
        --m.level;
    return result;
}

const char* closeCapture(Matcher& m, const char* s, const char* p)
{
    int open = m.level - 1;
    while (open >= 0 && m.captures[open].length != kUnfinished)
        --open;
    if (open < 0)
        m.fail("invalid pattern capture");
    m.captures[open].length = s - m.captures[open].start;
    const char* result = match(m, s, p);
    if (!result)
        m.captures[open].length = kUnfinished;
    return result;
}

const char* matchBackReference(Matcher& m, const char* s, int digit)
{
    const int index = digit - '1';
    if (index < 0 || index >= m.level || m.captures[index].length == kUnfinished)
        luaL_error(m.L, "invalid capture index %%%d", index + 1);
    const std::size_t length = static_cast<std::size_t>(m.captures[index].length);
    if (static_cast<std::size_t>(m.subjectEnd - s) >= length && std::memcmp(m.captures[index].start, s, length) == 0)
        return s + length;
    return nullptr;
}

/// The end of a match of the pattern from `p` at `s`; null when there is none.
const char* match(Matcher& m, const char* s, const char* p)
{
    if (++m.depth > kMaxDepth)
        m.fail("pattern too complex");
    const char* result = nullptr;
    for (;;) {
        m.step();
        if (p >= m.patternEnd) {
            result = s;
            break;
        }
        if (*p == '(') {
            result = p + 1 < m.patternEnd && p[1] == ')' ? openCapture(m, s, p + 2, kPosition)
                                                         : openCapture(m, s, p + 1, kUnfinished);
            break;
        }
        if (*p == ')') {
            result = closeCapture(m, s, p + 1);
            break;
        }
        if (*p == '$' && p + 1 == m.patternEnd) {
            result = s == m.subjectEnd ? s : nullptr;
            break;
        }
        if (*p == kEscape && p + 1 < m.patternEnd) {
            const char kind = p[1];
            if (kind == 'b') {
                s = matchBalance(m, s, p + 2);
                if (!s)
                    break;
                p += 4;
                continue;
            }
            if (kind == 'f') {
                p += 2;
                if (p >= m.patternEnd || *p != '[')
                    m.fail("missing '[' after '%f' in pattern");
                const char* end = classEnd(m, p);
                const int before = s == m.subject ? 0 : static_cast<unsigned char>(s[-1]);
                const int here = s < m.subjectEnd ? static_cast<unsigned char>(*s) : 0;
                if (matchesSet(before, p, end - 1) || !matchesSet(here, p, end - 1))
                    break;
                p = end;
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(kind))) {
                s = matchBackReference(m, s, kind);
                if (!s)
                    break;
                p += 2;
                continue;
            }
        }
        const char* end = classEnd(m, p);
        const bool here = s < m.subjectEnd && matchesOne(s, p, end);
        const char suffix = end < m.patternEnd ? *end : '\0';
        if (suffix == '?') {
            if (here)
                if (const char* rest = match(m, s + 1, end + 1)) {
                    result = rest;
                    break;
                }
            p = end + 1;
            continue;
        }
        if (suffix == '+') {
            result = here ? expandGreedy(m, s + 1, p, end) : nullptr;
            break;
        }
        if (suffix == '*') {
            result = expandGreedy(m, s, p, end);
            break;
        }
        if (suffix == '-') {
            result = expandLazy(m, s, p, end);
            break;
        }
        if (!here)
            break;
        ++s;
        p = end;
    }
    --m.depth;
    return result;
}

// ---- Results ------------------------------------------------------------------------------------

/// Pushes capture `i`, or the whole match from `s` to `e` when the pattern has no captures.
void pushCapture(Matcher& m, int i, const char* s, const char* e)
{
    if (i >= m.level) {
        if (i != 0)
            m.fail("invalid capture index");
        lua_pushlstring(m.L, s, static_cast<std::size_t>(e - s));  // ... whole
        return;
    }
    const Capture& capture = m.captures[i];
    if (capture.length == kUnfinished)
        m.fail("unfinished capture");
    if (capture.length == kPosition)
        lua_pushinteger(m.L, static_cast<lua_Integer>(capture.start - m.subject + 1));  // ... position
    else
        lua_pushlstring(m.L, capture.start, static_cast<std::size_t>(capture.length));  // ... capture
}

/// Pushes every capture (the whole match when there are none and `s` is given); their count.
int pushCaptures(Matcher& m, const char* s, const char* e)
{
    const int count = m.level == 0 && s ? 1 : m.level;
    luaL_checkstack(m.L, count, "too many captures");
    for (int i = 0; i < count; ++i)
        pushCapture(m, i, s, e);
    return count;
}

bool hasSpecials(std::string_view pattern) noexcept
{
    return pattern.find_first_of(std::string_view("^$*+?.([%-", 10)) != std::string_view::npos;
}

/// A position argument counted from the end when negative, as Lua's string functions do.
std::size_t relativePosition(lua_Integer position, std::size_t length) noexcept
{
    if (position >= 0)
        return static_cast<std::size_t>(position);
    if (static_cast<std::size_t>(-position) > length)
        return 0;
    return length - static_cast<std::size_t>(-position) + 1;
}

Matcher makeMatcher(lua_State* L, const char* subject, std::size_t subjectLength, const char* pattern,
                    std::size_t patternLength) noexcept
{
    Matcher m;
    m.L = L;
    m.subject = subject;
    m.subjectEnd = subject + subjectLength;
    m.patternEnd = pattern + patternLength;
    return m;
}

int findOrMatch(lua_State* L, bool find)
{
    std::size_t subjectLength = 0;
    std::size_t patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &subjectLength);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    std::size_t init = relativePosition(luaL_optinteger(L, 3, 1), subjectLength);
    if (init < 1) {
        init = 1;
    } else if (init > subjectLength + 1) {
        lua_pushnil(L);  // ... nil
        return 1;
    }
    if (find && (lua_toboolean(L, 4) || !hasSpecials(std::string_view(pattern, patternLength)))) {
        const std::string_view text(subject, subjectLength);
        const std::size_t at = text.find(std::string_view(pattern, patternLength), init - 1);
        if (at == std::string_view::npos) {
            lua_pushnil(L);  // ... nil
            return 1;
        }
        lua_pushinteger(L, static_cast<lua_Integer>(at + 1));  // ... start
        lua_pushinteger(L, static_cast<lua_Integer>(at + patternLength));  // ... start end
        return 2;
    }
    const bool anchored = patternLength > 0 && *pattern == '^';
    if (anchored) {
        ++pattern;
        --patternLength;
    }
    Matcher m = makeMatcher(L, subject, subjectLength, pattern, patternLength);
    const char* from = subject + init - 1;
    do {
        m.reset();
        if (const char* end = match(m, from, pattern)) {
            if (!find)
                return pushCaptures(m, from, end);
            lua_pushinteger(L, static_cast<lua_Integer>(from - subject + 1));  // ... start
            lua_pushinteger(L, static_cast<lua_Integer>(end - subject));  // ... start end
            return pushCaptures(m, nullptr, nullptr) + 2;
        }
    } while (from++ < m.subjectEnd && !anchored);
    lua_pushnil(L);  // ... nil
    return 1;
}

int find(lua_State* L)
{
    return findOrMatch(L, true);
}

int matchFunction(lua_State* L)
{
    return findOrMatch(L, false);
}

/// Upvalues: the subject, the pattern, the position the next search starts at (from 0).
int nextMatch(lua_State* L)
{
    std::size_t subjectLength = 0;
    std::size_t patternLength = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(1), &subjectLength);
    const char* pattern = lua_tolstring(L, lua_upvalueindex(2), &patternLength);
    Matcher m = makeMatcher(L, subject, subjectLength, pattern, patternLength);
    const auto position = static_cast<std::size_t>(lua_tointegerx(L, lua_upvalueindex(3), nullptr));
    // A "^" is an ordinary character here: as an anchor it would end the iteration at once.
    if (position > subjectLength)
        return 0;  // an empty match at the end moved past it
    for (const char* from = subject + position; from <= m.subjectEnd; ++from) {
        m.reset();
        if (const char* end = match(m, from, pattern)) {
            // An empty match moves on by one, so the iteration ends.
            const std::size_t next = static_cast<std::size_t>(end - subject) + (end == from ? 1 : 0);
            lua_pushinteger(L, static_cast<lua_Integer>(next));  // ... next
            lua_replace(L, lua_upvalueindex(3));  // ...
            return pushCaptures(m, from, end);
        }
    }
    return 0;
}

int gmatch(lua_State* L)
{
    luaL_checklstring(L, 1, nullptr);
    luaL_checklstring(L, 2, nullptr);
    lua_settop(L, 2);  // subject pattern
    lua_pushinteger(L, 0);  // subject pattern 0
    lua_pushcclosure(L, nextMatch, 3);  // iterator
    return 1;
}

/// Adds the replacement text `repl` (its "%0".."%9" and "%%") for the match from `s` to `e`.
void addReplacementText(Matcher& m, luaL_Buffer& buffer, const char* s, const char* e)
{
    std::size_t length = 0;
    const char* text = lua_tolstring(m.L, 3, &length);
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != kEscape) {
            luaL_addchar(&buffer, text[i]);
            continue;
        }
        ++i;
        const char next = i < length ? text[i] : '\0';
        if (!std::isdigit(static_cast<unsigned char>(next))) {
            if (next != kEscape)
                m.fail("invalid use of '%' in replacement string");
            luaL_addchar(&buffer, next);
        } else if (next == '0') {
            luaL_addlstring(&buffer, s, static_cast<std::size_t>(e - s));
        } else {
            pushCapture(m, next - '1', s, e);  // ... capture (a text or a position)
            luaL_addvalue(&buffer);  // ...
        }
    }
}

void addReplacement(Matcher& m, luaL_Buffer& buffer, const char* s, const char* e, int kind)
{
    lua_State* L = m.L;
    if (kind == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);  // ... function
        const int count = pushCaptures(m, s, e);  // ... function captures
        lua_callk(L, count, 1, 0, nullptr);  // ... value
    } else if (kind == LUA_TTABLE) {
        pushCapture(m, 0, s, e);  // ... key
        lua_gettable(L, 3);  // ... value
    } else {
        addReplacementText(m, buffer, s, e);
        return;
    }
    if (!lua_toboolean(L, -1)) {
        // false or nil: the match stays as it was
        lua_settop(L, -2);  // ...
        lua_pushlstring(L, s, static_cast<std::size_t>(e - s));  // ... match
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(&buffer);  // ...
}

int gsub(lua_State* L)
{
    std::size_t subjectLength = 0;
    std::size_t patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &subjectLength);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const int kind = lua_type(L, 3);
    const lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(subjectLength) + 1);
    if (kind != LUA_TNUMBER && kind != LUA_TSTRING && kind != LUA_TFUNCTION && kind != LUA_TTABLE)
        luaL_argerror(L, 3, "string/function/table expected");
    const bool anchored = patternLength > 0 && *pattern == '^';
    if (anchored) {
        ++pattern;
        --patternLength;
    }
    Matcher m = makeMatcher(L, subject, subjectLength, pattern, patternLength);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    const char* from = subject;
    lua_Integer count = 0;
    while (count < most) {
        m.reset();
        const char* end = match(m, from, pattern);
        if (end) {
            ++count;
            addReplacement(m, buffer, from, end, kind);
        }
        if (end && end > from)
            from = end;
        else if (from < m.subjectEnd)
            luaL_addchar(&buffer, *from++);
        else
            break;
        if (anchored)
            break;
    }
    luaL_addlstring(&buffer, from, static_cast<std::size_t>(m.subjectEnd - from));
    luaL_pushresult(&buffer);  // ... result
    lua_pushinteger(L, count);  // ... result count
    return 2;
}

void replaceIn(lua_State* L, int table)
{
    static constexpr std::pair<const char*, lua_CFunction> kFunctions[] = {
        {"find", find}, {"match", matchFunction}, {"gmatch", gmatch}, {"gsub", gsub}};
    for (const auto& [name, function] : kFunctions) {
        lua_pushstring(L, name);  // ... name
        lua_pushcclosure(L, function, 0);  // ... name function
        lua_rawset(L, table);  // ...
    }
}

}  // namespace

void PatternFunctions::install(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_pushstring(L, "");  // ""
    if (lua_getmetatable(L, -1)) {  // "" meta
        lua_pushstring(L, "__index");  // "" meta "__index"
        lua_rawget(L, -2);  // "" meta index
        if (lua_type(L, -1) == LUA_TTABLE)
            replaceIn(L, lua_gettop(L));
    }
    lua_settop(L, top);  //
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);  // G
    lua_pushstring(L, "string");  // G "string"
    lua_rawget(L, -2);  // G string
    if (lua_type(L, -1) == LUA_TTABLE)
        replaceIn(L, lua_gettop(L));
    lua_settop(L, top);  //
}

}  // namespace vardun::lua
