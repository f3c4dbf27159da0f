#pragma once
// Shortcuts through the archive library's pointer bookkeeping for the classes a state reads most
// often. The library looks each pointer up in its type registry twice (the object's type, and the
// down cast to its complete object) and once more to move a read object to the pointer's base
// class, comparing type names at every step of each search. Here:
// - shared pointers are filed under the address of their complete object (dynamic_cast<const
//   void*>), found with one map search;
// - the base class of a read object is reached by the offset the library's search found for the
//   first object of that class.
// The results are the library's own (the same key, owners and addresses), so a file that reads one
// of these pointers without this header still agrees with those that include it; it only takes the
// slower way. Included by the files whose archive code reads these pointers; defined in
// StateInputArchive.cpp.

#include <memory>

#include <boost/archive/detail/iserializer.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/serialization/shared_ptr_helper.hpp>

namespace processing {
class PObject;
class ProcessorNode;
class ProcessAdapterNode;
namespace parameter {
class Parameter;
class ParameterConnection;
}  // namespace parameter
}  // namespace processing

namespace kel::processing {
class IHostInfo;
}  // namespace kel::processing

/// Calls `Declare` with each class that has the shortcuts.
#define CORVANE_POINTER_SHORTCUT_CLASSES(Declare)       \
    Declare(::processing::PObject)                      \
    Declare(::processing::ProcessorNode)                \
    Declare(::processing::ProcessAdapterNode)           \
    Declare(::processing::parameter::Parameter)         \
    Declare(::processing::parameter::ParameterConnection) \
    Declare(::kel::processing::IHostInfo)

#define CORVANE_POINTER_SHORTCUTS(Class)                                                                                  \
    template <>                                                                                                           \
    template <>                                                                                                           \
    void boost::serialization::shared_ptr_helper<std::shared_ptr>::reset<Class>(std::shared_ptr<Class>&, Class*);         \
    template <>                                                                                                           \
    template <>                                                                                                           \
    Class* boost::archive::detail::load_pointer_type<boost::archive::text_iarchive>::pointer_tweak<Class>(                \
        const boost::serialization::extended_type_info&, void const* const, const Class&);
CORVANE_POINTER_SHORTCUT_CLASSES(CORVANE_POINTER_SHORTCUTS)
#undef CORVANE_POINTER_SHORTCUTS
