#include "processing/pluginTypes/script/LuaUserData.h"

#include <stdexcept>

#include "vardun/lua/Lua.h"

namespace kel::scripts {

namespace {

using Path = boost::property_tree::ptree::path_type;

constexpr const char* kValueName = "data";

}  // namespace

void LuaUserData::clear()
{
    std::lock_guard lock(m_mutex);
    m_tree.clear();
}

void LuaUserData::replace(boost::property_tree::ptree tree)
{
    std::lock_guard lock(m_mutex);
    m_tree.swap(tree);
}

boost::property_tree::ptree LuaUserData::copyTree() const
{
    std::lock_guard lock(m_mutex);
    return m_tree;
}

void LuaUserData::clearKey(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    clearKeyLocked(key);
}

void LuaUserData::clearKeyLocked(const std::string& key)
{
    // The empty path is the root: clearing it would empty every key at once.
    if (key.empty())
        throw std::invalid_argument("empty key");
    if (auto node = m_tree.get_child_optional(Path(key, '.')))
        node->clear();
}

void LuaUserData::add(const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    addLocked(key, value);
}

void LuaUserData::addLocked(const std::string& key, const std::string& value)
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
    if (lua_type(L, -1) != LUA_TTABLE) {
        clearKey(key);
        throw std::runtime_error("arguments mismatch");
    }
    // The table is read before the store is locked: Lua may raise (memory) while it is read.
    std::vector<std::string> values;
    lua_pushnil(L);  // key table nil
    while (lua_next(L, -2)) {  // key table k v
        std::string text;
        if (lua_isstring(L, -1)) {
            lua_pushvalue(L, -1);  // key table k v v
            text = lua_tostring(L, -1);
            lua_pop(L, 1);  // key table k v
        }
        lua_pop(L, 1);  // key table k
        values.push_back(std::move(text));
    }
    std::lock_guard lock(m_mutex);
    clearKeyLocked(key);
    for (const std::string& value : values)
        addLocked(key, value);
}

void LuaUserData::getData(const std::string& key, std::vector<std::string>& values) const
{
    std::lock_guard lock(m_mutex);
    auto node = m_tree.get_child_optional(Path(key, '.'));
    if (!node)
        return;
    for (const auto& [name, child] : *node) {
        if (!child.data().empty())
            values.push_back(child.data());
    }
}

}  // namespace kel::scripts
