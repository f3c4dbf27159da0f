#pragma once
// Marks an object that is written into the state archive. It adds nothing but a virtual destructor,
// so archive code can hold any stored object through one base.

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>

namespace com {

class Serializable {
public:
    virtual ~Serializable() = default;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }
};

}  // namespace com
