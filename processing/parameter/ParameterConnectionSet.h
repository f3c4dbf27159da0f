#pragma once
// The parameter connections of a graph, at most one between any two parameters whatever its
// direction: the key is the unordered pair of the connection's two parameters. Stored as a list of
// connections in the set's order; reading drops a connection whose two parameters are already
// joined by an earlier one.

#include <cstddef>
#include <memory>
#include <unordered_set>

#include <boost/serialization/split_member.hpp>

namespace processing::parameter {

class Parameter;
class ParameterConnection;

class ParameterConnectionSet {
public:
    using ConnectionPtr = std::shared_ptr<ParameterConnection>;

    /// Adds `connection` unless it is null, lacks a parameter, or its two parameters are already
    /// joined; true when added.
    bool insert(const ConnectionPtr& connection);
    /// Removes the connection between the two parameters of `connection`; true when one was there.
    bool erase(const ConnectionPtr& connection);
    /// The connection between `a` and `b` in either direction, or null.
    ConnectionPtr find(const Parameter* a, const Parameter* b) const;
    std::size_t size() const noexcept { return m_connections.size(); }
    bool empty() const noexcept { return m_connections.empty(); }

    template <class Visitor>
    void forEach(Visitor visit) const
    {
        for (const auto& connection : m_connections)
            visit(connection);
    }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    struct Key {
        const Parameter* a;
        const Parameter* b;
    };
    static Key keyOf(const ParameterConnection& connection) noexcept;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const ConnectionPtr& connection) const noexcept;
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Equal {
        using is_transparent = void;
        static bool same(const Key& x, const Key& y) noexcept
        {
            return (x.a == y.a && x.b == y.b) || (x.a == y.b && x.b == y.a);
        }
        bool operator()(const ConnectionPtr& x, const ConnectionPtr& y) const noexcept;
        bool operator()(const Key& x, const ConnectionPtr& y) const noexcept;
        bool operator()(const ConnectionPtr& x, const Key& y) const noexcept;
    };

    std::unordered_set<ConnectionPtr, Hash, Equal> m_connections;
};

}  // namespace processing::parameter
