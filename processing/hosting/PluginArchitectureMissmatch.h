#pragma once
// Raised before a module is loaded when its file was built for another processor or word size than
// this process: the plug-in factory then hands the plug-in to the bridge program.

#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing {

class PluginArchitectureMissmatch : public vardun::com::exceptions::IllegalStateException {
public:
    using IllegalStateException::IllegalStateException;
};

}  // namespace kel::processing
