#include "scripts/LuaUserData.h"

#include <stdexcept>

#include "vardun/lua/Lua.h"

namespace kel::scripts {

namespace {

using Path = boost::property_tree::ptree::path_type;

constexpr const char* kValueName = "data";

}  // namespace

void LuaUserData::clear()
{
    m_tree.clear();
}

void LuaUserData::clearKey(const std::string& key)
{
    // The empty path is the root: clearing it would empty every key at once.
    if (key.empty())
        throw std::invalid_argument("empty key");
    if (auto node = m_tree.get_child_optional(Path(key, '.')))
        node->clear();
}

void LuaUserData::add(const std::string& key, const std::string& value)
{
    boost::property_tree::ptree& node = m_tree.get_child_optional(Path(key, '.'))
        ? m_tree.get_child(Path(key, '.'))
        : m_tree.put_child(Path(key, '.'), boost::property_tree::ptree());
    node.push_back({kValueName, boost::property_tree::ptree(value)});
}

void LuaUserData::fromLua(lua_State* L)
{
    if (!lua_isstring(L, -2))
        throw std::runtime_error("arguments mismatch");
    lua_pushvalue(L, -2);  // key table key
    const std::string key = lua_tostring(L, -1);  // up to the first zero byte
    lua_pop(L, 1);  // key table
    clearKey(key);
    if (lua_type(L, -1) != LUA_TTABLE)
        throw std::runtime_error("arguments mismatch");
    lua_pushnil(L);  // key table nil
    while (lua_next(L, -2)) {  // key table k v
        std::string text;
        if (lua_isstring(L, -1)) {
            lua_pushvalue(L, -1);  // key table k v v
            text = lua_tostring(L, -1);
            lua_pop(L, 1);  // key table k v
        }
        lua_pop(L, 1);  // key table k
        add(key, text);
    }
}

void LuaUserData::getData(const std::string& key, std::vector<std::string>& values) const
{
    auto node = m_tree.get_child_optional(Path(key, '.'));
    if (!node)
        return;
    for (const auto& [name, child] : *node) {
        if (!child.data().empty())
            values.push_back(child.data());
    }
}

}  // namespace kel::scripts
