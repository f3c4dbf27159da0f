#pragma once
// A processor to which inputs can be added at run time (the input switch and input step).

#include <memory>

#include "processing/node/ProcessAdapter.h"

namespace processing {

class VariableInputAdapter {
public:
    /// Adds one input node and returns it; the caller enters it into the graph. Empty, with nothing
    /// added, once the processor has as many inputs as it may be created with. Editing thread.
    virtual std::shared_ptr<ProcessAdapter::InputNode> addInput() = 0;

protected:
    ~VariableInputAdapter() = default;
};

}  // namespace processing
