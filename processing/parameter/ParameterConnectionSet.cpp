/*
 * Holds at most one connection per pair of parameters. Entries are hashed and compared by the
 * addresses of their two ends rather than by the connection object, so a lookup needs just two
 * parameter pointers. Insertion and loading refuse connections that lack an end, which lets the
 * hash and comparison dereference entries unchecked. The ends of a held connection must not
 * change, or its entry could no longer be found.
 */
#include "processing/parameter/ParameterConnectionSet.h"

#include <algorithm>
#include <functional>
#include <list>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/container_hash/hash.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"

namespace processing::parameter {

// Borrows the addresses without sharing ownership; the connection must not be null.
ParameterConnectionSet::Key ParameterConnectionSet::keyOf(const ParameterConnection& connection) noexcept
{
    return {connection.getSource().get(), connection.getTarget().get()};
}

std::size_t ParameterConnectionSet::Hash::operator()(const Key& key) const noexcept
{
    const auto x = reinterpret_cast<std::uintptr_t>(key.a);
    const auto y = reinterpret_cast<std::uintptr_t>(key.b);
    std::size_t seed = 0;
    // hash_combine depends on order, so the larger address always goes in first: ends at 0x10 and
    // 0x20 hash alike whichever is the source. The addresses are compared as integers because < on
    // unrelated pointers has no specified result.
    boost::hash_combine(seed, std::max(x, y));
    boost::hash_combine(seed, std::min(x, y));
    return seed;
}

std::size_t ParameterConnectionSet::Hash::operator()(const ConnectionPtr& connection) const noexcept
{
    return (*this)(keyOf(*connection));
}

bool ParameterConnectionSet::Equal::operator()(const ConnectionPtr& x, const ConnectionPtr& y) const noexcept
{
    return same(keyOf(*x), keyOf(*y));
}

bool ParameterConnectionSet::Equal::operator()(const Key& x, const ConnectionPtr& y) const noexcept
{
    return same(x, keyOf(*y));
}

bool ParameterConnectionSet::Equal::operator()(const ConnectionPtr& x, const Key& y) const noexcept
{
    return same(keyOf(*x), y);
}

bool ParameterConnectionSet::insert(const ConnectionPtr& connection)
{
    if (!connection || !connection->getSource() || !connection->getTarget())
        return false;
    // False when the pair is already connected; the connection held before stays.
    return m_connections.insert(connection).second;
}

// Matches by the two ends, so another connection object between the same parameters also removes
// the held one.
bool ParameterConnectionSet::erase(const ConnectionPtr& connection)
{
    if (!connection || !connection->getSource() || !connection->getTarget())
        return false;
    return m_connections.erase(connection) > 0;
}

// Gives null when the pair is not connected, and also when a or b is null, as no entry has an
// empty end.
ParameterConnectionSet::ConnectionPtr ParameterConnectionSet::find(const Parameter* a, const Parameter* b) const
{
    const auto it = m_connections.find(Key{a, b});
    return it != m_connections.end() ? *it : nullptr;
}

template <class Archive>
void ParameterConnectionSet::save(Archive& ar, const unsigned int) const
{
    // The list takes the set's iteration order, which depends on addresses and can differ from run
    // to run.
    std::list<ConnectionPtr> connections(m_connections.begin(), m_connections.end());
    ar << connections;
}

template <class Archive>
void ParameterConnectionSet::load(Archive& ar, const unsigned int)
{
    std::list<ConnectionPtr> connections;
    ar >> connections;
    // Filled apart from the live set and swapped in at the end, so a throw on a bad entry leaves
    // the present connections as they were.
    std::unordered_set<ConnectionPtr, Hash, Equal> read;
    for (const auto& connection : connections) {
        if (!connection || !connection->getSource() || !connection->getTarget())
            QEB_THROW(com::qebError::SerializationError, "a parameter connection without its parameters");
        read.insert(connection);  // a later connection between the same two parameters is dropped
    }
    m_connections.swap(read);
}

template void ParameterConnectionSet::save(boost::archive::text_oarchive&, const unsigned int) const;
template void ParameterConnectionSet::load(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing::parameter
