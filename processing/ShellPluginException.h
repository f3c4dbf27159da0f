#pragma once
// Raised by the hosted-plug-in implementations when a module holds several plug-ins: the caller lets
// the user choose one. Creation through the model controller passes it on unchanged.

#include "com/qebError/QEBError.h"

namespace processing {

class ShellPluginException : public com::qebError::QEBError {
public:
    using QEBError::QEBError;
};

}  // namespace processing
