#pragma once
// Ownership of the objects an archive makes while it reads them. A class whose objects a state
// holds only through shared pointers declares CORVANE_OWNED_FROM_CONSTRUCTION in its definition;
// every object of it, or of a class derived from it, that a text archive makes through a pointer is
// then filed with the archive's shared pointer bookkeeping (see StateInputArchive) as soon as it is
// constructed, before any field or base is read. If the archive fails first, the object goes with
// the archive.
//
// Ownership taken later, in a serialize function, may never come: in a damaged state a base's
// fields can be skipped altogether (the library reads a reference to an earlier object in their
// place and leaves the base as constructed), and the object is still complete when the pointer's
// class turns out not to match.
//
// Two bases of one class must not both declare it (the inherited name would be ambiguous and the
// class not owned); a class derived from two such bases declares it again itself.

#include <memory>
#include <type_traits>

#include <boost/serialization/access.hpp>

namespace boost::archive {
class text_iarchive;
}  // namespace boost::archive

namespace kel::processing::reading {

/// Files `typed` (an object whose complete object is at `complete`) with `archive`'s shared pointer
/// bookkeeping, owned through `owner(typed)`; an object filed already keeps its owner.
void own(boost::archive::text_iarchive& archive, const void* complete, void* typed,
         std::shared_ptr<const void> (*owner)(void* typed));

template <class T>
std::shared_ptr<const void> ownerOf(void* typed)
{
    return std::shared_ptr<const void>(std::shared_ptr<T>(static_cast<T*>(typed)));
}

template <class T, class = void>
struct IsOwnedFromConstruction : std::false_type {};
template <class T>
struct IsOwnedFromConstruction<T, std::void_t<typename T::OwnedFromConstruction>> : std::true_type {};

}  // namespace kel::processing::reading

/// In a class definition: see above. Leaves the access at public.
#define CORVANE_OWNED_FROM_CONSTRUCTION \
public:                                 \
    using OwnedFromConstruction = void;

namespace boost::serialization {

template <class T, std::enable_if_t<::kel::processing::reading::IsOwnedFromConstruction<T>::value, int> = 0>
inline void load_construct_data(boost::archive::text_iarchive& archive, T* object, const unsigned int)
{
    access::construct(object);
    const void* complete = object;
    if constexpr (std::is_polymorphic_v<T>)
        complete = dynamic_cast<const void*>(object);
    ::kel::processing::reading::own(archive, complete, object, &::kel::processing::reading::ownerOf<T>);
}

}  // namespace boost::serialization
