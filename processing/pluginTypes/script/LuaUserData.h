#pragma once
// The scripts' persistent data: lists of texts stored under keys, saved with the plug-in's state.
// The editor's script controller holds one and so does each script plug-in. Shape of the tree: the
// key, read as a path split at ".", names a node; each stored text is one child "data" of that node,
// in the order stored. A key with a point is therefore a nested node ("a.b" is node b under node a),
// and every operation reads it that way, so such keys can be written, read back and cleared, and
// states saved before keep their meaning.
//
// Threads: any. Every operation, a copy and the archive's write and read take the store's own
// mutex (the editor's scripts, script plug-ins and the host's state calls share one store); no
// Lua code runs under it.

#include <mutex>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/ptree_serialization.hpp>

struct lua_State;

namespace kel::scripts {

class LuaUserData {
public:
    LuaUserData() = default;
    LuaUserData(const LuaUserData& other) : m_tree(other.copyTree()) {}
    LuaUserData& operator=(const LuaUserData& other)
    {
        if (this != &other)
            replace(other.copyTree());
        return *this;
    }

    /// Replaces every key with those of `tree`.
    void replace(boost::property_tree::ptree tree);
    /// Removes every key.
    void clear();
    /// Empties the key's node (its text and children); the node itself stays. std::invalid_argument
    /// "empty key" for an empty key (the root), leaving everything as it was.
    void clearKey(const std::string& key);
    /// Appends a child "data" holding `value` under the key, creating the key's node when missing.
    void add(const std::string& key, const std::string& value);
    /// Replaces the texts under the key at stack index -2 with the values of the table at -1, in
    /// traversal order; values that are neither text nor number are stored as empty texts. Throws
    /// std::runtime_error "arguments mismatch" for a key that is neither text nor number, and for a
    /// second value that is no table (after the key's texts were removed). Pops nothing.
    void fromLua(lua_State* L);
    /// Appends to `values` the non-empty texts stored under the key, in their order.
    void getData(const std::string& key, std::vector<std::string>& values) const;

    /// A copy of the whole tree.
    boost::property_tree::ptree copyTree() const;

    template <class Archive>
    void serialize(Archive& archive, const unsigned int /*version*/)
    {
        std::lock_guard lock(m_mutex);
        archive & m_tree;
    }

private:
    void clearKeyLocked(const std::string& key);
    void addLocked(const std::string& key, const std::string& value);

    mutable std::mutex m_mutex;  // guards m_tree
    boost::property_tree::ptree m_tree;
};

}  // namespace kel::scripts
