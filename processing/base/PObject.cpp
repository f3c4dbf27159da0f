/*
 * Announces a graph object's end, trims its new names and archives it, one field list serving both
 * writing and reading.
 */
#include "processing/base/PObject.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/weak_ptr.hpp>

#include "processing/StatePointerShortcuts.h"

namespace processing {

PObject::PObject(std::string name) : m_name(std::move(name)) {}

PObject::~PObject()
{
    try {
        // Derived parts are already destroyed and, for a makeObject object, getPtr() is empty; the
        // name is still readable.
        fireEvent(this, com::events::OnDestroy{});
    } catch (...) {
        // A listener that throws must not turn a destructor into std::terminate.
    }
}

void PObject::setName(const std::string& name)
{
    // Inner blanks stay; a name of blanks alone becomes empty.
    m_name = boost::algorithm::trim_copy(name);
}

template <class Archive>
void PObject::serialize(Archive& ar, const unsigned int)
{
    // Text archives are positional: reordering these fields makes existing ones unreadable.
    ar & m_name;
    ar & m_self;
    ar & m_owned;
}

// The template's body is visible only here, so another archive type needs its own instantiation.
template void PObject::serialize(boost::archive::text_oarchive&, const unsigned int);
template void PObject::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
