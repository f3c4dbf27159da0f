#pragma once
// The scripts' persistent data: lists of texts stored under keys, saved with the plug-in's state.
// The editor's script controller holds one and so does each script plug-in. Shape of the tree: the
// key, read as a path split at ".", names a node; each stored text is one child "data" of that node,
// in the order stored. A key with a point is therefore a nested node ("a.b" is node b under node a),
// and every operation reads it that way, so such keys can be written, read back and cleared, and
// states saved before keep their meaning.
//
// Not thread-safe: the owner serialises access (its script lock; the state writer and reader).

#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/ptree_serialization.hpp>

struct lua_State;

namespace kel::scripts {

class LuaUserData {
public:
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

    const boost::property_tree::ptree& tree() const { return m_tree; }

    template <class Archive>
    void serialize(Archive& archive, const unsigned int /*version*/)
    {
        archive & m_tree;
    }

private:
    boost::property_tree::ptree m_tree;
};

}  // namespace kel::scripts
