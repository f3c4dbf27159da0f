#pragma once
// Shared pointers of the classes a state reads most often are filed under the address of their
// complete object (dynamic_cast<const void*>), found with one look-up, instead of through the
// archive library's two registry look-ups per pointer (its type lookup and its down cast, a type
// name comparison at every step of each search). The key and the owners are the ones the library's
// own function gives, so a file that reads one of these pointers without this header still agrees
// with those that include it; it only takes the slower way. Included by the files whose archive
// code reads these pointers; defined in StateInputArchive.cpp.

#include <memory>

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

namespace boost::serialization {

#define CORVANE_SHARED_BY_ADDRESS(Class) \
    template <>                        \
    template <>                        \
    void shared_ptr_helper<std::shared_ptr>::reset<Class>(std::shared_ptr<Class>&, Class*);
CORVANE_SHARED_BY_ADDRESS(::processing::PObject)
CORVANE_SHARED_BY_ADDRESS(::processing::ProcessorNode)
CORVANE_SHARED_BY_ADDRESS(::processing::ProcessAdapterNode)
CORVANE_SHARED_BY_ADDRESS(::processing::parameter::Parameter)
CORVANE_SHARED_BY_ADDRESS(::processing::parameter::ParameterConnection)
CORVANE_SHARED_BY_ADDRESS(::kel::processing::IHostInfo)
#undef CORVANE_SHARED_BY_ADDRESS

}  // namespace boost::serialization
