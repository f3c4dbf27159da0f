#pragma once
// The in-house exceptions that add nothing but their type to vardun::com::Exception.

#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/SourceName.h"

namespace vardun::com::exceptions {

/// An operation that the object's state does not allow, or a missing object.
class IllegalStateException : public vardun::com::Exception {
public:
    using Exception::Exception;
};

/// An argument that the operation refuses.
class IllegalArgumentException : public vardun::com::Exception {
public:
    using Exception::Exception;
};

}  // namespace vardun::com::exceptions
